/*
 * Binds a dialog's control object to its child window, once: later exchanges change nothing.
 */
#include "framework/DataExchange.h"

#include "framework/Wnd.h"

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd == nullptr) {
    const BOOL bBound = rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd);
    ASSERT(bBound);
  }
}
