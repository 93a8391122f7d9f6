#include "framework/qt/Window.h"

#include "framework/Exception.h"
#include "framework/Wnd.h"

#include <QPointer>
#include <QVariant>

#include <exception>
#include <new>
#include <vector>

namespace {

constexpr char kCtrlIdProperty[] = "afxCtrlId";
constexpr char kStyleProperty[] = "afxStyle";
constexpr char kExStyleProperty[] = "afxExStyle";
constexpr char kCodePageProperty[] = "afxCodePage";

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
    for (const QWidget* p = pRunning; p != nullptr; p = p->parentWidget()) {
      if (p == pWidget) {
        return true;
      }
    }
  }
  return false;
}

LRESULT CallGuarded(QWidget* pWindow, const std::function<LRESULT()>& fn) {
  struct Entry {
    explicit Entry(QWidget* p) { Handling().emplace_back(p); }
    ~Entry() { Handling().pop_back(); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
  } entry(pWindow);
  try {
    return fn();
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

void RecordDlgItem(QWidget* pWidget, const AFX_DLGITEM& item) {
  pWidget->setProperty(kCtrlIdProperty, item.nID);
  RecordWindowStyle(pWidget, item.dwStyle);
  pWidget->setProperty(kExStyleProperty, static_cast<uint>(item.dwExStyle));
  pWidget->setProperty(kCodePageProperty, item.nCodePage);
}

void RecordWindowStyle(QWidget* pWidget, DWORD dwStyle) {
  pWidget->setProperty(kStyleProperty, static_cast<uint>(dwStyle));
}

int ControlId(const QWidget* pWidget) {
  return pWidget == nullptr ? 0 : pWidget->property(kCtrlIdProperty).toInt();
}

DWORD WindowStyle(const QWidget* pWidget) {
  return pWidget == nullptr ? 0 : pWidget->property(kStyleProperty).toUInt();
}

DWORD WindowExStyle(const QWidget* pWidget) {
  return pWidget == nullptr ? 0 : pWidget->property(kExStyleProperty).toUInt();
}

UINT CodePage(const QWidget* pWidget) {
  const QVariant value = pWidget == nullptr ? QVariant() : pWidget->property(kCodePageProperty);
  return value.isValid() ? value.toUInt() : CP_UTF8;
}

void NotifyParent(QWidget* pControl, UINT nCode) {
  QWidget* pParent = pControl->parentWidget();
  if (pParent == nullptr) {
    return;
  }
  const auto nID = static_cast<UINT>(ControlId(pControl));
  CWnd::FromHandle(pParent)->SendMessage(WM_COMMAND, MAKEWPARAM(nID, nCode),
                                         reinterpret_cast<LPARAM>(pControl));
}

LRESULT NotifyParent(QWidget* pControl, NMHDR& header) {
  QWidget* pParent = pControl->parentWidget();
  if (pParent == nullptr) {
    return 0;
  }
  header.hwndFrom = pControl;
  header.idFrom = static_cast<UINT_PTR>(ControlId(pControl));
  return CWnd::FromHandle(pParent)->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

}  // namespace qtport
