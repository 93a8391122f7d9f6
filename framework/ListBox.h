#pragma once

#include "framework/Wnd.h"

// Sent as WM_NOTIFY to the list's parent when a screen reader asks for the words that read item
// iItem; the parent may put them in strText, and what a reader says after them in strDescription.
// Left empty, the item reads as its text with no description. nCodePage comes as the list's; the
// parent sets it to the code page its words are in.
inline constexpr UINT LBN_GETACCNAME = 0U - 2000U;
struct NMLBACCNAME : NMHDR {
  int iItem;
  CString strText;
  CString strDescription;
  UINT nCodePage;
};

// A list of texts. Setting the selection from code sends no notification; a user's click, arrow
// key or typing sends LBN_SELCHANGE to the parent when the list has LBS_NOTIFY.
class CListBox : public CWnd {
public:
  void ResetContent();
  // Appends (the list is never sorted here); returns the new item's index.
  int AddString(LPCTSTR lpszItem);
  // Selects item nSelect, or nothing for -1 or an index past the end (then LB_ERR).
  int SetCurSel(int nSelect);
  [[nodiscard]] int GetCurSel() const;  // LB_ERR (-1) when nothing is selected
  [[nodiscard]] int GetCount() const;
  [[nodiscard]] CString GetText(int nIndex) const;
  // Width of every column of a multi-column list, in pixels.
  void SetColumnWidth(int cxWidth);
};
