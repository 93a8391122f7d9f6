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
  WatchWindow();
}

int ProgressBar::MovePos(int nPos) {
  const int nPrevious = m_nPos;
  m_nPos = std::clamp(nPos, minimum(), maximum());
  if (m_nPos == nPrevious) {
    return nPrevious;
  }
  if (!m_sinceBehind.isValid()) {
    // The toolkit's bar takes the position at once (a screen reader reads it), and is drawn with the
    // window's next frame, together with whatever else the handler changes: a load that ends within
    // the frame costs the window one frame, with the bar where the load left it.
    m_sinceBehind.start();
    ShowPos();
    update();
  } else if (m_sinceBehind.nsecsElapsed() >= m_nsFrame) {
    // A handler that keeps the window from drawing for a frame: the bar shows it moving, once a frame.
    repaint();
  }
  return nPrevious;
}

void ProgressBar::ShowPos() {
  if (value() == m_nPos) {
    return;
  }
  // The toolkit's bar repaints at once when its length changes visibly; with updates held it only
  // takes the value (which a screen reader reads), and is drawn in the frame about to be drawn.
  setUpdatesEnabled(false);
  setValue(m_nPos);
  setUpdatesEnabled(true);
}

void ProgressBar::WatchWindow() {
  QWidget* pWindow = window();
  if (pWindow == m_pWindow) {
    return;
  }
  if (m_pWindow != nullptr) {
    m_pWindow->removeEventFilter(this);
  }
  m_pWindow = pWindow;
  if (pWindow != this) {
    pWindow->installEventFilter(this);
  }
}

bool ProgressBar::eventFilter(QObject* pWatched, QEvent* pEvent) {
  // The window is about to draw what changed: the bar takes its latest position first.
  if (pEvent->type() == QEvent::UpdateRequest && pWatched == m_pWindow) {
    ShowPos();
  }
  return QProgressBar::eventFilter(pWatched, pEvent);
}

QString ProgressBar::text() const {
  // The toolkit makes its text afresh through the whole of its format each time the value changes,
  // even when the text is not shown, at a cost of more than the rest of a page's hundred positions;
  // the plain percentage is the same text made directly.
  const int nMin = minimum();
  const int nMax = maximum();
  if (format() != QLatin1String("%p%") || nMax <= nMin || value() < nMin) {
    return QProgressBar::text();
  }
  const auto nPercent = static_cast<int>((qint64{value()} - nMin) * 100.0 / (qint64{nMax} - nMin));
  return locale().toString(nPercent) + QLatin1Char('%');
}

bool ProgressBar::Look::SameState(const Look& other) const {
  return nValue == other.nValue && text == other.text && size == other.size && dpr == other.dpr &&
         state == other.state && nPalette == other.nPalette && direction == other.direction &&
         bInverted == other.bInverted && bBottomToTop == other.bBottomToTop;
}

void ProgressBar::changeEvent(QEvent* event) {
  QProgressBar::changeEvent(event);
  if (event->type() == QEvent::ParentChange) {
    WatchWindow();
  }
  // What the looks do not record themselves.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    m_looks.clear();
  }
}

void ProgressBar::paintEvent(QPaintEvent* event) {
  // Drawn by itself or within the window's frame (a bar that is its own window has no other).
  ShowPos();
  m_sinceBehind.invalidate();
  // The screen, and so its frame rate, can change only between draws.
  m_nsFrame = FrameNanoseconds();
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
