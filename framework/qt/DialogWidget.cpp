#include "framework/qt/DialogWidget.h"

#include "framework/Wnd.h"
#include "framework/qt/Caption.h"
#include "framework/qt/DialogAccessible.h"
#include "framework/qt/SystemMenu.h"
#include "framework/qt/Window.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

namespace qtport {

namespace {

CWnd* BoundWindow(QWidget* pWidget) {
  return CWnd::FromHandle(pWidget);
}

// The keyboard's context-menu keys: the Menu key and Shift+F10.
bool IsContextMenuKey(const QKeyEvent* pEvent) {
  const Qt::KeyboardModifiers modifiers = pEvent->modifiers() & ~Qt::KeypadModifier;
  return (pEvent->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
         (pEvent->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

// Alt+F4, which the window's own default handling turns into the system menu's Close: so it closes
// the window also where no window manager binds it (i3, sway, a bare display).
bool IsCloseKey(const QKeyEvent* pEvent) {
  return pEvent->key() == Qt::Key_F4 && (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

// The virtual key of a Qt key, 0 for one that has none here.
WPARAM VirtualKey(int nKey) {
  if ((nKey >= Qt::Key_0 && nKey <= Qt::Key_9) || (nKey >= Qt::Key_A && nKey <= Qt::Key_Z)) {
    return static_cast<WPARAM>(nKey);  // the same ASCII codes
  }
  if (nKey >= Qt::Key_F1 && nKey <= Qt::Key_F24) {
    return static_cast<WPARAM>(VK_F1 + (nKey - Qt::Key_F1));
  }
  switch (nKey) {
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    default:
      return 0;
  }
}

// The modifiers of the key press being translated, which GetKeyState answers from: the event's own,
// so that they are those of this key whatever the window system reports of the keyboard now.
Qt::KeyboardModifiers g_translatingModifiers;

}  // namespace

DialogWidget::DialogWidget(QWidget* pOwner)
    : QDialog(pOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  DialogAccessible::Install();
  setSizeGripEnabled(false);
  // Alt+Space opens the system menu whichever control has the focus, where the window manager leaves
  // the key to the program; the context-menu keys do everywhere (see eventFilter).
  auto* pShortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  QObject::connect(pShortcut, &QShortcut::activated, this, [this] { TrackSystemMenuFromKeyboard(); });
  Caption::Watch(this, [this](const QPoint& globalPos) { TrackSystemMenuAt(globalPos); });
}

void DialogWidget::TrackSystemMenuFromKeyboard() {
  TrackSystemMenuAt(mapToGlobal(Caption::ClientRect(this).topLeft()));
}

void DialogWidget::TrackSystemMenuAt(const QPoint& globalPos) {
  CallGuarded(this, [this, globalPos] {
    TrackSystemMenu(BoundWindow(this), globalPos);
    return LRESULT{0};
  });
}

void DialogWidget::DefaultPaint() {
  if (m_pPaintEvent != nullptr) {
    QDialog::paintEvent(m_pPaintEvent);
  }
}

void DialogWidget::accept() {
  SendCommand(IDOK);
}

void DialogWidget::reject() {
  SendCommand(IDCANCEL);
}

void DialogWidget::SendCommand(int nID) {
  BoundWindow(this)->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(nID), BN_CLICKED));
}

bool DialogWidget::TranslateKey(QWidget* pTarget, const QKeyEvent* pEvent) {
  const WPARAM vk = VirtualKey(pEvent->key());
  if (vk == 0) {
    return false;
  }
  MSG msg{pTarget, WM_KEYDOWN, vk, 0};
  const Qt::KeyboardModifiers previous = g_translatingModifiers;
  g_translatingModifiers = pEvent->modifiers();
  const LRESULT handled =
      CallGuarded(this, [this, &msg] { return LRESULT{BoundWindow(this)->PreTranslateMessage(&msg)}; });
  g_translatingModifiers = previous;
  return handled != FALSE;
}

void DialogWidget::keyPressEvent(QKeyEvent* pEvent) {
  if (TranslateKey(this, pEvent)) {
    return;
  }
  if (IsContextMenuKey(pEvent)) {
    TrackSystemMenuFromKeyboard();
    return;
  }
  if (IsCloseKey(pEvent)) {
    BoundWindow(this)->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  const Qt::KeyboardModifiers modifiers = pEvent->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier && pEvent->key() == Qt::Key_Escape) {
    SendCommand(IDCANCEL);
    return;
  }
  if (modifiers == Qt::NoModifier && (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter)) {
    // Enter presses the focused push button; anywhere else it is the dialog's OK.
    auto* pButton = qobject_cast<QPushButton*>(focusWidget());
    if (pButton != nullptr && pButton->window() == this && pButton->isEnabled()) {
      pButton->click();
    } else {
      SendCommand(IDOK);
    }
    return;
  }
  QWidget::keyPressEvent(pEvent);
}

void DialogWidget::closeEvent(QCloseEvent* pEvent) {
  // The close box is the system menu's Close; the dialog ends only if its handler says so.
  pEvent->ignore();
  BoundWindow(this)->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWidget::resizeEvent(QResizeEvent* pEvent) {
  QDialog::resizeEvent(pEvent);
  // A window of fixed size keeps it: a window manager may pass on another program's request for
  // another size (i3 does), and the window would grow with blank space.
  if (minimumSize() == maximumSize() && size() != minimumSize()) {
    QTimer::singleShot(0, this, [this] {
      if (minimumSize() == maximumSize() && size() != minimumSize()) resize(minimumSize());
    });
  }
}

void DialogWidget::paintEvent(QPaintEvent* pEvent) {
  QPaintEvent* pPrevious = m_pPaintEvent;
  m_pPaintEvent = pEvent;
  BoundWindow(this)->SendMessage(WM_PAINT);
  m_pPaintEvent = pPrevious;
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* pEvent) {
  // The keyboard's request follows the key press, which opened the menu already.
  if (pEvent->reason() == QContextMenuEvent::Keyboard) {
    pEvent->accept();
    return;
  }
  // Only the background: the dialog itself or a label on it, as labels take no mouse input.
  QWidget* pChild = childAt(pEvent->pos());
  if (pChild != nullptr && qobject_cast<QLabel*>(pChild) == nullptr) {
    pEvent->ignore();
    return;
  }
  TrackSystemMenuAt(pEvent->globalPos());
}

void DialogWidget::childEvent(QChildEvent* pEvent) {
  if (pEvent->added() && pEvent->child()->isWidgetType()) {
    pEvent->child()->installEventFilter(this);
  }
  QDialog::childEvent(pEvent);
}

// The context-menu keys open the system menu from every control, before the control sees them: an
// edit box would otherwise open its own menu. The window system also sends a keyboard context-menu
// request after the Menu key; the key press has answered it already. Windows of their own that are
// children (a popup menu, a message box) keep their keys.
bool DialogWidget::eventFilter(QObject* pWatched, QEvent* pEvent) {
  auto* pWidget = static_cast<QWidget*>(pWatched);
  if (pWidget->isWindow() || pWidget->parentWidget() != this) {
    return false;
  }
  if (pEvent->type() == QEvent::KeyPress && IsContextMenuKey(static_cast<QKeyEvent*>(pEvent))) {
    TrackSystemMenuFromKeyboard();
    return true;
  }
  if (pEvent->type() == QEvent::KeyPress && IsCloseKey(static_cast<QKeyEvent*>(pEvent))) {
    BoundWindow(this)->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  }
  // The window's own keys come before the control's: Ctrl+Home in the list is the window's.
  if (pEvent->type() == QEvent::KeyPress && TranslateKey(pWidget, static_cast<QKeyEvent*>(pEvent))) {
    return true;
  }
  // A window that takes dropped files takes them over any control, an edit box's own text drop too.
  if (acceptDrops() && (pEvent->type() == QEvent::DragEnter || pEvent->type() == QEvent::DragMove ||
                        pEvent->type() == QEvent::Drop)) {
    auto* pDrop = static_cast<QDropEvent*>(pEvent);
    if (pDrop->mimeData()->hasUrls()) {
      if (pEvent->type() == QEvent::Drop) {
        dropEvent(pDrop);
      } else {
        pDrop->acceptProposedAction();
      }
      return true;
    }
  }
  if (pEvent->type() == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(pEvent)->reason() == QContextMenuEvent::Keyboard) {
    pEvent->accept();
    return true;
  }
  return false;
}

void DialogWidget::dragEnterEvent(QDragEnterEvent* pEvent) {
  if (pEvent->mimeData()->hasUrls()) {
    pEvent->acceptProposedAction();
  }
}

void DialogWidget::dragMoveEvent(QDragMoveEvent* pEvent) {
  if (pEvent->mimeData()->hasUrls()) {
    pEvent->acceptProposedAction();
  }
}

void DialogWidget::dropEvent(QDropEvent* pEvent) {
  DropData drop;
  for (const QUrl& url : pEvent->mimeData()->urls()) {
    // A local file as the bytes of its path, whatever their encoding.
    drop.files.push_back(url.isLocalFile() ? QFile::encodeName(url.toLocalFile()).toStdString()
                                           : url.toString().toStdString());
  }
  pEvent->acceptProposedAction();
  if (!drop.files.empty()) {
    BoundWindow(this)->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
  }
}

}  // namespace qtport

short GetKeyState(int nVirtKey) {
  Qt::KeyboardModifier modifier = Qt::NoModifier;
  switch (nVirtKey) {
    case VK_SHIFT:
      modifier = Qt::ShiftModifier;
      break;
    case VK_CONTROL:
      modifier = Qt::ControlModifier;
      break;
    case VK_MENU:
      modifier = Qt::AltModifier;
      break;
    default:
      return 0;
  }
  return qtport::g_translatingModifiers.testFlag(modifier) ? static_cast<short>(-128) : static_cast<short>(0);
}
