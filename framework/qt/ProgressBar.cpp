#include "framework/qt/ProgressBar.h"

#include "framework/qt/Window.h"

#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <utility>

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
  // Nothing to draw when the position is shown and none waits for its frame. While one waits, a
  // position set again adds nothing either: a page sets each position some fifty times, and only a
  // new one looks at the clock; the waiting one is drawn with the next new one, or after the handler.
  if (m_deferred.isActive() ? m_nPos == nPrevious : m_nPos == value()) {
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

bool ProgressBar::Look::SameState(const Look& other) const {
  return nValue == other.nValue && text == other.text && size == other.size && dpr == other.dpr &&
         state == other.state && nPalette == other.nPalette && direction == other.direction &&
         bInverted == other.bInverted && bBottomToTop == other.bBottomToTop;
}

void ProgressBar::changeEvent(QEvent* event) {
  QProgressBar::changeEvent(event);
  // What the looks do not record themselves.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    m_looks.clear();
  }
}

void ProgressBar::paintEvent(QPaintEvent* event) {
  ++m_nPaints;
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  if (option.minimum == option.maximum) {
    // A busy bar moves by itself; the style animates it.
    QProgressBar::paintEvent(event);
    return;
  }
  Look look;
  look.nValue = option.progress;
  look.text = option.textVisible ? option.text : QString();
  look.size = size();
  look.dpr = devicePixelRatioF();
  look.state = option.state;
  look.nPalette = option.palette.cacheKey();
  look.direction = option.direction;
  look.bInverted = option.invertedAppearance;
  look.bBottomToTop = option.bottomToTop;

  // A page load shows the bar at its start and its end, and the next one again: two looks do, and a
  // few more keep a slow load's steps.
  constexpr std::size_t kMaxLooks = 4;
  auto found =
      std::find_if(m_looks.begin(), m_looks.end(), [&](const Look& kept) { return kept.SameState(look); });
  if (found != m_looks.end()) {
    std::rotate(found, found + 1, m_looks.end());
  } else {
    look.pixmap = QPixmap(size() * look.dpr);
    look.pixmap.setDevicePixelRatio(look.dpr);
    look.pixmap.fill(Qt::transparent);
    {
      QPainter painter(&look.pixmap);
      painter.setFont(font());
      style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
    }
    if (m_looks.size() >= kMaxLooks) {
      m_looks.erase(m_looks.begin());
    }
    m_looks.push_back(std::move(look));
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, m_looks.back().pixmap);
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

QWidget* CreateProgress(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pBar = new ProgressBar(pParent);
  RecordDlgItem(pBar, item);
  return pBar;
}

}  // namespace qtport
