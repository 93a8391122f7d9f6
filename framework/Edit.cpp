#include "Edit.h"

#include "QtControls.h"
#include "QtText.h"
#include "QtWindow.h"

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL /*bNoScroll*/) {
  // The box brings the caret into view when it next paints, as far as its style lets it scroll.
  AfxControlWidget<AfxEdit>(m_hWnd)->SetSel(nStartChar, nEndChar);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
  AfxEdit* pEdit = AfxControlWidget<AfxEdit>(m_hWnd);
  const CString text(lpszNewText != nullptr ? lpszNewText : "");
  pEdit->ReplaceSel(AfxToQString(text, AfxGetCodePage(pEdit)), bCanUndo != FALSE);
}
