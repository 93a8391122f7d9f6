#pragma once

#include "framework/WinApp.h"

// The command line: at most one file, and --help and --version.
class CDumpCommandLineInfo final : public CCommandLineInfo {
public:
  void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) override;

  BOOL m_bShowHelp = FALSE;
  BOOL m_bShowVersion = FALSE;
  CString m_strRefused;   // the first argument refused, as it was typed
  UINT m_nIDRefusal = 0;  // why: IDS_BAD_OPTION or IDS_EXTRA_ARGUMENT; 0 when nothing is refused
};

class CDumpApp final : public CWinApp {
public:
  CDumpApp() = default;

  BOOL InitApplication() override;
  BOOL InitInstance() override;
  int ExitInstance() override;

  DECLARE_MESSAGE_MAP()

private:
  int m_nExitCode = 0;
};

extern CDumpApp theApp;
