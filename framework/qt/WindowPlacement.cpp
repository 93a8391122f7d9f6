#include "framework/qt/WindowPlacement.h"

#include <QtGui/qguiapplication_platform.h>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace qtport {

namespace {

// What the window manager's frame adds around the window's client area, as the window system says
// now; nothing before the window is framed. While KWin is still putting the window in its frame, the
// frame is 1 x 1 pixel, and the toolkit reads negative margins from it: no frame yet either.
QMargins FrameMargins(const QWidget* pWindow) {
  const QWindow* pHandle = pWindow->windowHandle();
  const QMargins margins = pHandle != nullptr ? pHandle->frameMargins() : QMargins();
  if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) {
    return {};
  }
  return margins;
}

// Where the window's client area is on the screen, as the X server has it; nothing elsewhere.
std::optional<QPoint> ShownClientTopLeft(const QWidget* pWindow) {
  const auto* pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (QGuiApplication::platformName() != QLatin1String("xcb") || pX11 == nullptr ||
      pX11->connection() == nullptr || pWindow->windowHandle() == nullptr) {
    return std::nullopt;
  }
  xcb_connection_t* pConnection = pX11->connection();
  const auto window = static_cast<xcb_window_t>(pWindow->winId());
  xcb_get_geometry_reply_t* pGeometry =
      xcb_get_geometry_reply(pConnection, xcb_get_geometry(pConnection, window), nullptr);
  if (pGeometry == nullptr) return std::nullopt;
  const xcb_window_t root = pGeometry->root;
  std::free(pGeometry);
  xcb_translate_coordinates_reply_t* pPlace = xcb_translate_coordinates_reply(
      pConnection, xcb_translate_coordinates(pConnection, window, root, 0, 0), nullptr);
  if (pPlace == nullptr) return std::nullopt;
  const QPoint topLeft(pPlace->dst_x, pPlace->dst_y);
  std::free(pPlace);
  return topLeft;
}

bool IsResizable(const QWidget* pWindow) {
  return pWindow->minimumSize() != pWindow->maximumSize();
}

void Place(QWidget* pWindow, QWidget* pOwner, QMargins margins) {
  QWidget* pOwnerWindow = pOwner != nullptr ? pOwner->window() : nullptr;
  const bool bOnOwner = pOwnerWindow != nullptr && pOwnerWindow->isVisible();
  QScreen* pScreen = bOnOwner ? pOwnerWindow->screen() : pWindow->screen();
  if (pScreen == nullptr) pScreen = QGuiApplication::primaryScreen();
  if (pScreen == nullptr) return;
  const QRect available = pScreen->availableGeometry();

  QSize size = pWindow->size();
  if (IsResizable(pWindow)) {
    const QSize room = available.size().shrunkBy(margins).expandedTo(pWindow->minimumSize());
    size = size.boundedTo(room);
  }

  QRect owner;
  if (bOnOwner) {
    owner = pOwnerWindow->geometry().marginsAdded(FrameMargins(pOwnerWindow));
  }
  const QSize frame = size.grownBy(margins);
  const QPoint centre = bOnOwner ? owner.center() : available.center();
  QPoint topLeft = centre - QPoint((frame.width() - 1) / 2, (frame.height() - 1) / 2);
  topLeft.setX(std::max(std::min(topLeft.x(), available.right() + 1 - frame.width()), available.left()));
  topLeft.setY(std::max(std::min(topLeft.y(), available.bottom() + 1 - frame.height()), available.top()));
  // The client area's own geometry: the window manager keeps it where it is asked to be and puts
  // its frame around it.
  pWindow->setGeometry(QRect(topLeft + QPoint(margins.left(), margins.top()), size));
}

// Places its window as it shows, with its final size, and again once the window manager has framed
// it, if the frame is not the one it was placed with; then it has done its work.
class PlacementWatch final : public QObject {
public:
  PlacementWatch(QWidget* pWindow, QWidget* pOwner) : QObject(pWindow), m_pWindow(pWindow), m_pOwner(pOwner) {
    pWindow->installEventFilter(this);
  }

  void SetOwner(QWidget* pOwner) { m_pOwner = pOwner; }

  void PlaceNow() {
    QMargins margins = FrameMargins(m_pWindow);
    // Not framed yet: the owner's frame, from the same window manager, is the best guess.
    if (margins.isNull() && m_pOwner != nullptr && m_pOwner->window()->isVisible()) {
      margins = FrameMargins(m_pOwner->window());
    }
    m_placedWith = margins;
    m_bPlacing = true;
    Place(m_pWindow, m_pOwner, margins);
    m_bPlacing = false;
    m_placed = m_pWindow->geometry();
    if (std::find(m_asked.begin(), m_asked.end(), m_placed.topLeft()) == m_asked.end()) {
      m_asked.push_back(m_placed.topLeft());
    }
  }

  bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
    switch (pEvent->type()) {
      case QEvent::Show:
        // Sent before the window reaches the screen, and before a dialog would centre itself.
        if (pWatched == m_pWindow) {
          m_bFramed = false;
          m_bDone = false;
          m_asked.clear();
          PlaceNow();
          if (QWindow* pHandle = m_pWindow->windowHandle(); pHandle != nullptr && pHandle != m_pHandle) {
            m_pHandle = pHandle;
            pHandle->installEventFilter(this);
          }
        }
        break;
      case QEvent::Expose:  // the window manager frames a window before it maps it
      case QEvent::Move:
      case QEvent::Resize:
        // Not while it places the window itself: that moves the window and sends these events.
        if (m_pWindow->isVisible() && !m_bDone && !m_bPlacing) {
          if (m_bFramed) {
            FollowFrame();
          } else {
            Frame(pWatched, pEvent->type());
          }
        }
        break;
      default:
        break;
    }
    return false;
  }

private:
  // Until the window manager has framed the window.
  void Frame(const QObject* pWatched, QEvent::Type type) {
    // A message box takes its size only as it shows.
    if (type == QEvent::Resize && pWatched == m_pWindow && m_pWindow->size() != m_placed.size()) {
      PlaceNow();
    }
    const QMargins margins = FrameMargins(m_pWindow);
    if (margins.isNull()) return;
    m_bFramed = true;
    if (margins != m_placedWith) {
      PlaceNow();
    } else if (const std::optional<QPoint> shown = ShownClientTopLeft(m_pWindow);
               shown.has_value() && (*shown != m_placed.topLeft() || m_pWindow->geometry() != m_placed)) {
      // The window manager put the window elsewhere than asked and did not say so: i3 puts a new
      // window's frame, not the window, where the window was to go, and has it elsewhere for a
      // moment as it frames it. The toolkit learns where it is, and asks again for where it was to
      // go.
      m_bPlacing = true;
      m_asked.push_back(*shown);
      m_pWindow->setGeometry(QRect(*shown, m_placed.size()));
      m_pWindow->setGeometry(m_placed);
      m_bPlacing = false;
    }
  }

  // Framed: the first frame read may be one the window manager is still building (i3 has the
  // window at its frame's corner for a moment), and a fixed-size window may take a new size of its
  // own. Placed anew while it stands where it was put; once anyone else moves or resizes it, it is
  // theirs.
  void FollowFrame() {
    const QRect now = m_pWindow->geometry();
    // Where it was asked to be before: the window manager answers the requests in turn, and may
    // leave the window at an older one for a moment. Each is answered once, so that a window
    // manager that keeps the window there ends the watch rather than a round of requests.
    bool bOurs = now.topLeft() == m_placed.topLeft();
    if (!bOurs) {
      const auto older = std::find(m_asked.begin(), m_asked.end(), now.topLeft());
      bOurs = older != m_asked.end();
      if (bOurs) m_asked.erase(older);
    }
    if (!bOurs || (now.size() != m_placed.size() && IsResizable(m_pWindow))) {
      Stop();
      return;
    }
    const QMargins margins = FrameMargins(m_pWindow);
    if (now != m_placed || (!margins.isNull() && margins != m_placedWith)) {
      PlaceNow();
    }
  }

  void Stop() {
    m_bDone = true;
    deleteLater();
  }

  QWidget* m_pWindow;
  QPointer<QWidget> m_pOwner;
  QPointer<QWindow> m_pHandle;
  QMargins m_placedWith;
  QRect m_placed;
  std::vector<QPoint> m_asked;  // since it showed
  bool m_bFramed = false;
  bool m_bDone = false;
  bool m_bPlacing = false;
};

}  // namespace

void PlaceWindow(QWidget* pWindow, QWidget* pOwner) {
  if (pWindow == nullptr) return;
  PlacementWatch* pWatch = nullptr;
  for (QObject* pChild : pWindow->children()) {
    if ((pWatch = dynamic_cast<PlacementWatch*>(pChild)) != nullptr) {
      break;
    }
  }
  if (pWatch == nullptr) {
    pWatch = new PlacementWatch(pWindow, pOwner);
  } else {
    pWatch->SetOwner(pOwner);
  }
  pWatch->PlaceNow();
}

}  // namespace qtport
