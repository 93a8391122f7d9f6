#include "app/DumpApp.h"

#include "framework/Resources.h"
#include "viewer/DumpDlg.h"

#include <cstdio>
#include <string>

CDumpApp theApp;

namespace {

// The exit status of a command line that is refused, as for a usage error.
constexpr int kUsageError = 2;

// String nID with its "%s" replaced by strArgument.
std::string LoadedText(UINT nID, const CString& strArgument = CString()) {
  CString strText;
  strText.LoadString(nID);
  std::string text = strText.GetString();
  if (const std::size_t at = text.find("%s"); at != std::string::npos) {
    text.replace(at, 2, strArgument.GetString());
  }
  return text;
}

}  // namespace

void CDumpCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL /*bLast*/) {
  const std::string param = pszParam;
  if (bFlag && param == "-help") {
    m_bShowHelp = TRUE;
  } else if (bFlag && param == "-version") {
    m_bShowVersion = TRUE;
  } else if (m_nIDRefusal != 0) {
    return;
  } else if (bFlag) {
    m_strRefused = ("-" + param).c_str();
    m_nIDRefusal = IDS_BAD_OPTION;
  } else if (!m_strFileName.IsEmpty()) {
    m_strRefused = pszParam;
    m_nIDRefusal = IDS_EXTRA_ARGUMENT;
  } else {
    m_strFileName = pszParam;
  }
}

BEGIN_MESSAGE_MAP(CDumpApp, CWinApp)
  // clang-format off
  OnCommand(ID_HELP_FINDER, &CDumpApp::OnHelpFinder),
  // clang-format on
END_MESSAGE_MAP()

// --help and --version answer before the toolkit starts, so also without a display. Other options
// wait for InitInstance: only then are the toolkit's own ones taken out.
BOOL CDumpApp::InitApplication() {
  CDumpCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  if (cmdInfo.m_bShowHelp) {
    std::fputs(LoadedText(IDS_USAGE).c_str(), stdout);
    m_nExitCode = 0;
    return FALSE;
  }
  if (cmdInfo.m_bShowVersion) {
    const AFX_VERSIONINFO* pVersion = AfxGetVersionInfo();
    std::printf("vemo %u.%u.%u\n", pVersion->productVersion[0], pVersion->productVersion[1],
                pVersion->productVersion[2]);
    m_nExitCode = 0;
    return FALSE;
  }
  return TRUE;
}

BOOL CDumpApp::InitInstance() {
  CDumpCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  if (cmdInfo.m_nIDRefusal != 0) {
    std::fputs(LoadedText(cmdInfo.m_nIDRefusal, cmdInfo.m_strRefused).c_str(), stderr);
    m_nExitCode = kUsageError;
    return FALSE;
  }

  Enable3dControls();

  CDumpDlg dlg;
  m_pMainWnd = &dlg;
  dlg.m_strOpenPath = cmdInfo.m_strFileName;
  dlg.DoModal();

  // The dialog has closed: end the application rather than start a message loop.
  return FALSE;
}

int CDumpApp::ExitInstance() {
  return m_nExitCode;
}
