#include "framework/WinApp.h"
#include "framework/Wnd.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// The help file sits beside the program and is named after it: /usr/bin/vemo has vemo.hlp.
CString DefaultHelpFilePath() {
  const QFileInfo program(QCoreApplication::applicationFilePath());
  if (program.fileName().isEmpty()) return CString();
  const QString strBase = program.suffix().isEmpty()
                              ? program.absoluteFilePath()
                              : program.absolutePath() + u'/' + program.completeBaseName();
  return CString(std::string_view(QString(strBase + QStringLiteral(".hlp")).toUtf8().toStdString()));
}

}  // namespace

// There is no help viewer of the program's own: a help file that is present goes to the desktop's
// handler for it, which runs apart from the program, so HELP_QUIT has nothing of ours to close.
void CWinApp::WinHelp(DWORD /*dwData*/, UINT nCmd) {
  if (nCmd == HELP_QUIT) return;
  if (m_strHelpFilePath.IsEmpty()) m_strHelpFilePath = DefaultHelpFilePath();

  const QString strPath = QString::fromUtf8(m_strHelpFilePath.GetString());
  if (strPath.isEmpty() || !QFileInfo(strPath).isFile()) {
    AfxMessageBox("ヘルプ ファイル \"" + m_strHelpFilePath + "\" が見つかりません。",
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(strPath))) {
    AfxMessageBox("ヘルプ ファイル \"" + m_strHelpFilePath + "\" を開けません。", MB_OK | MB_ICONEXCLAMATION);
  }
}

void CWinApp::OnHelpFinder() {
  WinHelp(0, HELP_FINDER);
}

void CWnd::WinHelp(DWORD dwData, UINT nCmd) {
  if (CWinApp* pApp = AfxGetApp()) pApp->WinHelp(dwData, nCmd);
}
