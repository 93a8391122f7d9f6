#include "framework/Wnd.h"

#include "framework/Menu.h"
#include "framework/WinApp.h"
#include "framework/qt/Icon.h"
#include "framework/qt/PaintContext.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

struct Binding {
  CWnd* pWnd;
  std::unique_ptr<CWnd> pTemporary;  // set for wrappers made by FromHandle
  QMetaObject::Connection destroyed;
};

// Every widget that has a window object. Heap-allocated and never freed, so windows that outlive
// static destruction can still detach.
std::unordered_map<const QWidget*, Binding>& Bindings() {
  static auto* pMap = new std::unordered_map<const QWidget*, Binding>;
  return *pMap;
}

// The widget went away under its window object: the object forgets it, a temporary one goes too.
void OnWidgetDestroyed(const QWidget* pWidget) {
  auto it = Bindings().find(pWidget);
  if (it == Bindings().end()) {
    return;
  }
  std::unique_ptr<CWnd> pTemporary = std::move(it->second.pTemporary);
  it->second.pWnd->m_hWnd = nullptr;
  Bindings().erase(it);
}

void Bind(CWnd* pWnd, HWND hWnd, std::unique_ptr<CWnd> pTemporary) {
  pWnd->m_hWnd = hWnd;
  const QWidget* pKey = hWnd;
  auto connection = QObject::connect(hWnd, &QObject::destroyed, [pKey] { OnWidgetDestroyed(pKey); });
  Bindings()[pKey] = Binding{pWnd, std::move(pTemporary), connection};
}

void Unbind(const QWidget* pWidget) {
  auto it = Bindings().find(pWidget);
  if (it == Bindings().end()) {
    return;
  }
  QObject::disconnect(it->second.destroyed);
  it->second.pWnd->m_hWnd = nullptr;
  Bindings().erase(it);
}

QString TimerName(UINT_PTR nIDEvent) {
  return QStringLiteral("afx-timer-%1").arg(nIDEvent);
}

// Qt's application modality: the topmost modal window blocks every window that is neither it nor
// one of its own.
bool IsBlockedByModal(const QWidget* pWindow) {
  const QWidget* pModal = QApplication::activeModalWidget();
  if (pModal == nullptr) {
    return false;
  }
  for (const QWidget* p = pWindow; p != nullptr; p = p->parentWidget()) {
    if (p == pModal) {
      return false;
    }
  }
  return true;
}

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

const char* IconProperty(BOOL bBigIcon) {
  return bBigIcon ? "afxIconBig" : "afxIconSmall";
}

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
  if (m_hWnd != nullptr) {
    Unbind(m_hWnd);
  }
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) {
    return nullptr;
  }
  auto it = Bindings().find(hWnd);
  if (it != Bindings().end()) {
    return it->second.pWnd;
  }
  auto pTemporary = std::make_unique<CWnd>();
  CWnd* pWnd = pTemporary.get();
  Bind(pWnd, hWnd, std::move(pTemporary));
  return pWnd;
}

void CWnd::Attach(HWND hWnd) {
  ASSERT(m_hWnd == nullptr);
  ASSERT(hWnd != nullptr);
  auto it = Bindings().find(hWnd);
  if (it != Bindings().end()) {
    // Only a temporary wrapper may be replaced by a permanent object.
    ASSERT(it->second.pTemporary != nullptr);
    Unbind(hWnd);
  }
  Bind(this, hWnd, nullptr);
}

HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (hWnd != nullptr) {
    Unbind(hWnd);
  }
  return hWnd;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  CWnd* pChild = pParent == nullptr ? nullptr : pParent->GetDlgItem(static_cast<int>(nID));
  if (pChild == nullptr) {
    return FALSE;
  }
  Attach(pChild->m_hWnd);
  return TRUE;
}

CWnd* CWnd::GetDlgItem(int nID) const {
  if (m_hWnd == nullptr) {
    return nullptr;
  }
  for (QWidget* pChild : m_hWnd->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!pChild->isWindow() && qtport::ControlId(pChild) == nID) {
      return FromHandle(pChild);
    }
  }
  return nullptr;
}

int CWnd::GetDlgCtrlID() const {
  return qtport::ControlId(m_hWnd);
}

CWnd* CWnd::GetParent() const {
  return m_hWnd == nullptr ? nullptr : FromHandle(m_hWnd->parentWidget());
}

void CWnd::SetWindowText(LPCTSTR lpszString) {
  if (m_hWnd == nullptr) {
    return;
  }
  const QString text =
      qtport::ToQString(CString(lpszString == nullptr ? "" : lpszString), qtport::CodePage(m_hWnd));
  if (auto* pLabel = qobject_cast<QLabel*>(m_hWnd)) {
    pLabel->setText(text);
  } else if (auto* pButton = qobject_cast<QAbstractButton*>(m_hWnd)) {
    pButton->setText(text);
    pButton->setAccessibleName(QString(text).remove(QLatin1Char('&')));
  } else if (auto* pEdit = qobject_cast<QLineEdit*>(m_hWnd)) {
    pEdit->setText(text);
  } else {
    m_hWnd->setWindowTitle(text);
  }
}

CString CWnd::GetWindowText() const {
  if (m_hWnd == nullptr) {
    return {};
  }
  if (auto* pLabel = qobject_cast<QLabel*>(m_hWnd)) {
    return qtport::FromQString(pLabel->text());
  }
  if (auto* pButton = qobject_cast<QAbstractButton*>(m_hWnd)) {
    return qtport::FromQString(pButton->text());
  }
  if (auto* pEdit = qobject_cast<QLineEdit*>(m_hWnd)) {
    return qtport::FromQString(pEdit->text());
  }
  return qtport::FromQString(m_hWnd->windowTitle());
}

void CWnd::SetFocus() {
  if (m_hWnd != nullptr) {
    m_hWnd->setFocus(Qt::OtherFocusReason);
  }
}

CWnd* CWnd::GetFocus() {
  return FromHandle(QApplication::focusWidget());
}

BOOL CWnd::IsIconic() const {
  return m_hWnd != nullptr && m_hWnd->window()->isMinimized() ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
  return m_hWnd != nullptr && m_hWnd->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
  if (m_hWnd == nullptr || !m_hWnd->isEnabled()) {
    return FALSE;
  }
  // The owner of a modal run takes no input meanwhile. The toolkit blocks it without disabling it,
  // so it is drawn as before, but to the program it is disabled, as the platform's owner was.
  return m_hWnd->isWindow() && IsBlockedByModal(m_hWnd) ? FALSE : TRUE;
}

void CWnd::GetClientRect(LPRECT lpRect) const {
  *lpRect = m_hWnd == nullptr ? RECT{0, 0, 0, 0} : RECT{0, 0, m_hWnd->width(), m_hWnd->height()};
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return qtport::CallGuarded(m_hWnd,
                             [this, message, wParam, lParam] { return WindowProc(message, wParam, lParam); });
}

// The desktop shows one icon for a window, at whatever size it needs; the big and the small icon
// both become it, and each is remembered so the previous one can be returned.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  if (m_hWnd == nullptr) {
    return nullptr;
  }
  const char* pszProperty = IconProperty(bBigIcon);
  const auto hOld = reinterpret_cast<HICON>(m_hWnd->property(pszProperty).value<quintptr>());
  m_hWnd->setProperty(pszProperty, QVariant::fromValue(reinterpret_cast<quintptr>(hIcon)));
  m_hWnd->setWindowIcon(hIcon != nullptr ? QIcon(hIcon->pixmap) : QIcon());
  return hOld;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
  ASSERT(lpfnTimer == nullptr);
  if (m_hWnd == nullptr) {
    return 0;
  }
  auto* pTimer = m_hWnd->findChild<QTimer*>(TimerName(nIDEvent), Qt::FindDirectChildrenOnly);
  if (pTimer == nullptr) {
    pTimer = new QTimer(m_hWnd);
    pTimer->setObjectName(TimerName(nIDEvent));
    // The tick goes to whichever object is bound to the window when it fires.
    QObject::connect(pTimer, &QTimer::timeout, m_hWnd, [pWidget = m_hWnd, nIDEvent] {
      CWnd::FromHandle(pWidget)->SendMessage(WM_TIMER, nIDEvent, 0);
    });
  }
  pTimer->start(static_cast<int>(nElapse));
  return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  if (m_hWnd == nullptr) {
    return FALSE;
  }
  auto* pTimer = m_hWnd->findChild<QTimer*>(TimerName(nIDEvent), Qt::FindDirectChildrenOnly);
  if (pTimer == nullptr) {
    return FALSE;
  }
  delete pTimer;
  return TRUE;
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
  ASSERT(bRevert == FALSE);
  SystemMenuHolder* pHolder = FindHolder(m_hWnd);
  if (pHolder == nullptr) {
    if (m_hWnd == nullptr) return nullptr;
    pHolder = new SystemMenuHolder(m_hWnd);
  }
  return &pHolder->m_menu;
}

void CWnd::WinHelp(DWORD dwData, UINT nCmd) {
  if (CWinApp* pApp = AfxGetApp()) pApp->WinHelp(dwData, nCmd);
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) {
    return FALSE;
  }
  SendMessage(WM_DESTROY);
  if (m_hWnd == nullptr) {
    return TRUE;  // a handler of WM_DESTROY destroyed it already
  }
  QWidget* pWidget = m_hWnd;
  // The window and its children forget their objects now, whenever the widget itself goes.
  Unbind(pWidget);
  for (QWidget* pChild : pWidget->findChildren<QWidget*>()) {
    Unbind(pChild);
  }
  pWidget->hide();
  if (qtport::IsHandling(pWidget)) {
    pWidget->deleteLater();  // a handler of this window is still on the stack
  } else {
    delete pWidget;
  }
  return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Default() inside a handler passes on the message being handled, also when handlers nest.
  class Current {
  public:
    Current(Message& current, Message message) : m_current(current), m_previous(current) {
      current = message;
    }
    ~Current() { m_current = m_previous; }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

  private:
    Message& m_current;
    Message m_previous;
  } current(m_current, Message{message, wParam, lParam});

  if (message == WM_COMMAND) {
    if (OnCmdMsg(LOWORD(wParam), HIWORD(wParam))) {
      return 0;
    }
    return DefWindowProc(message, wParam, lParam);
  }
  if (message == WM_NOTIFY) {
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (const AFX_MSGMAP_ENTRY* pEntry =
            FindMessageEntry(message, pHeader->code, static_cast<UINT>(pHeader->idFrom))) {
      return CallMessageEntry(*pEntry, wParam, lParam);
    }
    return DefWindowProc(message, wParam, lParam);
  }
  if (const AFX_MSGMAP_ENTRY* pEntry = FindMessageEntry(message, 0, 0)) {
    return CallMessageEntry(*pEntry, wParam, lParam);
  }
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_hWnd == nullptr) {
    return 0;
  }
  switch (message) {
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        SendMessage(WM_CLOSE);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_SETICON:
      if (auto hIcon = reinterpret_cast<HICON>(lParam)) {
        m_hWnd->setWindowIcon(QIcon(hIcon->pixmap));
      }
      return 0;
    case WM_ICONERASEBKGND:
      // The client area in the window's background, as before an icon is drawn on it.
      if (auto hDC = reinterpret_cast<HDC>(wParam); hDC != nullptr && hDC->painter.isActive()) {
        hDC->painter.fillRect(m_hWnd->rect(), m_hWnd->palette().brush(m_hWnd->backgroundRole()));
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT CWnd::Default() {
  return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

void CWnd::OnSysCommand(UINT /*nID*/, LPARAM /*lParam*/) {
  Default();
}

void CWnd::OnPaint() {
  Default();
}

void CWnd::OnDestroy() {
  Default();
}

HCURSOR CWnd::OnQueryDragIcon() {
  return reinterpret_cast<HCURSOR>(Default());
}

void CWnd::OnTimer(UINT /*nIDEvent*/) {
  Default();
}
