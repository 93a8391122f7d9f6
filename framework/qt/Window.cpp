/*
 * Keeps one WindowRecord per widget in a map keyed by the widget's address, and a stack of the
 * widgets whose handlers are running. Record() creates an entry and ties its removal to the
 * widget's destroyed signal; the other lookups only read, through a two-entry cache in front of
 * the map. CallGuarded() pushes onto the stack for the length of a handler, and IsHandling() and
 * HandledWindow() read it. The NotifyParent() pair turns a control's event into a message to its
 * parent's window object, using the id from the record.
 */
#include "framework/qt/Window.h"

#include "framework/Exception.h"
#include "framework/Menu.h"
#include "framework/Wnd.h"

#include <QPointer>

#include <cstring>
#include <exception>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using qtport::WindowKind;
using qtport::WindowRecord;

// Heap-allocated and never freed, so that widgets that outlive static destruction can still go.
std::unordered_map<const QWidget*, WindowRecord>& Records() {
  static auto* pRecords = new std::unordered_map<const QWidget*, WindowRecord>;
  return *pRecords;
}

constinit int g_nRecentNext = 0;  // the entry of g_recentRecords the next record found takes

// The widget is going: its object forgets it, a temporary object goes with it.
void Forget(const QWidget* pWidget) {
  // The cache matches by address alone, so a stale entry would hand out a freed record, even to a
  // new widget allocated at the same address.
  for (qtport::RecentRecord& recent : qtport::g_recentRecords) {
    if (recent.pWidget == pWidget) {
      recent = qtport::RecentRecord();
    }
  }
  auto it = Records().find(pWidget);
  if (it == Records().end()) {
    return;
  }
  // Moved out first, so that a temporary window object is destroyed only at the end of this
  // function, after the map entry is gone and its m_hWnd is cleared.
  WindowRecord record = std::move(it->second);
  Records().erase(it);
  if (record.pWnd != nullptr) {
    record.pWnd->m_hWnd = nullptr;
  }
}

// The class name must not be null and is matched with case: "Button" gives Button, while "button"
// falls through to Window.
WindowKind KindOf(const AFX_DLGITEM& item) {
  const std::pair<const char*, WindowKind> kinds[] = {
      {"Button", WindowKind::Button},
      {"Static", WindowKind::Static},
      {"Edit", WindowKind::Edit},
      {"ListBox", WindowKind::ListBox},
      {"msctls_progress32", WindowKind::Progress},
  };
  for (const auto& [pszClass, kind] : kinds) {
    if (std::strcmp(item.lpszClass, pszClass) == 0) {
      return kind;
    }
  }
  return WindowKind::Window;
}

// An error that is no exception of the layer's, reported the same way.
class CErrorReport final : public CException {
public:
  explicit CErrorReport(LPCTSTR lpszText) : m_strText(lpszText) {}
  [[nodiscard]] CString GetErrorMessage() const override { return m_strText; }

private:
  CString m_strText;
};

// The widgets whose handlers are running, innermost last.
std::vector<QPointer<QWidget>>& Handling() {
  static auto* pHandling = new std::vector<QPointer<QWidget>>;
  return *pHandling;
}

}  // namespace

namespace qtport {

bool IsHandling(const QWidget* pWidget) {
  for (const QPointer<QWidget>& pRunning : Handling()) {
    // The climb goes past window borders: a handler running in a dialog's button also counts for
    // the dialog and for the widget that owns the dialog.
    for (const QWidget* p = pRunning; p != nullptr; p = p->parentWidget()) {
      if (p == pWidget) {
        return true;
      }
    }
  }
  return false;
}

QWidget* HandledWindow() {
  for (auto it = Handling().rbegin(); it != Handling().rend(); ++it) {
    // An entry is null when CallGuarded was given no widget or the widget has since been deleted;
    // the next outer handler then answers.
    if (*it != nullptr) return (*it)->window();
  }
  return nullptr;
}

LRESULT CallGuarded(QWidget* pWindow, const std::function<LRESULT()>& fn) {
  struct Entry {
    explicit Entry(QWidget* p) { Handling().emplace_back(p); }
    ~Entry() { Handling().pop_back(); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
  } entry(pWindow);
  // The entry lives outside the try block, so the widget still counts as handling while an error
  // is reported below. Every caught exception ends in a result of 0.
  try {
    return fn();
  } catch (const CUserException&) {
    // Given up on purpose; nothing to report.
  } catch (const CException& e) {
    e.ReportError();
  } catch (const std::bad_alloc&) {
    CMemoryException().ReportError();
  } catch (const std::exception& e) {
    CErrorReport(e.what()).ReportError();
  } catch (...) {
    CErrorReport("予期しないエラーが発生しました。").ReportError();
  }
  return 0;
}

WindowRecord& Record(QWidget* pWidget) {
  ASSERT(pWidget != nullptr);
  // An existing record is returned unchanged, and the signal is connected only for a new one, so
  // each record is forgotten once. Map growth does not move the records, which keeps cached
  // pointers valid.
  auto [it, bNew] = Records().try_emplace(pWidget);
  if (bNew) {
    QObject::connect(pWidget, &QObject::destroyed, [pWidget] { Forget(pWidget); });
  }
  return it->second;
}

constinit RecentRecord g_recentRecords[2];

WindowRecord* FindRecordInMap(const QWidget* pWidget) {
  if (pWidget == nullptr) {
    return nullptr;
  }
  auto it = Records().find(pWidget);
  if (it == Records().end()) {
    return nullptr;
  }
  // The two slots are filled in turn: after A and B are found, finding C replaces A. Misses are
  // not cached.
  g_recentRecords[g_nRecentNext] = RecentRecord{pWidget, &it->second};
  g_nRecentNext = 1 - g_nRecentNext;
  return &it->second;
}

void RecordDlgItem(QWidget* pWidget, const AFX_DLGITEM& item) {
  WindowRecord& record = Record(pWidget);
  record.kind = KindOf(item);
  record.nID = item.nID;
  record.dwStyle = item.dwStyle;
  record.dwExStyle = item.dwExStyle;
  record.nCodePage = item.nCodePage;
}

int ControlId(const QWidget* pWidget) {
  const WindowRecord* pRecord = FindRecord(pWidget);
  return pRecord != nullptr ? pRecord->nID : 0;
}

DWORD WindowStyle(const QWidget* pWidget) {
  const WindowRecord* pRecord = FindRecord(pWidget);
  return pRecord != nullptr ? pRecord->dwStyle : 0;
}

DWORD WindowExStyle(const QWidget* pWidget) {
  const WindowRecord* pRecord = FindRecord(pWidget);
  return pRecord != nullptr ? pRecord->dwExStyle : 0;
}

UINT CodePage(const QWidget* pWidget) {
  const WindowRecord* pRecord = FindRecord(pWidget);
  return pRecord != nullptr ? pRecord->nCodePage : CP_UTF8;
}

void NotifyParent(QWidget* pControl, UINT nCode) {
  QWidget* pParent = pControl->parentWidget();
  if (pParent == nullptr) {
    return;
  }
  const auto nID = static_cast<UINT>(ControlId(pControl));
  // The id takes the low 16 bits and the code the high 16: id 1000 with code 2 gives 0x000203E8.
  // An id of -1 arrives as 0xFFFF.
  CWnd::FromHandle(pParent)->SendMessage(WM_COMMAND, MAKEWPARAM(nID, nCode),
                                         reinterpret_cast<LPARAM>(pControl));
}

LRESULT NotifyParent(QWidget* pControl, NMHDR& header) {
  QWidget* pParent = pControl->parentWidget();
  if (pParent == nullptr) {
    return 0;
  }
  // Only the sender's fields are filled in; the notification code stays as the caller set it.
  header.hwndFrom = pControl;
  header.idFrom = static_cast<UINT_PTR>(ControlId(pControl));
  return CWnd::FromHandle(pParent)->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

}  // namespace qtport
