#include "framework/WinApp.h"

#include "framework/Menu.h"
#include "framework/Resources.h"
#include "framework/qt/Caption.h"
#include "framework/qt/DialogUnits.h"
#include "framework/qt/Icon.h"
#include "framework/qt/Modal.h"
#include "framework/qt/PlatformStart.h"
#include "framework/qt/SystemMenu.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"
#include "framework/qt/WindowPlacement.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// The application: the first application object constructed. Constant-initialized so the global
// application object can register during static initialization.
constinit CWinApp* g_pApp = nullptr;

QApplication* g_pQApp = nullptr;

// The command line as the program was started with it, and what the toolkit left of it.
int g_nArgs = 0;
char** g_ppArgs = nullptr;
int g_nToolkitArgs = 0;
char** g_ppToolkitArgs = nullptr;

// The program's own path, or nothing when the system does not say.
std::filesystem::path ProgramPath() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

// Handles stay valid until the process ends: windows keep them without owning them.
std::map<UINT, std::unique_ptr<qtport::IconData>>& LoadedIcons() {
  static auto* pIcons = new std::map<UINT, std::unique_ptr<qtport::IconData>>;
  return *pIcons;
}

// The program's help page, DATADIR/<program>/help/index.html, with DATADIR found from the program's
// own folder (AFX_DATA_FROM_BIN, "../share" for bin/): so it is found wherever the program was
// installed or unpacked, and in the build tree, which keeps a copy at the same place.
CString HelpFilePath() {
  const std::filesystem::path program = ProgramPath();
  const std::filesystem::path page =
      program.parent_path() / AFX_DATA_FROM_BIN / program.filename() / "help" / "index.html";
  return CString(page.lexically_normal().string().c_str());
}

// Settings that Qt's own dialogs would store go to a path that cannot be created, so the program
// writes nothing anywhere.
void DisableSettings() {
  const QString unwritable = QStringLiteral("/dev/null/settings");
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, unwritable);
    QSettings::setPath(format, QSettings::SystemScope, unwritable);
  }
}

// Where both are there, the X11 platform through XWayland rather than Wayland itself, unless the user
// chose: on Wayland no program can centre its window or a dialog on its owner. Qt falls back to
// Wayland when the X display does not answer.
void PreferX11() {
  const bool bBoth = std::getenv("WAYLAND_DISPLAY") != nullptr && std::getenv("DISPLAY") != nullptr;
  if (bBoth && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
  }
}

// The arguments the toolkit is started with: the program's own, and the instance name of its
// windows' WM_CLASS, which X11 desktops match with the desktop entry. The toolkit keeps them.
char g_szNameOption[] = "-name";
std::vector<char*>& ToolkitArguments(int argc, char** argv) {
  static std::vector<char*> args;
  static std::string strAppID;
  args.assign(argv, argv + argc);
  if (LPCTSTR lpszAppID = AfxGetAppID(); lpszAppID != nullptr) {
    strAppID = lpszAppID;
    args.push_back(g_szNameOption);
    args.push_back(strAppID.data());
  }
  args.push_back(nullptr);
  return args;
}

// How many of the nArgs arguments the toolkit left are the program's: a platform that does not
// take the instance name leaves the one added above, at the end.
int ProgramArgumentCount(char** ppArgs, int nArgs) {
  return nArgs >= 2 && ppArgs[nArgs - 2] == g_szNameOption ? nArgs - 2 : nArgs;
}

void LoadToolkitTranslations(QApplication* pApp) {
  // The program's texts are Japanese; the toolkit's dialogs speak Japanese too, whatever the locale.
  auto* pTranslator = new QTranslator(pApp);
  if (pTranslator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(pTranslator);
  } else {
    delete pTranslator;
  }
}

}  // namespace

// Empty: the program's own map binds the commands it offers, such as help.
BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName) {
  if (g_pApp == nullptr) {
    g_pApp = this;
  }
  m_strHelpFilePath = HelpFilePath();
}

CWinApp::~CWinApp() {
  if (g_pApp == this) {
    g_pApp = nullptr;
  }
}

BOOL CWinApp::InitInstance() {
  return TRUE;
}

BOOL CWinApp::Enable3dControls() {
  return TRUE;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
  auto& icons = LoadedIcons();
  if (auto it = icons.find(nIDResource); it != icons.end()) return it->second.get();
  const AFX_ICONRES* pRes = AfxFindIcon(nIDResource);
  if (pRes == nullptr || pRes->xpm.empty()) return nullptr;
  QPixmap pixmap(pRes->xpm.data());
  if (pixmap.isNull()) return nullptr;
  auto pData = std::make_unique<qtport::IconData>(qtport::IconData{nIDResource, std::move(pixmap)});
  return icons.emplace(nIDResource, std::move(pData)).first->second.get();
}

// There is no help viewer of the program's own: the help page, HTML, goes to the desktop's handler
// for it (xdg-open, which starts the user's browser), which runs apart from the program, so
// HELP_QUIT has nothing of ours to close.
void CWinApp::WinHelp(DWORD /*dwData*/, UINT nCmd) {
  if (nCmd == HELP_QUIT) return;

  const QString strPath = QString::fromUtf8(m_strHelpFilePath.GetString());
  if (strPath.isEmpty() || !QFileInfo(strPath).isFile()) {
    AfxMessageBox("ヘルプ ファイル \"" + AfxEscapeText(m_strHelpFilePath) + "\" が見つかりません。",
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Qt fails only when it finds no handler to start; what the handler then does is its own affair.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(strPath))) {
    AfxMessageBox("ヘルプ ファイル \"" + AfxEscapeText(m_strHelpFilePath) +
                      "\" を開けません: HTML を表示するプログラム (xdg-open) が見つかりません。",
                  MB_OK | MB_ICONEXCLAMATION);
  }
}

void CWinApp::OnHelpFinder() {
  WinHelp(0, HELP_FINDER);
}

CWinApp* AfxGetApp() {
  return g_pApp;
}

CWnd* AfxGetMainWnd() {
  return g_pApp != nullptr ? g_pApp->m_pMainWnd : nullptr;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT /*nIDHelp*/) {
  CWinApp* pApp = AfxGetApp();
  QWidget* pOwner = qtport::ModalOwnerWindow(nullptr, AfxGetMainWnd());
  QMessageBox box(pOwner);
  qtport::ModalRun run(box, pOwner);
  box.setWindowTitle(qtport::ToQString(pApp != nullptr ? pApp->m_pszAppName : nullptr));
  box.setFont(qtport::DefaultDialogFont());
  box.setTextFormat(Qt::PlainText);
  box.setText(qtport::ToQString(lpszText == nullptr ? "" : lpszText));
  box.setIcon((nType & 0xF0) == MB_ICONEXCLAMATION ? QMessageBox::Warning : QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  // Where the toolkit would frame it, its own caption, whose system menu holds Close alone.
  qtport::Caption::Watch(&box, [&box](const QPoint& globalPos) {
    if (qtport::TrackPopupMenu(*qtport::NewSystemMenu(), &box, globalPos) == SC_CLOSE) box.close();
  });
  // Centred on its owner with the window manager's frame, as the layer's dialogs are.
  qtport::PlaceWindow(&box, pOwner);
  run.Exec();
  return IDOK;
}

BOOL AfxWinInit(int& argc, char** argv) {
  if (g_pQApp != nullptr) {
    return TRUE;
  }
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr && pApp->m_pszAppName == nullptr) {
    // An application that gives no name of its own is called by the title in its string table,
    // else by the program's file name.
    if (!pApp->m_strAppName.LoadString(AFX_IDS_APP_TITLE)) {
      pApp->m_strAppName = ProgramPath().filename().string().c_str();
    }
    pApp->m_pszAppName = pApp->m_strAppName;
  }
  DisableSettings();
  const bool bChosePlatform = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  PreferX11();
  static int nToolkitArgs = 0;
  std::vector<char*>& toolkitArgs = ToolkitArguments(argc, argv);
  nToolkitArgs = static_cast<int>(toolkitArgs.size()) - 1;
  {
    const qtport::PlatformStartGuard guard(argc > 0 ? argv[0] : nullptr);
    g_pQApp = new QApplication(nToolkitArgs, toolkitArgs.data());
  }
  // The toolkit has taken its own options out of the array.
  g_nToolkitArgs = ProgramArgumentCount(toolkitArgs.data(), nToolkitArgs);
  g_ppToolkitArgs = toolkitArgs.data();
  // Programs this one starts (the help page's browser) choose their platform for themselves.
  if (!bChosePlatform) {
    qunsetenv("QT_QPA_PLATFORM");
  }
  if (LPCTSTR lpszAppID = AfxGetAppID(); lpszAppID != nullptr) {
    // The Wayland app id, and the desktop file that X11 windows name.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(lpszAppID));
  }
  // Windows end through their own commands; closing the last one never ends a run by itself.
  QApplication::setQuitOnLastWindowClosed(false);
  if (pApp != nullptr) {
    QApplication::setApplicationName(qtport::ToQString(pApp->m_pszAppName));
  }
  // An empty display name keeps the toolkit from adding the program's name to every caption.
  QGuiApplication::setApplicationDisplayName(QString());
  if (const AFX_VERSIONINFO* pVersion = AfxGetVersionInfo()) {
    const WORD* v = pVersion->fileVersion;
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]));
  }
  qtport::InstallFontSubstitutes();
  qtport::InstallWaiter();
  LoadToolkitTranslations(g_pQApp);
  return TRUE;
}

void AfxWinTerm() {
  // Windows destroyed under their own handlers are deleted now; no event loop runs any more.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete g_pQApp;
  g_pQApp = nullptr;
}

int AfxWinMain(int argc, char** argv) {
  g_nArgs = argc;
  g_ppArgs = argv;
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr && !pApp->InitApplication()) {
    return pApp->ExitInstance();
  }
  if (!AfxWinInit(argc, argv)) {
    return 1;
  }
  // InitInstance runs the main window modally and returns once it has closed; the application has
  // no message loop of its own.
  if (pApp != nullptr) {
    qtport::CallGuarded(nullptr, [pApp] { return static_cast<LRESULT>(pApp->InitInstance()); });
  }
  AfxWinTerm();
  return pApp != nullptr ? pApp->ExitInstance() : 0;
}

void CCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL /*bLast*/) {
  if (!bFlag && m_strFileName.IsEmpty()) {
    m_strFileName = pszParam;
  }
}

BOOL CWinApp::InitApplication() {
  return TRUE;
}

int CWinApp::ExitInstance() {
  return 0;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  const int nArgs = g_pQApp != nullptr ? g_nToolkitArgs : g_nArgs;
  char** ppArgs = g_pQApp != nullptr ? g_ppToolkitArgs : g_ppArgs;
  bool bOptions = true;
  for (int i = 1; i < nArgs; ++i) {
    const std::string_view arg = ppArgs[i];
    const BOOL bLast = i + 1 == nArgs ? TRUE : FALSE;
    if (bOptions && arg == "--") {
      bOptions = false;
    } else if (bOptions && arg.size() > 1 && arg.front() == '-') {
      rCmdInfo.ParseParam(ppArgs[i] + 1, TRUE, bLast);
    } else {
      rCmdInfo.ParseParam(ppArgs[i], FALSE, bLast);
    }
  }
}
