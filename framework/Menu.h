#pragma once

#include "framework/AfxTypes.h"
#include "framework/String.h"

#include <vector>

// A popup menu: a list of items, each a text with a command id, or a separator.
class CMenu {
public:
  struct Item {
    UINT nFlags;
    UINT_PTR nID;
    CString strText;
  };

  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  [[nodiscard]] int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
  [[nodiscard]] const Item& GetItem(int nPos) const { return m_items.at(static_cast<size_t>(nPos)); }

private:
  std::vector<Item> m_items;
};
