#include "framework/qt/Modal.h"

#include "framework/Wnd.h"

#include <QApplication>

namespace qtport {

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
    : m_dialog(dialog),
      m_pOwner(pOwner != nullptr ? pOwner->window() : nullptr),
      m_pFocus(pOwner != nullptr ? pOwner->window()->focusWidget() : nullptr) {
  dialog.setWindowModality(Qt::ApplicationModal);
}

ModalRun::~ModalRun() {
  // As the system does when a modal window ends, and without a window manager nothing else would:
  // keyboard input and a screen reader follow the active window.
  if (m_pOwner != nullptr && m_pOwner->isVisible()) {
    m_pOwner->activateWindow();
  }
  if (m_pFocus != nullptr) {
    m_pFocus->setFocus(Qt::ActiveWindowFocusReason);
  }
}

int ModalRun::Exec() {
  return m_dialog.exec();
}

}  // namespace qtport
