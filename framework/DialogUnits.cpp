#include "framework/QtDialog.h"
#include "framework/QtText.h"
#include "framework/QtWindow.h"

#include <QFontMetrics>
#include <QStringList>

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

AfxBaseUnits AfxGetDialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The platform's rule: the 52 letters give the average width, rounded to the nearest pixel.
  const int nLetters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return AfxBaseUnits{(nLetters / 26 + 1) / 2, metrics.height()};
}

QRect AfxMapDialogRect(const AfxBaseUnits& units, short x, short y, short cx, short cy) {
  return QRect(MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(cx, units.cx, 4),
               MulDiv(cy, units.cy, 8));
}

void AfxInstallFontSubstitutes() {
  static const bool bInstalled = [] {
    // IPAPGothic is the proportional Gothic of the same design role; the others stand in for it.
    const QStringList substitutes{QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                  QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic"),
                                  QStringLiteral("TakaoPGothic")};
    for (const char* pszFace : {kDialogFace, "MS PGothic"}) {
      QFont::insertSubstitutions(QString::fromUtf8(pszFace), substitutes);
    }
    return true;
  }();
  static_cast<void>(bInstalled);
}

QFont AfxDialogFont(const AFX_DLGTEMPLATE& tmpl) {
  AfxInstallFontSubstitutes();
  QFont font(AfxToQString(tmpl.lpszFaceName == nullptr ? kDialogFace : tmpl.lpszFaceName));
  font.setPointSize(tmpl.nPointSize > 0 ? tmpl.nPointSize : kDialogPointSize);
  return font;
}

QFont AfxDefaultDialogFont() {
  AfxInstallFontSubstitutes();
  QFont font(QString::fromUtf8(kDialogFace));
  font.setPointSize(kDialogPointSize);
  return font;
}
