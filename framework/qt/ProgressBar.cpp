#include "framework/qt/ProgressBar.h"

#include "framework/qt/Window.h"

#include <QScreen>

#include <algorithm>

namespace qtport {

ProgressBar::ProgressBar(QWidget* pParent) : QProgressBar(pParent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
  m_nsFrame = FrameNanoseconds();
  m_deferred.setSingleShot(true);
  connect(&m_deferred, &QTimer::timeout, this, [this] { Draw(false); });
}

int ProgressBar::SetPos(int nPos) {
  const int nPrevious = m_nPos;
  m_nPos = std::clamp(nPos, minimum(), maximum());
  if (m_nPos == value() && !m_deferred.isActive()) {
    return nPrevious;
  }
  const qint64 nsFrame = m_nsFrame;
  const qint64 nsSince = m_sinceDraw.isValid() ? m_sinceDraw.nsecsElapsed() : nsFrame;
  if (nsSince >= nsFrame) {
    m_deferred.stop();
    Draw(true);
  } else if (!m_deferred.isActive()) {
    m_deferred.start(static_cast<int>((nsFrame - nsSince + 999999) / 1000000));
  }
  return nPrevious;
}

void ProgressBar::paintEvent(QPaintEvent* event) {
  ++m_nPaints;
  QProgressBar::paintEvent(event);
}

void ProgressBar::Draw(bool bNow) {
  m_sinceDraw.start();
  // The screen, and so its frame rate, can change only between draws.
  m_nsFrame = FrameNanoseconds();
  const int nPaints = m_nPaints;
  // setValue repaints by itself only when the bar's length changes visibly.
  setValue(m_nPos);
  if (m_nPaints == nPaints) {
    if (bNow) {
      repaint();
    } else {
      update();
    }
  }
}

qint64 ProgressBar::FrameNanoseconds() const {
  const QScreen* pScreen = screen();
  const qreal hz = std::clamp(pScreen != nullptr ? pScreen->refreshRate() : 60.0, 24.0, 240.0);
  return static_cast<qint64>(1e9 / hz);
}

QWidget* CreateProgress(const AFX_DLGITEM& /*item*/, QWidget* pParent) {
  auto* pBar = new ProgressBar(pParent);
  return pBar;
}

}  // namespace qtport
