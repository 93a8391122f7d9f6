/*
 * Shows a static control's text or icon, fitting text that is too wide. SetWindowText keeps the
 * program's text and gives the base label an escaped form; painting draws that form whole,
 * squeezes it sideways or, with SS_PATHELLIPSIS, leaves out part of its middle. DrawnText decides
 * on the shortening for painting, the tooltip and CharacterRect alike, so the three agree.
 */
#include "framework/qt/StaticLabel.h"

#include "framework/WinApp.h"
#include "framework/qt/Icon.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace qtport {

namespace {

// text shortened in its middle to fit cxWidth: its start, "…" and as much of its end as fits, the
// part from the last '/' on whole wherever that fits.
QString ElidePath(const QString& text, const QFontMetrics& metrics, int cxWidth) {
  const QString ellipsis(QChar(0x2026));
  const qsizetype nSlash = text.lastIndexOf(QLatin1Char('/'));
  const QString tail = nSlash > 0 ? text.mid(nSlash) : QString();
  // With no slash, or only a leading one as in "/name", or with a last part too wide by itself,
  // the toolkit cuts the middle of the whole text.
  if (tail.isEmpty() || metrics.horizontalAdvance(ellipsis + tail) > cxWidth) {
    return metrics.elidedText(text, Qt::ElideMiddle, cxWidth);
  }
  // The longest start that fits beside the ellipsis and the name.
  qsizetype nLow = 0;
  // The start ends before the last slash at the latest, so it never repeats part of the tail.
  qsizetype nHigh = nSlash;
  while (nLow < nHigh) {
    // Rounded up so that the search ends: with nLow 3 and nHigh 4 it tries 4, where rounding down
    // would try 3 again for ever.
    const qsizetype nMid = (nLow + nHigh + 1) / 2;
    if (metrics.horizontalAdvance(text.left(nMid) + ellipsis + tail) <= cxWidth) {
      nLow = nMid;
    } else {
      nHigh = nMid - 1;
    }
  }
  return text.left(nLow) + ellipsis + tail;
}

}  // namespace

StaticLabel::StaticLabel(DWORD dwStyle, QWidget* pParent) : QLabel(pParent), m_dwStyle(dwStyle) {}

void StaticLabel::SetWindowText(const CString& strText, UINT nCodePage) {
  m_strText = nCodePage == CP_UTF8 ? strText : FromQString(ToQString(strText, nCodePage));
  // The label shows, and a screen reader reads, the text with its controls written out.
  setText(ToQString(AfxEscapeText(m_strText)));
  // A new text brings no resize or font change of its own, so the tooltip is refreshed here.
  UpdateToolTip();
}

QString StaticLabel::DrawnText() const {
  const int cxWidth = contentsRect().width();
  // Other labels get their whole text back even when it is too wide, since paintEvent narrows
  // them. A result unlike text() therefore means a shortened path.
  if ((m_dwStyle & SS_PATHELLIPSIS) == 0 || cxWidth <= 0 ||
      fontMetrics().horizontalAdvance(text()) <= cxWidth) {
    return text();
  }
  return ElidePath(text(), fontMetrics(), cxWidth);
}

QRect StaticLabel::CharacterRect(int nOffset) const {
  const QString shown = text();
  const QRect rcText = contentsRect();
  if (nOffset < 0 || nOffset >= shown.size() || !pixmap().isNull() || rcText.isEmpty()) {
    return {};
  }
  // As paintEvent lays the text out: from the left, centred in the height, narrowed to fit.
  const QFontMetricsF metrics(font());
  // Once characters are left out, an offset into the whole text no longer maps to a place in the
  // drawn one.
  if (DrawnText() != shown) {
    return {rcText.left(), rcText.top(), rcText.width(), rcText.height()};
  }
  // Must measure as paintEvent does, or the rectangles drift from the drawn characters.
  const int cxText =
      std::max(fontMetrics().horizontalAdvance(shown), fontMetrics().boundingRect(shown).width());
  // Text 200 wide in a label of 150 gives 0.75: a character 80 in and 12 wide is placed 60 in and
  // 9 wide.
  const qreal scale = cxText > rcText.width() ? static_cast<qreal>(rcText.width()) / cxText : 1.0;
  const qreal x = rcText.left() + metrics.horizontalAdvance(shown.left(nOffset)) * scale;
  const qreal cx = metrics.horizontalAdvance(shown.mid(nOffset, 1)) * scale;
  const int cyLine = std::min(rcText.height(), static_cast<int>(std::ceil(metrics.height())));
  // At least one pixel wide, so a character without an advance of its own still has a place.
  return {static_cast<int>(x), rcText.top() + (rcText.height() - cyLine) / 2,
          std::max(1, static_cast<int>(std::ceil(cx))), cyLine};
}

void StaticLabel::UpdateToolTip() {
  if ((m_dwStyle & SS_PATHELLIPSIS) != 0) {
    const QString drawn = DrawnText();
    // An empty tooltip clears the earlier one once the text fits again.
    setToolTip(drawn != text() ? text() : QString());
  }
}

void StaticLabel::resizeEvent(QResizeEvent* pEvent) {
  QLabel::resizeEvent(pEvent);
  UpdateToolTip();
}

void StaticLabel::changeEvent(QEvent* pEvent) {
  QLabel::changeEvent(pEvent);
  if (pEvent->type() == QEvent::FontChange) {
    UpdateToolTip();
  }
}

void StaticLabel::paintEvent(QPaintEvent* pEvent) {
  if ((m_dwStyle & SS_PATHELLIPSIS) != 0 && pixmap().isNull()) {
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          DrawnText(), foregroundRole());
    return;
  }
  const QRect rcText = contentsRect();
  // Glyphs may reach beyond their advance, so the larger of the two widths is taken.
  const int cxText =
      std::max(fontMetrics().horizontalAdvance(text()), fontMetrics().boundingRect(text()).width());
  // A label without width also goes to the base class, as the scale below would be zero or
  // negative.
  if (!pixmap().isNull() || cxText <= rcText.width() || rcText.width() <= 0) {
    QLabel::paintEvent(pEvent);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  // Moving the origin before scaling keeps the text's left edge in place; the other way round, the
  // offset would be scaled too.
  painter.translate(rcText.topLeft());
  painter.scale(static_cast<double>(rcText.width()) / cxText, 1.0);
  // The rectangle is in unscaled units: its width cxText comes out as rcText.width() on screen,
  // and the height is unchanged.
  style()->drawItemText(&painter, QRect(0, 0, cxText, rcText.height()), static_cast<int>(alignment()),
                        palette(), isEnabled(), text(), foregroundRole());
}

QWidget* CreateStatic(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pLabel = new StaticLabel(item.dwStyle, pParent);
  RecordDlgItem(pLabel, item);
  // By default the label guesses the format, and text that looks like markup would be rendered as
  // such.
  pLabel->setTextFormat(Qt::PlainText);
  pLabel->setContentsMargins(0, 0, 0, 0);
  // A framed label would otherwise indent its text by half an 'x'.
  pLabel->setIndent(0);
  // The type is a value within the mask, not a flag, so it is compared whole.
  if ((item.dwStyle & SS_TYPEMASK) == SS_ICON) {
    pLabel->setAlignment(Qt::AlignCenter);
    // Without an application object or the icon, the label stays empty.
    if (CWinApp* pApp = AfxGetApp()) {
      if (HICON hIcon = pApp->LoadIcon(item.nIconID)) {
        pLabel->setPixmap(hIcon->pixmap);
      }
    }
  } else {
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pLabel->SetWindowText(CString(item.lpszText), item.nCodePage);
  }
  // Only one frame is applied: the client edge wins over SS_SUNKEN, and that over WS_BORDER.
  if ((item.dwExStyle & WS_EX_CLIENTEDGE) != 0) {
    // The client edge: two pixels, sunken, around the control.
    pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pLabel->setLineWidth(2);
  } else if ((item.dwStyle & SS_SUNKEN) != 0) {
    pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pLabel->setLineWidth(1);
  } else if ((item.dwStyle & WS_BORDER) != 0) {
    pLabel->setFrameStyle(QFrame::Box | QFrame::Plain);
    pLabel->setLineWidth(1);
  }
  return pLabel;
}

}  // namespace qtport
