/*
 * Forwards both position calls to the ProgressBar widget behind m_hWnd, which alone holds the
 * position.
 */
#include "framework/ProgressCtrl.h"

#include "framework/qt/ProgressBar.h"
#include "framework/qt/Window.h"

int CProgressCtrl::SetPos(int nPos) {
  return qtport::ControlWidget<qtport::ProgressBar>(m_hWnd)->SetPos(nPos);
}

int CProgressCtrl::GetPos() const {
  return qtport::ControlWidget<qtport::ProgressBar>(m_hWnd)->GetPos();
}
