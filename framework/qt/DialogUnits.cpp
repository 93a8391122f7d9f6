#include "framework/qt/DialogUnits.h"

#include "framework/qt/Text.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

namespace qtport {

namespace {

// The platform's MulDiv for positive divisors: the product rounded half away from zero.
int MulDiv(int nNumber, int nNumerator, int nDenominator) {
  const long long product = static_cast<long long>(nNumber) * nNumerator;
  const long long half = nDenominator / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) / nDenominator);
}

constexpr char kDialogFace[] = "ＭＳ Ｐゴシック";
constexpr int kDialogPointSize = 9;

}  // namespace

BaseUnits GetDialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The platform's rule: the 52 letters give the average width, rounded to the nearest pixel.
  const int nLetters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return BaseUnits{(nLetters / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogRect(const BaseUnits& units, short x, short y, short cx, short cy) {
  return QRect(MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(cx, units.cx, 4),
               MulDiv(cy, units.cy, 8));
}

namespace {

// IPAPGothic is the proportional Gothic of the same design role; the others stand in for it.
QStringList DialogFaceSubstitutes() {
  return {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
          QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")};
}

bool IsDialogFace(const QString& face) {
  return face == QString::fromUtf8(kDialogFace) || face == QLatin1String("MS PGothic");
}

// The family a font names for a face: the face itself when it is installed, else its first stand-in
// that is. A font named by a face that is not installed carries all its stand-ins as fallbacks, and
// Qt then asks fontconfig for the fallbacks of the face and of the stand-in it takes, for each
// script the text has, before it shows a character: milliseconds at every start.
QString InstalledFamily(const QString& face) {
  if (!IsDialogFace(face)) {
    return face;
  }
  static const QString strFamily = [] {
    QStringList installed = QFontDatabase::families();
    for (QString& strName : installed) {
      // A family made by several foundries is listed once for each as "family [foundry]".
      strName = strName.section(QLatin1String(" ["), 0, 0);
    }
    for (const QString& strName : QStringList{QString::fromUtf8(kDialogFace), QStringLiteral("MS PGothic")} +
                                      DialogFaceSubstitutes()) {
      if (installed.contains(strName, Qt::CaseInsensitive)) {
        return strName;
      }
    }
    return QString::fromUtf8(kDialogFace);  // none of them: Qt finds one through the substitutes
  }();
  return strFamily;
}

}  // namespace

void InstallFontSubstitutes() {
  static const bool bInstalled = [] {
    for (const char* pszFace : {kDialogFace, "MS PGothic"}) {
      QFont::insertSubstitutions(QString::fromUtf8(pszFace), DialogFaceSubstitutes());
    }
    return true;
  }();
  static_cast<void>(bInstalled);
}

QFont DialogFont(const AFX_DLGTEMPLATE& tmpl) {
  InstallFontSubstitutes();
  QFont font(InstalledFamily(ToQString(tmpl.lpszFaceName == nullptr ? kDialogFace : tmpl.lpszFaceName)));
  font.setPointSize(tmpl.nPointSize > 0 ? tmpl.nPointSize : kDialogPointSize);
  return font;
}

QFont DefaultDialogFont() {
  InstallFontSubstitutes();
  QFont font(InstalledFamily(QString::fromUtf8(kDialogFace)));
  font.setPointSize(kDialogPointSize);
  return font;
}

// QGuiApplication's, not QApplication's: that one also drops the fonts a platform theme gives to
// classes of widgets (menus, tooltips) for the rest of the run. Either way the application's font
// counts as the program's own afterwards: a desktop font changed while the program runs no longer
// reaches the toolkit's windows that have none of their own (menus, without a theme's menu font).
WindowFontScope::WindowFontScope(const QFont& font) : m_previous(QGuiApplication::font()) {
  QGuiApplication::setFont(font);
}

WindowFontScope::~WindowFontScope() {
  QGuiApplication::setFont(m_previous);
}

}  // namespace qtport
