/*
 * Passes each call to the AfxListBox widget behind m_hWnd, which keeps the items and selection;
 * nothing is cached here.
 */
#include "ListBox.h"

#include "QtListBox.h"
#include "QtWindow.h"

void CListBox::ResetContent() {
  AfxControlWidget<AfxListBox>(m_hWnd)->ResetContent();
}

int CListBox::AddString(LPCTSTR lpszItem) {
  // A null text still adds an item, an empty one, since std::string cannot be built from null.
  return AfxControlWidget<AfxListBox>(m_hWnd)->Model().Append(lpszItem != nullptr ? std::string(lpszItem)
                                                                                  : std::string());
}

int CListBox::SetCurSel(int nSelect) {
  return AfxControlWidget<AfxListBox>(m_hWnd)->SetCurSel(nSelect);
}

int CListBox::GetCurSel() const {
  return AfxControlWidget<AfxListBox>(m_hWnd)->GetCurSel();
}

int CListBox::GetCount() const {
  return AfxControlWidget<AfxListBox>(m_hWnd)->Model().GetCount();
}

CString CListBox::GetText(int nIndex) const {
  const AfxListModel& model = AfxControlWidget<AfxListBox>(m_hWnd)->Model();
  // GetCurSel's -1 for no selection lands here too and gives an empty text.
  if (nIndex < 0 || nIndex >= model.GetCount()) {
    return {};
  }
  return CString(model.GetItem(nIndex));
}

void CListBox::SetColumnWidth(int cxWidth) {
  AfxControlWidget<AfxListBox>(m_hWnd)->SetColumnWidth(cxWidth);
}
