#include "framework/qt/SystemMenu.h"

#include "framework/Menu.h"
#include "framework/Wnd.h"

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

  // The menu runs its own event loop; the window may be gone by the time it returns.
  QAction* pChosen = pPopup->exec(globalPos);
  const bool bChosen = pChosen != nullptr && pPopup != nullptr;
  const auto nID = bChosen ? static_cast<WPARAM>(pChosen->data().toULongLong()) : 0;
  delete pPopup.data();
  if (!bChosen || pWidget == nullptr || CWnd::FromHandle(pWidget) != pWnd) return;
  pWnd->SendMessage(WM_SYSCOMMAND, nID, 0);
}
