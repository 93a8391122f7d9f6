#include "framework/Wait.h"

#include "framework/qt/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// A call that returns within this long is waited for as any call is, with nothing else running
// meanwhile, so a file that answers is handled exactly as on a thread of its own. Short enough that a
// key pressed meanwhile is still taken well within the tenth of a second a window has to answer.
constexpr auto kQuiet = std::chrono::milliseconds(50);
// How often a wait that goes on looks whether the call has returned, or its window has ended.
constexpr int kLookMs = 5;

struct Flight {
  std::mutex mutex;
  std::condition_variable returned;
  bool bReturned = false;
};

// The keys that end a window or open its system menu, where its Close is: Escape, Alt+F4, Alt+Space,
// the Menu key and Shift+F10; and the modifiers on their own, which do nothing by themselves.
bool EndsWindow(const QKeyEvent* pEvent) {
  const Qt::KeyboardModifiers modifiers = pEvent->modifiers() & ~Qt::KeypadModifier;
  switch (pEvent->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Menu:
      return modifiers == Qt::NoModifier;
    case Qt::Key_F4:
    case Qt::Key_Space:
      return modifiers == Qt::AltModifier;
    case Qt::Key_F10:
      return modifiers == Qt::ShiftModifier;
    case Qt::Key_Alt:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
      return true;
    default:
      return false;
  }
}

// While a handler of the window waits on a call, the window repaints and can be ended, but its
// controls take no input: a click, a key or a mnemonic would start a command in the middle of the
// one that waits. Such input is dropped, as a busy window takes none. The window's own background
// and caption, which open its system menu, and other windows (that menu, a message box) take theirs.
class InputHold final : public QObject {
public:
  explicit InputHold(QWidget* pWindow) : m_pWindow(pWindow) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;
  ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }

  bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
    if (m_pWindow == nullptr || !pWatched->isWidgetType()) return false;
    const auto* pWidget = static_cast<QWidget*>(pWatched);
    if (pWidget->window() != m_pWindow) return false;
    switch (pEvent->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return !EndsWindow(static_cast<QKeyEvent*>(pEvent));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::Shortcut:
        return pWidget != m_pWindow;
      default:
        return false;
    }
  }

private:
  QPointer<QWidget> m_pWindow;
};

bool WaitAnswering(std::function<void()> work) {
  auto pFlight = std::make_shared<Flight>();
  std::thread([pFlight, work = std::move(work)] {
    work();
    {
      const std::lock_guard lock(pFlight->mutex);
      pFlight->bReturned = true;
    }
    pFlight->returned.notify_all();
  }).detach();
  {
    std::unique_lock lock(pFlight->mutex);
    if (pFlight->returned.wait_for(lock, kQuiet, [&] { return pFlight->bReturned; })) return true;
  }
  auto returned = [&] {
    const std::lock_guard lock(pFlight->mutex);
    return pFlight->bReturned;
  };

  QCoreApplication* pApp = QCoreApplication::instance();
  if (pApp == nullptr || QThread::currentThread() != pApp->thread()) {
    // No windows to keep answering.
    std::unique_lock lock(pFlight->mutex);
    pFlight->returned.wait(lock, [&] { return pFlight->bReturned; });
    return true;
  }
  // The window the call was made for; once it is gone or hidden (ended), nothing waits any more.
  // Outside every handler there is none, and the wait lasts until the call returns.
  QPointer<QWidget> pWindow = qtport::HandledWindow();
  const bool bForWindow = pWindow != nullptr && pWindow->isVisible();
  auto ended = [&] { return bForWindow && (pWindow == nullptr || !pWindow->isVisible()); };

  const InputHold hold(bForWindow ? pWindow.data() : nullptr);
  QEventLoop loop;
  QTimer look;
  look.setInterval(kLookMs);
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (returned() || ended()) loop.quit();
  });
  look.start();
  loop.exec();
  return !ended();
}

}  // namespace

namespace qtport {

void InstallWaiter() {
  AfxSetWaiter(WaitAnswering);
}

}  // namespace qtport
