#include "framework/Edit.h"

#include "framework/qt/EditWidget.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL /*bNoScroll*/) {
  // The box brings the caret into view when it next paints, as far as its style lets it scroll.
  qtport::ControlWidget<qtport::EditWidget>(m_hWnd)->SetSel(nStartChar, nEndChar);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
  qtport::EditWidget* pEdit = qtport::ControlWidget<qtport::EditWidget>(m_hWnd);
  const CString text(lpszNewText != nullptr ? lpszNewText : "");
  pEdit->ReplaceSel(qtport::ToQString(text, qtport::CodePage(pEdit)), bCanUndo != FALSE);
}
