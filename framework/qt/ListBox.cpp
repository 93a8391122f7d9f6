/*
 * Passes the list box calls on to the ListBoxView behind m_hWnd or to that view's model, so no
 * items or selection are kept on this side.
 */
#include "framework/ListBox.h"

#include "framework/qt/ListBoxView.h"
#include "framework/qt/Window.h"

void CListBox::ResetContent() {
  qtport::ControlWidget<qtport::ListBoxView>(m_hWnd)->ResetContent();
}

// A null text is added as an empty item, and the result is whatever the model's Append returns.
int CListBox::AddString(LPCTSTR lpszItem) {
  return qtport::ControlWidget<qtport::ListBoxView>(m_hWnd)->Model().Append(lpszItem != nullptr ? lpszItem
                                                                                                : "");
}

int CListBox::SetCurSel(int nSelect) {
  return qtport::ControlWidget<qtport::ListBoxView>(m_hWnd)->SetCurSel(nSelect);
}

int CListBox::GetCurSel() const {
  return qtport::ControlWidget<qtport::ListBoxView>(m_hWnd)->GetCurSel();
}

int CListBox::GetCount() const {
  return qtport::ControlWidget<qtport::ListBoxView>(m_hWnd)->Model().GetCount();
}

CString CListBox::GetText(int nIndex) const {
  const qtport::ListBoxModel& model = qtport::ControlWidget<qtport::ListBoxView>(m_hWnd)->Model();
  // An index outside 0 to count - 1 gives an empty string, which looks the same as an empty item.
  if (nIndex < 0 || nIndex >= model.GetCount()) {
    return {};
  }
  return CString(model.GetItem(nIndex));
}

void CListBox::SetColumnWidth(int cxWidth) {
  qtport::ControlWidget<qtport::ListBoxView>(m_hWnd)->SetColumnWidth(cxWidth);
}
