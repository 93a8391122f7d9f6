#pragma once

#include "framework/CmdTarget.h"
#include "framework/String.h"

class CWnd;

// What the command line asks for, filled in by CWinApp::ParseCommandLine.
class CCommandLineInfo {
public:
  virtual ~CCommandLineInfo() = default;

  // Called for each argument in turn. bFlag for one that starts with '-' (then pszParam comes
  // without that first '-'); after an argument "--", which is not passed on, no argument is a flag.
  // bLast for the last one. The default takes the first argument that is no flag as the file.
  virtual void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast);

  CString m_strFileName;
};

// The application. One exists, as a global object; the layer's main() calls its InitInstance and
// ends the process when it returns (the program's runs its main window modally, then returns
// FALSE). Its map is empty: the program's map binds the commands it offers (help among them) to the
// handlers below.
class CWinApp : public CCmdTarget {
public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Runs before the toolkit starts, so also where no window can be shown: it may read the command
  // line and write to the terminal, and makes no window. FALSE ends the program there, with
  // ExitInstance's status.
  virtual BOOL InitApplication();
  virtual BOOL InitInstance();
  // The program's exit status, asked as it ends.
  virtual int ExitInstance();
  // Passes the program's own arguments to rCmdInfo: before the toolkit starts (in InitApplication)
  // every argument after the program's name; once it has started, those the toolkit left, without
  // its own options (-platform, -display, -style and the like).
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);

  // Icon nIDResource of the resources; the handle lives as long as the process.
  [[nodiscard]] HICON LoadIcon(UINT nIDResource) const;
  // Dialog controls get the platform's own three-dimensional look; kept for the start-up's order.
  BOOL Enable3dControls();
  // Asks the help viewer to show the application's help file (HELP_FINDER) or to close (HELP_QUIT).
  void WinHelp(DWORD dwData, UINT nCmd = HELP_CONTEXT);

  CWnd* m_pMainWnd = nullptr;
  // The caption of message boxes. Without a name of its own, AfxWinInit takes the string table's
  // AFX_IDS_APP_TITLE, else the program's file name.
  LPCTSTR m_pszAppName = nullptr;
  CString m_strHelpFilePath;  // the help page: share/<program>/help/index.html beside the program's bin/

protected:
  void OnHelpFinder();

  DECLARE_MESSAGE_MAP()

private:
  friend BOOL AfxWinInit(int& argc, char** argv);
  CString m_strAppName;  // m_pszAppName when AfxWinInit found it
};

// The first application object constructed: the program's theApp.
[[nodiscard]] CWinApp* AfxGetApp();
// Its main window, or nullptr.
[[nodiscard]] CWnd* AfxGetMainWnd();
// A modal message box with the application's name as caption, owned by the active window.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// Builds the toolkit's application and sets up what every window relies on: the dialog font and its
// stand-in, the Japanese texts of the toolkit's own dialogs, no settings stored anywhere. Tests call
// it in place of AfxWinMain.
BOOL AfxWinInit(int& argc, char** argv);
void AfxWinTerm();
// The program's start: AfxWinInit, then the application's InitInstance.
int AfxWinMain(int argc, char** argv);
