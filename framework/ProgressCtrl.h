#pragma once

#include "framework/Wnd.h"

// A plain bar on the range 0 to 100. It is drawn as it moves, also while a long handler runs.
class CProgressCtrl : public CWnd {
public:
  int SetPos(int nPos);  // returns the previous position
  [[nodiscard]] int GetPos() const;
};
