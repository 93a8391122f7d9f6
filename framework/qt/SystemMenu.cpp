#include "framework/Menu.h"
#include "framework/Wnd.h"
#include "framework/qt/Window.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <memory>

namespace {

// The window manager's own menu cannot take the program's entries, so each window that asks for a
// system menu gets one of ours, kept on its widget and dropped with it.
class SystemMenuHolder final : public QObject {
public:
  explicit SystemMenuHolder(QWidget* pWidget) : QObject(pWidget) {
    setObjectName(QStringLiteral("afxSystemMenu"));
    m_menu.AppendMenu(MF_STRING, SC_CLOSE, "閉じる(&C)");
  }

  CMenu m_menu;
};

SystemMenuHolder* FindHolder(const QWidget* pWidget) {
  if (pWidget == nullptr) return nullptr;
  return dynamic_cast<SystemMenuHolder*>(
      pWidget->findChild<QObject*>(QStringLiteral("afxSystemMenu"), Qt::FindDirectChildrenOnly));
}

}  // namespace

CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
  ASSERT(bRevert == FALSE);
  SystemMenuHolder* pHolder = FindHolder(m_hWnd);
  if (pHolder == nullptr) {
    if (m_hWnd == nullptr) return nullptr;
    pHolder = new SystemMenuHolder(m_hWnd);
  }
  return &pHolder->m_menu;
}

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
