/*
 * Forwards to the bar widget behind m_hWnd, which clamps and keeps the position.
 */
#include "ProgressCtrl.h"

#include "QtControls.h"
#include "QtWindow.h"

int CProgressCtrl::SetPos(int nPos) {
  return AfxControlWidget<AfxProgressBar>(m_hWnd)->SetPos(nPos);
}

int CProgressCtrl::GetPos() const {
  return AfxControlWidget<AfxProgressBar>(m_hWnd)->GetPos();
}
