#pragma once

// Private to the layer: the progress bar's widget.

#include "framework/AfxTypes.h"
#include "framework/Resources.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>

#include <vector>

namespace qtport {

// Draws at most once a display frame: a page sets the position thousands of times within one
// handler, and drawing each would cost more than the page. A new position is drawn with the window's
// next frame, together with whatever else the handler changed, so the frame after a page load shows
// the bar where the load left it; only a handler that keeps the window from drawing for longer than
// a frame has the bar drawn at once, once a frame, so that it is seen to move.
class ProgressBar final : public QProgressBar {
  Q_OBJECT

public:
  explicit ProgressBar(QWidget* pParent);

  // Returns the previous position. A page sets each position some fifty times: only a new one
  // leaves the caller.
  int SetPos(int nPos) { return nPos == m_nPos ? nPos : MovePos(nPos); }
  [[nodiscard]] int GetPos() const { return m_nPos; }

  [[nodiscard]] QString text() const override;

protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  int MovePos(int nPos);
  // The bar as the style drew it in one state, kept so that drawing it again is a copy: the style
  // draws its rounded, shaded frame through paths that cost more than the rest of a page's paint.
  struct Look {
    int nValue = 0;
    QString text;
    QSize size;
    qreal dpr = 1;
    QStyle::State state;
    qint64 nPalette = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool bInverted = false;
    bool bBottomToTop = false;
    QPixmap pixmap;

    [[nodiscard]] bool SameState(const Look& other) const;
  };

  [[nodiscard]] qint64 FrameNanoseconds() const;
  // Gives the toolkit's bar the latest position, just before it is drawn.
  void ShowPos();
  void WatchWindow();

  int m_nPos = 0;
  qint64 m_nsFrame = 0;
  QElapsedTimer m_sinceBehind;  // since the position was first not drawn; invalid while it is
  std::vector<Look> m_looks;    // the latest last
  QPointer<QWidget> m_pWindow;  // whose frames the bar is drawn in
};

// The progress bar's widget for a template item, created as a child of pParent with the item's style
// honoured and its record made. The dialog builder places it and applies what every control takes
// from its item.
[[nodiscard]] QWidget* CreateProgress(const AFX_DLGITEM& item, QWidget* pParent);

}  // namespace qtport
