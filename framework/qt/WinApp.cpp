#include "framework/WinApp.h"

#include "framework/Resources.h"
#include "framework/qt/DialogUnits.h"
#include "framework/qt/Modal.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

#include <filesystem>
#include <system_error>

namespace {

// The application: the first application object constructed. Constant-initialized so the global
// application object can register during static initialization.
constinit CWinApp* g_pApp = nullptr;

constexpr char kDefaultAppName[] = "Vemo";

QApplication* g_pQApp = nullptr;

// The program's own path, or its name when the system does not say.
std::string ProgramPath() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("vemo") : path.string();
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
  const QString unwritable = QStringLiteral("/dev/null/vemo-settings");
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, unwritable);
    QSettings::setPath(format, QSettings::SystemScope, unwritable);
  }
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

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName != nullptr ? lpszAppName : kDefaultAppName) {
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
  box.setWindowTitle(qtport::ToQString(pApp != nullptr ? pApp->m_pszAppName : kDefaultAppName));
  box.setFont(qtport::DefaultDialogFont());
  box.setTextFormat(Qt::PlainText);
  box.setText(qtport::ToQString(lpszText == nullptr ? "" : lpszText));
  box.setIcon((nType & 0xF0) == MB_ICONEXCLAMATION ? QMessageBox::Warning : QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  run.Exec();
  return IDOK;
}

BOOL AfxWinInit(int& argc, char** argv) {
  if (g_pQApp != nullptr) {
    return TRUE;
  }
  DisableSettings();
  g_pQApp = new QApplication(argc, argv);
  // Windows end through their own commands; closing the last one never ends a run by itself.
  QApplication::setQuitOnLastWindowClosed(false);
  CWinApp* pApp = AfxGetApp();
  QApplication::setApplicationName(qtport::ToQString(pApp != nullptr ? pApp->m_pszAppName : kDefaultAppName));
  // An empty display name keeps the toolkit from adding the program's name to every caption.
  QGuiApplication::setApplicationDisplayName(QString());
  if (const AFX_VERSIONINFO* pVersion = AfxGetVersionInfo()) {
    const WORD* v = pVersion->fileVersion;
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]));
  }
  qtport::InstallFontSubstitutes();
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
  if (!AfxWinInit(argc, argv)) {
    return 1;
  }
  // InitInstance runs the main window modally and returns once it has closed; the application has
  // no message loop of its own.
  if (CWinApp* pApp = AfxGetApp()) {
    qtport::CallGuarded(nullptr, [pApp] { return static_cast<LRESULT>(pApp->InitInstance()); });
  }
  AfxWinTerm();
  return 0;
}
