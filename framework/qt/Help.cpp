#include "framework/WinApp.h"
#include "framework/Wnd.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

// There is no help viewer of the program's own: the help page, HTML, goes to the desktop's handler
// for it (xdg-open, which starts the user's browser), which runs apart from the program, so
// HELP_QUIT has nothing of ours to close.
void CWinApp::WinHelp(DWORD /*dwData*/, UINT nCmd) {
  if (nCmd == HELP_QUIT) return;

  const QString strPath = QString::fromUtf8(m_strHelpFilePath.GetString());
  if (strPath.isEmpty() || !QFileInfo(strPath).isFile()) {
    AfxMessageBox("ヘルプ ファイル \"" + m_strHelpFilePath + "\" が見つかりません。",
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Qt fails only when it finds no handler to start; what the handler then does is its own affair.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(strPath))) {
    AfxMessageBox("ヘルプ ファイル \"" + m_strHelpFilePath +
                      "\" を開けません: HTML を表示するプログラム (xdg-open) が見つかりません。",
                  MB_OK | MB_ICONEXCLAMATION);
  }
}

void CWinApp::OnHelpFinder() {
  WinHelp(0, HELP_FINDER);
}

void CWnd::WinHelp(DWORD dwData, UINT nCmd) {
  if (CWinApp* pApp = AfxGetApp()) pApp->WinHelp(dwData, nCmd);
}
