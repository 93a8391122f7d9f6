#include "framework/qt/Caption.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWindow>

#include <utility>

namespace qtport {

namespace {

// Whether the toolkit frames the window itself now. On Wayland a window's frame margins are the
// toolkit's own title bar and borders, which it draws where the compositor does not say it draws
// them: under mutter, which offers no decorations, as the window shows; under sway told to leave
// them to the client, only once sway has said so, after the window first shows. Elsewhere the frame
// is the window manager's or the compositor's.
bool ToolkitFrames(const QWidget* pWindow) {
  const QWindow* pHandle = pWindow->windowHandle();
  return pHandle != nullptr && pWindow->isVisible() &&
         QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
         !pWindow->windowFlags().testFlag(Qt::FramelessWindowHint) &&
         pWindow->minimumSize() == pWindow->maximumSize() && !pHandle->frameMargins().isNull();
}

// Gives its window the caption as soon as the toolkit frames the window: as the window shows, before
// anything is drawn, or on the first event of its surface after the compositor left the frame to it.
class CaptionWatch final : public QObject {
public:
  CaptionWatch(QWidget* pWindow, Caption::TrackMenu trackMenu)
      : QObject(pWindow), m_pWindow(pWindow), m_trackMenu(std::move(trackMenu)) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
      pWindow->installEventFilter(this);
    }
  }

  [[nodiscard]] const Caption::TrackMenu& Menu() const { return m_trackMenu; }

  bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
    if (pWatched == m_pWindow && pEvent->type() == QEvent::ShowToParent) {
      // The platform window is shown now, and framed if the toolkit frames it; nothing is drawn yet.
      if (QWindow* pHandle = m_pWindow->windowHandle(); pHandle != m_pHandle) {
        m_pHandle = pHandle;
        if (pHandle != nullptr) pHandle->installEventFilter(this);
      }
      if (ToolkitFrames(m_pWindow)) Caption::Attach(m_pWindow);
      return false;
    }
    if (pWatched == m_pHandle && m_pHandle != nullptr) {
      switch (pEvent->type()) {
        case QEvent::Expose:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::FocusIn:
          // The compositor's answer is being applied: attach once it has been.
          if (ToolkitFrames(m_pWindow)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                  if (ToolkitFrames(m_pWindow)) Caption::Attach(m_pWindow);
                },
                Qt::QueuedConnection);
          }
          break;
        default:
          break;
      }
    }
    return false;
  }

private:
  QWidget* m_pWindow;
  QPointer<QWindow> m_pHandle;
  Caption::TrackMenu m_trackMenu;
};

// A button of the caption: the caption draws it, as part of its title bar; the button takes the
// clicks, and a screen reader finds it as a push button.
class CaptionButton final : public QAbstractButton {
public:
  CaptionButton(const QString& strName, QWidget* pCaption) : QAbstractButton(pCaption) {
    setAccessibleName(strName);
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void paintEvent(QPaintEvent* /*pEvent*/) override {}
  bool event(QEvent* pEvent) override {
    if (pEvent->type() == QEvent::Enter || pEvent->type() == QEvent::Leave) parentWidget()->update();
    return QAbstractButton::event(pEvent);
  }
};

// A screen reader reads the caption as the window's title bar, named by the title.
class CaptionAccessible final : public QAccessibleWidget {
public:
  explicit CaptionAccessible(QWidget* pCaption) : QAccessibleWidget(pCaption, QAccessible::TitleBar) {}

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? widget()->window()->windowTitle() : QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* CreateCaptionAccessible(const QString& strClass, QObject* pObject) {
  if (strClass != QLatin1String(Caption::staticMetaObject.className())) return nullptr;
  return new CaptionAccessible(static_cast<QWidget*>(pObject));
}

}  // namespace

void Caption::Watch(QWidget* pWindow, TrackMenu trackMenu) {
  new CaptionWatch(pWindow, std::move(trackMenu));
}

Caption* Caption::Attach(QWidget* pWindow) {
  if (Caption* pCaption = Of(pWindow)) return pCaption;
  // CaptionWatch has no meta-object of its own, which findChild<> would need to tell it apart.
  const CaptionWatch* pWatch = nullptr;
  for (const QObject* pChild : pWindow->children()) {
    if ((pWatch = dynamic_cast<const CaptionWatch*>(pChild)) != nullptr) break;
  }
  const QSize client = pWindow->size();
  auto* pCaption = new Caption(pWindow, pWatch != nullptr ? pWatch->Menu() : TrackMenu());
  const int nHeight = pCaption->height();

  // The toolkit's own frame goes; a compositor that could draw one knows it is the window's now.
  const Qt::WindowFlags flags = pWindow->windowFlags() | Qt::FramelessWindowHint;
  pWindow->overrideWindowFlags(flags);
  if (QWindow* pHandle = pWindow->windowHandle()) pHandle->setFlags(flags);

  // The client area's contents keep their places in it, below the caption.
  QLayout* pLayout = pWindow->layout();
  if (pLayout != nullptr) {
    pWindow->setContentsMargins(pWindow->contentsMargins() + QMargins(0, nHeight, 0, 0));
  } else {
    for (QWidget* pChild : pWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (pChild != pCaption && !pChild->isWindow()) pChild->move(pChild->pos() + QPoint(0, nHeight));
    }
  }
  pCaption->setGeometry(0, 0, client.width(), nHeight);
  // First among the window's children, as a screen reader walks them.
  pCaption->lower();
  pCaption->show();
  pWindow->setFixedSize(client.width(), client.height() + nHeight);
  if (pLayout != nullptr) {
    // A window whose layout sets its size (a message box) takes it now, the caption included.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(pWindow, &request);
  }
  return pCaption;
}

Caption* Caption::Of(const QWidget* pWindow) {
  return pWindow != nullptr ? pWindow->findChild<Caption*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QRect Caption::ClientRect(const QWidget* pWidget) {
  const Caption* pCaption = pWidget->isWindow() ? Of(pWidget) : nullptr;
  return pCaption != nullptr ? pWidget->rect().adjusted(0, pCaption->height(), 0, 0) : pWidget->rect();
}

Caption::Caption(QWidget* pWindow, TrackMenu trackMenu)
    : QWidget(pWindow),
      m_trackMenu(std::move(trackMenu)),
      m_pMenuButton(new CaptionButton(QStringLiteral("System menu"), this)),
      m_pCloseButton(new CaptionButton(QStringLiteral("Close"), this)) {
  static const bool bInstalled = [] {
    QAccessible::installFactory(&CreateCaptionAccessible);
    return true;
  }();
  (void)bInstalled;
  // The desktop's font, not the dialog's, as the system's captions are drawn in.
  QFont font = QApplication::font();
  font.setBold(true);
  setFont(font);
  setFocusPolicy(Qt::NoFocus);
  const QStyleOptionTitleBar option = Option();
  resize(pWindow->width(), style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this));
  pWindow->installEventFilter(this);

  // The menu opens as the icon is pressed, once the press has been handled; a screen reader's press
  // returns before the menu runs.
  connect(m_pMenuButton, &QAbstractButton::pressed, this, [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          QPointer<Caption> pSelf(this);
          OpenMenu(mapToGlobal(QPoint(0, height())));
          if (pSelf != nullptr) m_pMenuButton->setDown(false);
        },
        Qt::QueuedConnection);
  });
  // The close box is the system menu's Close: the window's close request.
  connect(m_pCloseButton, &QAbstractButton::clicked, this, [this] { window()->close(); });
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, qOverload<>(&QWidget::update));
  for (QAbstractButton* pButton : {m_pMenuButton, m_pCloseButton}) {
    connect(pButton, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(pButton, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
  }
}

QStyleOptionTitleBar Caption::Option() const {
  QStyleOptionTitleBar option;
  option.initFrom(this);
  const QWidget* pWindow = window();
  // The window with the keyboard, as the window system's captions show it: a window under its
  // modal dialog shares the dialog's activation within the toolkit, not on the screen.
  const bool bActive =
      pWindow->windowHandle() != nullptr && QGuiApplication::focusWindow() == pWindow->windowHandle();
  option.rect = rect();
  option.icon = pWindow->windowIcon();
  option.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
  option.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarSysMenu | QStyle::SC_TitleBarCloseButton;
  option.titleBarState = bActive ? static_cast<int>(QStyle::State_Active) : 0;
  option.state.setFlag(QStyle::State_Active, bActive);
  option.palette.setCurrentColorGroup(bActive ? QPalette::Active : QPalette::Inactive);
  if (m_pCloseButton->isDown() || m_pCloseButton->underMouse()) {
    option.activeSubControls = QStyle::SC_TitleBarCloseButton;
    option.state |= m_pCloseButton->isDown() ? QStyle::State_Sunken : QStyle::State_MouseOver;
  }
  const QRect label = style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, this);
  option.text = option.fontMetrics.elidedText(pWindow->windowTitle(), Qt::ElideRight, label.width());
  return option;
}

void Caption::paintEvent(QPaintEvent* /*pEvent*/) {
  QPainter painter(this);
  const QStyleOptionTitleBar option = Option();
  style()->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, this);
}

void Caption::resizeEvent(QResizeEvent* pEvent) {
  QWidget::resizeEvent(pEvent);
  const QStyleOptionTitleBar option = Option();
  m_pMenuButton->setGeometry(
      style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarSysMenu, this));
  m_pCloseButton->setGeometry(
      style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, this));
}

void Caption::mousePressEvent(QMouseEvent* pEvent) {
  pEvent->accept();
  if (pEvent->button() == Qt::RightButton) {
    // The system menu opens on the press itself: Qt 6.11 asks for a context menu only after a
    // press that nobody took, and a press on the title is the caption's.
    OpenMenu(pEvent->globalPosition().toPoint());
    return;
  }
  if (pEvent->button() != Qt::LeftButton) return;
  // Pressed on the title: the window system moves the window with the pointer from here, as by its
  // own title bars, the pressed point staying under the pointer.
  if (QWindow* pHandle = window()->windowHandle()) pHandle->startSystemMove();
}

void Caption::contextMenuEvent(QContextMenuEvent* pEvent) {
  pEvent->accept();
  // Earlier releases ask after every right press too, which has opened the menu already.
  if (pEvent->reason() != QContextMenuEvent::Mouse) OpenMenu(pEvent->globalPos());
}

bool Caption::eventFilter(QObject* pWatched, QEvent* pEvent) {
  if (pWatched == window()) {
    switch (pEvent->type()) {
      case QEvent::WindowTitleChange:
      case QEvent::WindowIconChange:
        update();
        break;
      case QEvent::Resize:
        resize(window()->width(), height());
        break;
      default:
        break;
    }
  }
  return false;
}

void Caption::OpenMenu(const QPoint& globalPos) {
  if (m_trackMenu) m_trackMenu(globalPos);
}

}  // namespace qtport
