#include "framework/qt/SystemMenu.h"

#include "framework/Menu.h"
#include "framework/Wnd.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QPointer>

void qtport::TrackSystemMenu(CWnd* pWnd, const QPoint& globalPos) {
  if (pWnd == nullptr) return;
  CMenu* pMenu = pWnd->GetSystemMenu(FALSE);
  if (pMenu == nullptr) return;

  QPointer<QWidget> pWidget = pWnd->m_hWnd;
  QPointer<QMenu> pPopup = new QMenu(pWidget);
  pPopup->setObjectName(QStringLiteral("systemMenu"));
  for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
    const CMenu::Item& item = pMenu->GetItem(i);
    if ((item.nFlags & MF_SEPARATOR) != 0) {
      pPopup->addSeparator();
    } else {
      QAction* pAction = pPopup->addAction(QString::fromUtf8(item.strText.GetString()));
      pAction->setData(QVariant::fromValue<qulonglong>(item.nID));
    }
  }

  // A screen reader hears of a popup menu when one of its entries takes the focus, and none does until
  // a key moves to one. So once the menu shows, the reader is told of its first entry, which stays
  // unhighlighted: the keys act as they did.
  QMetaObject::invokeMethod(
      pPopup,
      [pPopup] {
        if (QAccessible::isActive() && pPopup != nullptr && pPopup->isVisible() &&
            !pPopup->actions().isEmpty()) {
          QAccessibleEvent focus(pPopup.data(), QAccessible::Focus);
          focus.setChild(0);
          QAccessible::updateAccessibility(&focus);
        }
      },
      Qt::QueuedConnection);

  // The menu runs its own event loop; the window may be gone by the time it returns.
  QAction* pChosen = pPopup->exec(globalPos);
  const bool bChosen = pChosen != nullptr && pPopup != nullptr;
  const auto nID = bChosen ? static_cast<WPARAM>(pChosen->data().toULongLong()) : 0;
  delete pPopup.data();
  if (!bChosen || pWidget == nullptr || CWnd::FromHandle(pWidget) != pWnd) return;
  pWnd->SendMessage(WM_SYSCOMMAND, nID, 0);
}
