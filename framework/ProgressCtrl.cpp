#include "ProgressCtrl.h"

#include "QtControls.h"

namespace {

AfxProgressBar* BarOf(HWND hWnd) {
  auto* pBar = qobject_cast<AfxProgressBar*>(hWnd);
  ASSERT(pBar != nullptr);
  return pBar;
}

}  // namespace

int CProgressCtrl::SetPos(int nPos) {
  return BarOf(m_hWnd)->SetPos(nPos);
}

int CProgressCtrl::GetPos() const {
  return BarOf(m_hWnd)->GetPos();
}
