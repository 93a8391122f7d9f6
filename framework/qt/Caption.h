#pragma once

// Private to the layer: the title bar a window of fixed size draws itself. Included only by the
// layer's .cpp files and by tests.

#include <QPoint>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QStyleOptionTitleBar;

namespace qtport {

// The caption of a window of fixed size, drawn by the window itself where the toolkit would draw its
// own title bar: on a Wayland compositor that leaves the frame to its clients (mutter always; sway
// when told to), whose toolkit title bar offers minimize and maximize whatever the window asks. It
// shows the window's icon, which opens the system menu, the title, on which a right click opens the
// menu too and a drag moves the window, and the close box, which closes the window as the menu's
// Close does; it looks active while its window has the keyboard. It stands above the client area,
// which keeps its size, its contents and their places: the window grows by the caption.
class Caption final : public QWidget {
  Q_OBJECT

public:
  // Opens the window's system menu at a point on the screen.
  using TrackMenu = std::function<void(const QPoint& globalPos)>;

  // From now on, pWindow (a window of fixed size) has its caption wherever the toolkit would frame it
  // itself: as it shows, and when the compositor leaves the frame to it later.
  static void Watch(QWidget* pWindow, TrackMenu trackMenu);
  // Gives pWindow its caption now, whatever the window system does, and returns it; the menu is the
  // one Watch was given.
  static Caption* Attach(QWidget* pWindow);
  // The window's caption, if it has one.
  [[nodiscard]] static Caption* Of(const QWidget* pWindow);
  // The client area of pWidget in its own coordinates: below the caption of a window that has one.
  [[nodiscard]] static QRect ClientRect(const QWidget* pWidget);

  [[nodiscard]] QAbstractButton* SystemMenuButton() const { return m_pMenuButton; }
  [[nodiscard]] QAbstractButton* CloseButton() const { return m_pCloseButton; }

protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void resizeEvent(QResizeEvent* pEvent) override;
  void mousePressEvent(QMouseEvent* pEvent) override;
  void contextMenuEvent(QContextMenuEvent* pEvent) override;
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
  Caption(QWidget* pWindow, TrackMenu trackMenu);

  [[nodiscard]] QStyleOptionTitleBar Option() const;
  void OpenMenu(const QPoint& globalPos);

  TrackMenu m_trackMenu;
  QAbstractButton* m_pMenuButton;
  QAbstractButton* m_pCloseButton;
};

}  // namespace qtport
