/*
 * Gives Qt the program's name, its four-part version and its icon, taking the last two from the
 * resources and skipping whichever is not there.
 */
#include "framework/QtAppInfo.h"
#include "framework/QtIcon.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"

#include <QApplication>
#include <QIcon>
#include <QString>

namespace {
constexpr UINT kMainIcon = 128;  // the program's icon in the resources
}  // namespace

void AfxInitAppInfo() {
  QCoreApplication::setApplicationName(QStringLiteral("Vemo"));
  if (const AFX_VERSIONINFO* pVersion = AfxGetVersionInfo()) {
    const WORD* v = pVersion->fileVersion;
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]));
  }
  // Window icons need a QApplication; with a plain QCoreApplication, or none yet, only the name
  // and version are set.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  if (CWinApp* pApp = AfxGetApp()) {
    if (HICON hIcon = pApp->LoadIcon(kMainIcon)) QApplication::setWindowIcon(QIcon(hIcon->pixmap));
  }
}
