#pragma once

// Private to the layer: the progress bar's widget.

#include "framework/AfxTypes.h"
#include "framework/Resources.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

namespace qtport {

// Draws at most once a display frame, always ending with the last position: a page sets the
// position thousands of times within one handler, and drawing each would cost more than the page.
class ProgressBar final : public QProgressBar {
  Q_OBJECT

public:
  explicit ProgressBar(QWidget* pParent);

  int SetPos(int nPos);  // returns the previous position
  [[nodiscard]] int GetPos() const { return m_nPos; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void Draw(bool bNow);
  [[nodiscard]] qint64 FrameNanoseconds() const;

  int m_nPos = 0;
  int m_nPaints = 0;
  qint64 m_nsFrame = 0;
  QElapsedTimer m_sinceDraw;
  QTimer m_deferred;
};

// The progress bar's widget for a template item, created as a child of pParent with the item's style
// honoured. The dialog builder places it and applies what every control takes from its item.
[[nodiscard]] QWidget* CreateProgress(const AFX_DLGITEM& item, QWidget* pParent);

}  // namespace qtport
