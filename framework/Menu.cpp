/*
 * Appends items in call order, the order GetItem's positions count in.
 */
#include "framework/Menu.h"

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
  if ((nFlags & MF_SEPARATOR) != 0) {
    // A separator drops any id and text passed.
    m_items.push_back({nFlags, 0, CString()});
  } else {
    m_items.push_back({nFlags, nIDNewItem, CString(lpszNewItem != nullptr ? lpszNewItem : "")});
  }
  return TRUE;
}
