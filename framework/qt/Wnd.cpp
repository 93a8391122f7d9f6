#include "framework/Wnd.h"

#include "framework/Menu.h"
#include "framework/WinApp.h"
#include "framework/qt/Caption.h"
#include "framework/qt/Icon.h"
#include "framework/qt/NotificationAccessible.h"
#include "framework/qt/PaintContext.h"
#include "framework/qt/StaticLabel.h"
#include "framework/qt/SystemMenu.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// The object bound to the widget forgets it; a temporary object goes.
void Unbind(qtport::WindowRecord& record) {
  if (record.pWnd != nullptr) {
    record.pWnd->m_hWnd = nullptr;
    record.pWnd = nullptr;
  }
  record.pTemporary.reset();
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

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
  Detach();
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) {
    return nullptr;
  }
  qtport::WindowRecord& record = qtport::Record(hWnd);
  if (record.pWnd == nullptr) {
    record.pTemporary = std::make_unique<CWnd>();
    record.pWnd = record.pTemporary.get();
    record.pWnd->m_hWnd = hWnd;
  }
  return record.pWnd;
}

void CWnd::Attach(HWND hWnd) {
  ASSERT(m_hWnd == nullptr);
  ASSERT(hWnd != nullptr);
  qtport::WindowRecord& record = qtport::Record(hWnd);
  // Only a temporary wrapper may be replaced by a permanent object.
  ASSERT(record.pWnd == nullptr || record.pTemporary != nullptr);
  Unbind(record);
  record.pWnd = this;
  m_hWnd = hWnd;
}

HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (qtport::WindowRecord* pRecord = qtport::FindRecord(hWnd); pRecord != nullptr && pRecord->pWnd == this) {
    pRecord->pWnd = nullptr;
  }
  m_hWnd = nullptr;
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
  const qtport::WindowRecord& record = qtport::Record(m_hWnd);
  const CString str(lpszString == nullptr ? "" : lpszString);
  if (record.kind == qtport::WindowKind::Static) {
    static_cast<qtport::StaticLabel*>(m_hWnd)->SetWindowText(str, record.nCodePage);
    return;
  }
  const QString text = qtport::ToQString(str, record.nCodePage);
  switch (record.kind) {
    case qtport::WindowKind::Button: {
      auto* pButton = static_cast<QAbstractButton*>(m_hWnd);
      pButton->setText(text);
      pButton->setAccessibleName(QString(text).remove(QLatin1Char('&')));
      break;
    }
    case qtport::WindowKind::Edit:
      static_cast<QLineEdit*>(m_hWnd)->setText(text);
      break;
    default:
      m_hWnd->setWindowTitle(text);
      break;
  }
}

CString CWnd::GetWindowText() const {
  const qtport::WindowRecord* pRecord = qtport::FindRecord(m_hWnd);
  if (pRecord == nullptr) {
    return m_hWnd != nullptr ? qtport::FromQString(m_hWnd->windowTitle()) : CString();
  }
  switch (pRecord->kind) {
    case qtport::WindowKind::Static:
      return static_cast<const qtport::StaticLabel*>(m_hWnd)->WindowText();
    case qtport::WindowKind::Button:
      return qtport::FromQString(static_cast<const QAbstractButton*>(m_hWnd)->text());
    case qtport::WindowKind::Edit:
      return qtport::FromQString(static_cast<const QLineEdit*>(m_hWnd)->text());
    default:
      return qtport::FromQString(m_hWnd->windowTitle());
  }
}

void CWnd::RaiseAccNotification(LPCTSTR lpszText) {
  if (m_hWnd != nullptr) {
    qtport::NotificationAccessible::Raise(
        m_hWnd, qtport::ToQString(CString(lpszText == nullptr ? "" : lpszText), qtport::CodePage(m_hWnd)));
  }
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
  // A window that draws its own caption has its client area below it.
  const QRect client = m_hWnd == nullptr ? QRect() : qtport::Caption::ClientRect(m_hWnd);
  *lpRect = RECT{0, 0, client.width(), client.height()};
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
  HICON& hKept = qtport::Record(m_hWnd).hIcons[bBigIcon ? ICON_BIG : ICON_SMALL];
  const HICON hOld = hKept;
  hKept = hIcon;
  m_hWnd->setWindowIcon(hIcon != nullptr ? QIcon(hIcon->pixmap) : QIcon());
  return hOld;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
  ASSERT(lpfnTimer == nullptr);
  if (m_hWnd == nullptr) {
    return 0;
  }
  QTimer*& pTimer = qtport::Record(m_hWnd).timers[nIDEvent];
  if (pTimer == nullptr) {
    pTimer = new QTimer(m_hWnd);
    // The tick goes to whichever object is bound to the window when it fires.
    QObject::connect(pTimer, &QTimer::timeout, m_hWnd, [pWidget = m_hWnd, nIDEvent] {
      CWnd::FromHandle(pWidget)->SendMessage(WM_TIMER, nIDEvent, 0);
    });
  }
  pTimer->start(static_cast<int>(nElapse));
  return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  qtport::WindowRecord* pRecord = qtport::FindRecord(m_hWnd);
  if (pRecord == nullptr) {
    return FALSE;
  }
  auto it = pRecord->timers.find(nIDEvent);
  if (it == pRecord->timers.end()) {
    return FALSE;
  }
  QTimer* pTimer = it->second;
  pRecord->timers.erase(it);
  delete pTimer;
  return TRUE;
}

// The window manager's own menu cannot take the program's entries, so each window that asks for a
// system menu gets one of ours, which goes with its widget.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
  ASSERT(bRevert == FALSE);
  if (m_hWnd == nullptr) {
    return nullptr;
  }
  std::unique_ptr<CMenu>& pMenu = qtport::Record(m_hWnd).pSystemMenu;
  if (pMenu == nullptr) {
    pMenu = qtport::NewSystemMenu();
  }
  return pMenu.get();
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
  Unbind(qtport::Record(pWidget));
  for (QWidget* pChild : pWidget->findChildren<QWidget*>()) {
    if (qtport::WindowRecord* pRecord = qtport::FindRecord(pChild)) {
      Unbind(*pRecord);
    }
  }
  pWidget->hide();
  if (qtport::IsHandling(pWidget)) {
    pWidget->deleteLater();  // a handler of this window is still on the stack
  } else {
    delete pWidget;
  }
  return TRUE;
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
  m_hWnd->setAcceptDrops(bAccept != FALSE);
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch) {
  if (iFile == 0xFFFFFFFFU) {
    return static_cast<UINT>(hDrop->files.size());
  }
  if (iFile >= hDrop->files.size()) {
    return 0;
  }
  const std::string& file = hDrop->files[iFile];
  if (lpszFile != nullptr && cch > 0) {
    const std::size_t n = std::min<std::size_t>(file.size(), cch - 1);
    file.copy(lpszFile, n);
    lpszFile[n] = '\0';
  }
  return static_cast<UINT>(file.size());
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hWnd == nullptr) {
    return FALSE;
  }
  // Queued on the widget, the call goes with it.
  QMetaObject::invokeMethod(
      hWnd,
      [hWnd, message, wParam, lParam] {
        if (CWnd* pWnd = CWnd::FromHandle(hWnd)) {
          pWnd->SendMessage(message, wParam, lParam);
        }
      },
      Qt::QueuedConnection);
  return TRUE;
}

void AfxSetClipboardText(LPCTSTR lpszText) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8(lpszText), QClipboard::Clipboard);
}

BOOL CWnd::PreTranslateMessage(MSG* /*pMsg*/) {
  return FALSE;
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
        hDC->painter.fillRect(QRect(QPoint(), qtport::Caption::ClientRect(m_hWnd).size()),
                              m_hWnd->palette().brush(m_hWnd->backgroundRole()));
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

void CWnd::OnTimer(UINT /*nIDEvent*/) {
  Default();
}
