#include "framework/qt/SystemMenu.h"

#include "framework/Menu.h"
#include "framework/Wnd.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QPointer>

std::unique_ptr<CMenu> qtport::NewSystemMenu() {
  auto pMenu = std::make_unique<CMenu>();
  pMenu->AppendMenu(MF_STRING, SC_CLOSE, "閉じる(&C)");
  return pMenu;
}

UINT_PTR qtport::TrackPopupMenu(const CMenu& menu, QWidget* pOwner, const QPoint& globalPos) {
  QPointer<QWidget> pWidget = pOwner;
  QPointer<QMenu> pPopup = new QMenu(pOwner);
  pPopup->setObjectName(QStringLiteral("systemMenu"));
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const CMenu::Item& item = menu.GetItem(i);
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
  const auto nID = bChosen ? static_cast<UINT_PTR>(pChosen->data().toULongLong()) : 0;
  delete pPopup.data();
  return pWidget != nullptr ? nID : 0;
}

void qtport::TrackSystemMenu(CWnd* pWnd, const QPoint& globalPos) {
  if (pWnd == nullptr) return;
  const CMenu* pMenu = pWnd->GetSystemMenu(FALSE);
  if (pMenu == nullptr) return;
  QPointer<QWidget> pWidget = pWnd->m_hWnd;
  const UINT_PTR nID = TrackPopupMenu(*pMenu, pWidget, globalPos);
  if (nID == 0 || pWidget == nullptr || CWnd::FromHandle(pWidget) != pWnd) return;
  pWnd->SendMessage(WM_SYSCOMMAND, nID, 0);
}
