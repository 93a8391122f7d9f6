/*
 * Draws the panel of a line edit from a small store of pixmaps and hands every other request to
 * the application's style. drawPrimitive gathers what the panel's drawing depends on into a Look,
 * searches m_looks for an equal one, renders it into a pixmap if there is none, and copies the
 * pixmap to the caller's painter. The one instance serves all the edit boxes, so boxes in the same
 * state share a pixmap. The store is ordered by use, and is emptied when the application's style
 * changes.
 */
#include "framework/qt/EditPanelStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionFrame>

#include <algorithm>
#include <utility>

namespace qtport {

namespace {

// Asked anew at each call and not to be held, as the application may replace its style.
// EditPanelStyle itself must not become the application's style: each forwarded call would then
// come back here without end.
QStyle* Base() {
  return QApplication::style();
}

}  // namespace

// Needs the QApplication to exist: the first call makes qApp the parent, which later deletes the
// style.
EditPanelStyle* EditPanelStyle::Instance() {
  static EditPanelStyle* pStyle = [] {
    auto* p = new EditPanelStyle;
    p->setParent(qApp);
    return p;
  }();
  return pStyle;
}

// Compares everything but the pixmap, which is the result. A new input to the panel's drawing must
// be added to Look, filled in drawPrimitive and compared here, or a box may be given a panel drawn
// for another state.
bool EditPanelStyle::Look::SameState(const Look& other) const {
  return size == other.size && dpr == other.dpr && state == other.state && nPalette == other.nPalette &&
         direction == other.direction && nLineWidth == other.nLineWidth &&
         nMidLineWidth == other.nMidLineWidth && nFeatures == other.nFeatures && nShape == other.nShape;
}

// The clip of the painter is not part of a look: the pixmap holds the whole panel, and the clip
// acts when it is copied. So EditWidget::paintEvent, which draws the panel again over a strip at
// the right, can use the look that its first drawing left.
void EditPanelStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                                   const QWidget* w) const {
  const auto* pFrame = qstyleoption_cast<const QStyleOptionFrame*>(opt);
  // Copied only where a copy lands on the same pixels: no transformation beyond a move.
  if (pe != PE_PanelLineEdit || pFrame == nullptr || p == nullptr || p->device() == nullptr ||
      p->transform().type() > QTransform::TxTranslate) {
    Base()->drawPrimitive(pe, opt, p, w);
    return;
  }
  // Pixmaps drawn by the former style must go before the search, as nothing in a Look tells which
  // style drew it.
  if (m_pDrawnIn != Base()) {
    m_looks.clear();
    m_pDrawnIn = Base();
  }
  Look look;
  look.size = opt->rect.size();
  // Pixmaps are kept per pixel ratio, so a box on a screen of another scale gets a sharp panel of
  // its own.
  look.dpr = p->device()->devicePixelRatio();
  look.state = opt->state;
  // The key stands for the palette's contents without comparing each colour; a changed palette has
  // another key and so leads to a new drawing.
  look.nPalette = opt->palette.cacheKey();
  look.direction = opt->direction;
  look.nLineWidth = pFrame->lineWidth;
  look.nMidLineWidth = pFrame->midLineWidth;
  look.nFeatures = static_cast<int>(pFrame->features);
  look.nShape = static_cast<int>(pFrame->frameShape);
  // An empty panel shows nothing, and its pixmap would be null, on which no painter can begin.
  if (look.size.isEmpty()) {
    return;
  }
  constexpr std::size_t kMaxLooks = 8;
  auto found =
      std::find_if(m_looks.begin(), m_looks.end(), [&](const Look& kept) { return kept.SameState(look); });
  if (found != m_looks.end()) {
    // Moves the look to the end and keeps the order of the rest: using B in A, B, C, D gives A, C,
    // D, B. The first is thus the one unused for longest.
    std::rotate(found, found + 1, m_looks.end());
  } else {
    // The pixmap is sized in device pixels, while the style draws in logical ones: 100 x 20 at a
    // ratio of 1.5 needs 150 x 30. The ratio must be set before the painter begins, so that the
    // painter scales by it.
    look.pixmap = QPixmap(look.size * look.dpr);
    look.pixmap.setDevicePixelRatio(look.dpr);
    // A new pixmap's contents are undefined. Transparent pixels let what lies behind the box show
    // where the style paints nothing, as at rounded corners.
    look.pixmap.fill(Qt::transparent);
    {
      // A copy of the option, moved to the pixmap's origin; the caller's option keeps its place.
      // The block ends the painter before the pixmap is moved into the store.
      QStyleOptionFrame panel(*pFrame);
      panel.rect = QRect(QPoint(0, 0), look.size);
      QPainter painter(&look.pixmap);
      painter.setFont(p->font());
      Base()->drawPrimitive(pe, &panel, &painter, w);
    }
    // Makes room by dropping the look unused for longest, so the store never exceeds kMaxLooks.
    if (m_looks.size() >= kMaxLooks) {
      m_looks.erase(m_looks.begin());
    }
    m_looks.push_back(std::move(look));
  }
  // Both branches leave the wanted look last.
  p->drawPixmap(opt->rect.topLeft(), m_looks.back().pixmap);
}

// ---- everything else, as the application's style does it ----

void EditPanelStyle::polish(QWidget* widget) {
  // EditWidget::changeEvent calls this after a change of style; Base() is the new style by then,
  // so that one polishes the box.
  Base()->polish(widget);
}

void EditPanelStyle::unpolish(QWidget* widget) {
  Base()->unpolish(widget);
}

void EditPanelStyle::polish(QApplication* application) {
  Base()->polish(application);
}

void EditPanelStyle::unpolish(QApplication* application) {
  Base()->unpolish(application);
}

void EditPanelStyle::polish(QPalette& palette) {
  Base()->polish(palette);
}

// QStyle has working defaults for this and the other item methods and for standardPalette, so
// without these overrides the boxes would silently miss what the application's style does
// differently.
QRect EditPanelStyle::itemTextRect(const QFontMetrics& fm, const QRect& r, int flags, bool enabled,
                                   const QString& text) const {
  return Base()->itemTextRect(fm, r, flags, enabled, text);
}

QRect EditPanelStyle::itemPixmapRect(const QRect& r, int flags, const QPixmap& pixmap) const {
  return Base()->itemPixmapRect(r, flags, pixmap);
}

void EditPanelStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                                  bool enabled, const QString& text, QPalette::ColorRole textRole) const {
  Base()->drawItemText(painter, rect, flags, pal, enabled, text, textRole);
}

void EditPanelStyle::drawItemPixmap(QPainter* painter, const QRect& rect, int alignment,
                                    const QPixmap& pixmap) const {
  Base()->drawItemPixmap(painter, rect, alignment, pixmap);
}

QPalette EditPanelStyle::standardPalette() const {
  return Base()->standardPalette();
}

void EditPanelStyle::drawControl(ControlElement element, const QStyleOption* opt, QPainter* p,
                                 const QWidget* w) const {
  Base()->drawControl(element, opt, p, w);
}

// EditWidget::ContentsRect gets the line's room through here, so its overhang is reckoned with the
// application style's own frame and margins.
QRect EditPanelStyle::subElementRect(SubElement subElement, const QStyleOption* option,
                                     const QWidget* widget) const {
  return Base()->subElementRect(subElement, option, widget);
}

// A panel that the application's style draws as part of this call is drawn by that style directly,
// not from the kept looks.
void EditPanelStyle::drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                                        const QWidget* widget) const {
  Base()->drawComplexControl(cc, opt, p, widget);
}

QStyle::SubControl EditPanelStyle::hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* opt,
                                                         const QPoint& pt, const QWidget* widget) const {
  return Base()->hitTestComplexControl(cc, opt, pt, widget);
}

QRect EditPanelStyle::subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                                     const QWidget* widget) const {
  return Base()->subControlRect(cc, opt, sc, widget);
}

int EditPanelStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  return Base()->pixelMetric(metric, option, widget);
}

QSize EditPanelStyle::sizeFromContents(ContentsType ct, const QStyleOption* opt, const QSize& contentsSize,
                                       const QWidget* w) const {
  return Base()->sizeFromContents(ct, opt, contentsSize, w);
}

int EditPanelStyle::styleHint(StyleHint stylehint, const QStyleOption* opt, const QWidget* widget,
                              QStyleHintReturn* returnData) const {
  return Base()->styleHint(stylehint, opt, widget, returnData);
}

QPixmap EditPanelStyle::standardPixmap(StandardPixmap standardPixmap, const QStyleOption* opt,
                                       const QWidget* widget) const {
  return Base()->standardPixmap(standardPixmap, opt, widget);
}

QIcon EditPanelStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                   const QWidget* widget) const {
  return Base()->standardIcon(standardIcon, option, widget);
}

QPixmap EditPanelStyle::generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap,
                                            const QStyleOption* opt) const {
  return Base()->generatedIconPixmap(iconMode, pixmap, opt);
}

int EditPanelStyle::layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                                  Qt::Orientation orientation, const QStyleOption* option,
                                  const QWidget* widget) const {
  return Base()->layoutSpacing(control1, control2, orientation, option, widget);
}

}  // namespace qtport
