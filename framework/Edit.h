#pragma once

#include "framework/Wnd.h"

class CEdit : public CWnd {
public:
  // nEndChar -1 means the end of the text; the caret goes to nEndChar and, unless bNoScroll, into
  // view.
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  // Replaces the selection. A box without ES_AUTOHSCROLL then shows its text from the first
  // character, as such a box never scrolls.
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
};
