#include "app/DumpApp.h"

#include "viewer/DumpDlg.h"

CDumpApp theApp;

BEGIN_MESSAGE_MAP(CDumpApp, CWinApp)
  // clang-format off
  OnCommand(ID_HELP_FINDER, &CDumpApp::OnHelpFinder),
  // clang-format on
END_MESSAGE_MAP()

BOOL CDumpApp::InitInstance() {
  Enable3dControls();

  CDumpDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  // The dialog has closed: end the application rather than start a message loop.
  return FALSE;
}
