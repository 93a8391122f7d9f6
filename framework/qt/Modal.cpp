#include "framework/qt/Modal.h"

#include "framework/Wnd.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace qtport {

namespace {

// After a modal run: if the owner has not become the active window again, it is made so, and a
// screen reader is told, and where the focus is. Qt asks the window manager to activate a window the
// user clicked while it was blocked in favour of the modal one; when the window manager keeps the
// keyboard on it, as KWin does, Qt is never told again, and leaves the window inactive with no focus
// although it has the keyboard. After the file dialog the same, under any window manager: the last
// word the accessibility bus had of the owner was that it was no longer active.
class Reactivation final : public QObject {
public:
  explicit Reactivation(QWidget* pOwner) : QObject(pOwner), m_pOwner(pOwner) {
    pOwner->installEventFilter(this);
    // Long enough for the window manager's answer to the activation request to have come.
    QTimer::singleShot(kWaitMs, this, [this] { TakeActivation(); });
    QTimer::singleShot(kWatchMs, this, [this] { deleteLater(); });
  }

  bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
    if (pWatched == m_pOwner && pEvent->type() == QEvent::WindowActivate && m_bTaken) {
      // After the toolkit's own reports of the change.
      QTimer::singleShot(0, this, [this] { Announce(); });
    }
    return false;
  }

private:
  static constexpr int kWaitMs = 250;
  static constexpr int kWatchMs = 2000;

  // No window of the program is active and none is modal over the owner (which may be modal itself),
  // so the owner, which the window manager last gave the keyboard, still has it.
  void TakeActivation() {
    QWidget* pModal = QApplication::activeModalWidget();
    if (m_pOwner != nullptr && m_pOwner->isVisible() && QApplication::activeWindow() == nullptr &&
        (pModal == nullptr || pModal == m_pOwner)) {
      m_bTaken = true;
      // Only Qt's own record of the active window is set: the window manager already has the
      // keyboard on the owner, so activateWindow(), the replacement Qt 6.5 names, would ask it again
      // and hear nothing back. The call stays in every Qt 6 release.
      QT_WARNING_PUSH
      QT_WARNING_DISABLE_DEPRECATED
      QApplication::setActiveWindow(m_pOwner);
      QT_WARNING_POP
    }
  }

  void Announce() {
    if (m_pOwner != nullptr && m_pOwner->isActiveWindow()) {
      QAccessible::State state;
      state.active = true;
      QAccessibleStateChangeEvent activated(m_pOwner, state);
      QAccessible::updateAccessibility(&activated);
      // Where the focus is now: what ran since the modal window ended may have moved it.
      if (QWidget* pFocus = m_pOwner->focusWidget(); pFocus != nullptr) {
        QAccessibleEvent focused(pFocus, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
      }
    }
  }

  QPointer<QWidget> m_pOwner;
  bool m_bTaken = false;
};

// While a modal window is up: when the window system makes its blocked owner the active window
// anyway (a Wayland compositor does on a click on it), the keyboard would stay with a window that
// takes no keys; the modal window asks for it back. The X11 platform does so by itself. A Wayland
// compositor may refuse the request (sway, by default, only marks the window urgent), and leave the
// owner over the modal window too: the modal window is then shown anew, as a new window, which a
// compositor puts on top and gives the keyboard, and the run goes on.
class BlockedOwnerWatch final : public QObject {
public:
  BlockedOwnerWatch(QDialog& dialog, QWidget* pOwner, bool& bShowAgain)
      : QObject(&dialog), m_dialog(dialog), m_pOwner(pOwner), m_bShowAgain(bShowAgain) {
    pOwner->installEventFilter(this);
  }
  BlockedOwnerWatch(const BlockedOwnerWatch&) = delete;
  BlockedOwnerWatch& operator=(const BlockedOwnerWatch&) = delete;
  ~BlockedOwnerWatch() override {
    if (m_pOwner != nullptr) m_pOwner->removeEventFilter(this);
  }

  bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
    if (pWatched == m_pOwner && pEvent->type() == QEvent::WindowActivate && m_dialog.isVisible()) {
      QTimer::singleShot(0, this, [this] {
        if (m_dialog.isVisible()) m_dialog.activateWindow();
      });
      if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QTimer::singleShot(kAnswerMs, this, [this] { ShowAgainIfRefused(); });
      }
    }
    return false;
  }

private:
  // Long enough for a compositor that grants the request to have given the keyboard.
  static constexpr int kAnswerMs = 250;

  void ShowAgainIfRefused() {
    if (m_pOwner != nullptr && m_pOwner->isActiveWindow() && m_dialog.isVisible() &&
        QApplication::activeModalWidget() == &m_dialog) {
      // Hiding ends the dialog's event loop; the run shows it again.
      m_bShowAgain = true;
      m_dialog.hide();
    }
  }

  QDialog& m_dialog;
  QPointer<QWidget> m_pOwner;
  bool& m_bShowAgain;
};

}  // namespace

QWidget* ModalOwnerWindow(CWnd* pParentWnd, const CWnd* pMainWnd, const CWnd* pSelf) {
  if (pParentWnd != nullptr) {
    QWidget* pParent = pParentWnd->GetSafeHwnd();
    return pParent != nullptr ? pParent->window() : nullptr;
  }
  QWidget* pOwner = nullptr;
  if (pMainWnd != nullptr && pMainWnd != pSelf) {
    pOwner = pMainWnd->GetSafeHwnd() != nullptr ? pMainWnd->GetSafeHwnd()->window() : nullptr;
  } else if (pMainWnd == nullptr) {
    pOwner = QApplication::activeWindow();
  }
  if (QWidget* pModal = QApplication::activeModalWidget(); pModal != nullptr && pModal->isVisible()) {
    pOwner = pModal;
  }
  return pOwner;
}

ModalRun::ModalRun(QDialog& dialog, QWidget* pOwner)
    : m_dialog(dialog), m_pOwner(pOwner != nullptr ? pOwner->window() : nullptr) {
  dialog.setWindowModality(Qt::ApplicationModal);
  if (m_pOwner != nullptr) {
    m_pOwnerWatch = new BlockedOwnerWatch(dialog, m_pOwner, m_bShowAgain);
  }
}

ModalRun::~ModalRun() {
  delete m_pOwnerWatch.data();
  // As the system does when a modal window ends, and without a window manager nothing else would:
  // keyboard input and a screen reader follow the active window. The toolkit gives the focus back
  // to the control the owner last had it on, as it comes active again.
  if (m_pOwner != nullptr && m_pOwner->isVisible()) {
    new Reactivation(m_pOwner);
    m_pOwner->activateWindow();
  }
}

int ModalRun::Exec() {
  int nResult = 0;
  do {
    m_bShowAgain = false;
    nResult = m_dialog.exec();
  } while (m_bShowAgain);
  return nResult;
}

}  // namespace qtport
