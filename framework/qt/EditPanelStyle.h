#pragma once

// Private to the layer: the style of the edit boxes, which keeps the looks of their panel.

#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QStyle>

#include <vector>

namespace qtport {

// The application's style, asked for everything, except that the panel of a line edit (its base and
// its frame) is drawn once for each look and copied from then on: the style draws the frame's rounded,
// shaded outline through paths that cost more than the box's text, and a page load draws both boxes
// again. What the style draws is asked of the application's style at each call, so the boxes follow
// a change of style as the other widgets do.
class EditPanelStyle final : public QStyle {
  Q_OBJECT

public:
  // The one instance, made with the first box, and gone with the application.
  static EditPanelStyle* Instance();

  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  void polish(QApplication* application) override;
  void unpolish(QApplication* application) override;
  void polish(QPalette& palette) override;
  [[nodiscard]] QRect itemTextRect(const QFontMetrics& fm, const QRect& r, int flags, bool enabled,
                                   const QString& text) const override;
  [[nodiscard]] QRect itemPixmapRect(const QRect& r, int flags, const QPixmap& pixmap) const override;
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                    const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
  void drawItemPixmap(QPainter* painter, const QRect& rect, int alignment,
                      const QPixmap& pixmap) const override;
  [[nodiscard]] QPalette standardPalette() const override;

  void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                     const QWidget* w = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* opt, QPainter* p,
                   const QWidget* w = nullptr) const override;
  [[nodiscard]] QRect subElementRect(SubElement subElement, const QStyleOption* option,
                                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* widget = nullptr) const override;
  [[nodiscard]] SubControl hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* opt,
                                                 const QPoint& pt,
                                                 const QWidget* widget = nullptr) const override;
  [[nodiscard]] QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                                     const QWidget* widget = nullptr) const override;
  [[nodiscard]] int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                                const QWidget* widget = nullptr) const override;
  [[nodiscard]] QSize sizeFromContents(ContentsType ct, const QStyleOption* opt, const QSize& contentsSize,
                                       const QWidget* w = nullptr) const override;
  [[nodiscard]] int styleHint(StyleHint stylehint, const QStyleOption* opt = nullptr,
                              const QWidget* widget = nullptr,
                              QStyleHintReturn* returnData = nullptr) const override;
  [[nodiscard]] QPixmap standardPixmap(StandardPixmap standardPixmap, const QStyleOption* opt = nullptr,
                                       const QWidget* widget = nullptr) const override;
  [[nodiscard]] QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                                   const QWidget* widget = nullptr) const override;
  [[nodiscard]] QPixmap generatedIconPixmap(QIcon::Mode iconMode, const QPixmap& pixmap,
                                            const QStyleOption* opt) const override;
  [[nodiscard]] int layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                                  Qt::Orientation orientation, const QStyleOption* option = nullptr,
                                  const QWidget* widget = nullptr) const override;

private:
  EditPanelStyle() = default;

  // A panel as the style drew it, with all it was drawn from.
  struct Look {
    QSize size;
    qreal dpr = 1;
    State state;
    qint64 nPalette = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int nLineWidth = 0;
    int nMidLineWidth = 0;
    int nFeatures = 0;
    int nShape = 0;
    QPixmap pixmap;

    [[nodiscard]] bool SameState(const Look& other) const;
  };

  // The latest last: two boxes, each with and without the focus, and a few more.
  mutable std::vector<Look> m_looks;
  // The application's style the looks were drawn in, null once it is deleted: a new one may be
  // made at the old one's address.
  mutable QPointer<QStyle> m_pDrawnIn;
};

}  // namespace qtport
