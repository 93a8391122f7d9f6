#pragma once

// How the benchmark programs press a window's buttons: as the mouse does, through the button's own
// click, so that the window's message map takes it as it takes a user's.

#include "framework/Wnd.h"

#include <QAbstractButton>

// Clicks the window's control nID; false when it has none or it is no button.
inline bool ClickButton(const CWnd& wnd, int nID) {
  CWnd* pItem = wnd.GetDlgItem(nID);
  auto* pButton = qobject_cast<QAbstractButton*>(pItem != nullptr ? pItem->GetSafeHwnd() : nullptr);
  if (pButton == nullptr) {
    return false;
  }
  pButton->click();
  return true;
}
