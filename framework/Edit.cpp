#include "Edit.h"

#include "QtControls.h"
#include "QtText.h"
#include "QtWindow.h"

namespace {

AfxEdit* EditOf(HWND hWnd) {
  auto* pEdit = qobject_cast<AfxEdit*>(hWnd);
  ASSERT(pEdit != nullptr);
  return pEdit;
}

}  // namespace

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL /*bNoScroll*/) {
  // The box brings the caret into view when it next paints, as far as its style lets it scroll.
  EditOf(m_hWnd)->SetSel(nStartChar, nEndChar);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
  AfxEdit* pEdit = EditOf(m_hWnd);
  const CString text(lpszNewText != nullptr ? lpszNewText : "");
  pEdit->ReplaceSel(AfxToQString(text, AfxGetCodePage(pEdit)), bCanUndo != FALSE);
}
