#include "ListBox.h"

#include "QtListBox.h"

namespace {

AfxListBox* ListOf(HWND hWnd) {
  auto* pList = qobject_cast<AfxListBox*>(hWnd);
  ASSERT(pList != nullptr);
  return pList;
}

}  // namespace

void CListBox::ResetContent() {
  ListOf(m_hWnd)->ResetContent();
}

int CListBox::AddString(LPCTSTR lpszItem) {
  return ListOf(m_hWnd)->Model().Append(lpszItem != nullptr ? std::string(lpszItem) : std::string());
}

int CListBox::SetCurSel(int nSelect) {
  return ListOf(m_hWnd)->SetCurSel(nSelect);
}

int CListBox::GetCurSel() const {
  return ListOf(m_hWnd)->GetCurSel();
}

int CListBox::GetCount() const {
  return ListOf(m_hWnd)->Model().GetCount();
}

CString CListBox::GetText(int nIndex) const {
  const AfxListModel& model = ListOf(m_hWnd)->Model();
  if (nIndex < 0 || nIndex >= model.GetCount()) {
    return {};
  }
  return CString(model.GetItem(nIndex));
}

void CListBox::SetColumnWidth(int cxWidth) {
  ListOf(m_hWnd)->SetColumnWidth(cxWidth);
}
