#include "framework/CmdTarget.h"

namespace {
constinit const AFX_MSGMAP_ENTRY rootEntries[] = {AfxEndMessageMap()};
}  // namespace

constinit const AFX_MSGMAP CCmdTarget::messageMap{nullptr, rootEntries};

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
  // The object's own map comes before its bases', so the first match lets a derived entry replace
  // a base one.
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr; pMap = pMap->pBaseMap) {
    for (const AFX_MSGMAP_ENTRY* pEntry = pMap->lpEntries; pEntry->nSig != AfxSig::end; ++pEntry) {
      if (pEntry->nMessage != nMessage) continue;
      // Commands and notifications share one message; their code and id tell them apart.
      if ((nMessage == WM_COMMAND || nMessage == WM_NOTIFY) &&
          (pEntry->nCode != nCode || pEntry->nID != nID)) {
        continue;
      }
      return pEntry;
    }
  }
  return nullptr;
}

LRESULT CCmdTarget::CallMessageEntry(const AFX_MSGMAP_ENTRY& entry, WPARAM wParam, LPARAM lParam) {
  switch (entry.nSig) {
    case AfxSig::v_v:
      (this->*entry.pfn.v_v)();
      return 0;
    case AfxSig::v_u:
      (this->*entry.pfn.v_u)(static_cast<UINT>(wParam));
      return 0;
    case AfxSig::v_u_l:
      (this->*entry.pfn.v_u_l)(static_cast<UINT>(wParam), lParam);
      return 0;
    case AfxSig::h_v:
      return reinterpret_cast<LRESULT>((this->*entry.pfn.h_v)());
    case AfxSig::v_pnm_pl: {
      LRESULT result = 0;
      (this->*entry.pfn.v_pnm_pl)(reinterpret_cast<NMHDR*>(lParam), &result);
      return result;
    }
    case AfxSig::l_w_l:
      return (this->*entry.pfn.l_w_l)(wParam, lParam);
    case AfxSig::v_hdrop:
      (this->*entry.pfn.v_hdrop)(reinterpret_cast<HDROP>(wParam));
      return 0;
    case AfxSig::end:
      break;
  }
  ASSERT(!"a message map entry without a handler");
  return 0;
}

// TRUE means a handler was found and run, whatever it returned.
BOOL CCmdTarget::OnCmdMsg(UINT nID, UINT nCode) {
  const AFX_MSGMAP_ENTRY* pEntry = FindMessageEntry(WM_COMMAND, nCode, nID);
  if (pEntry == nullptr) return FALSE;
  CallMessageEntry(*pEntry, 0, 0);
  return TRUE;
}
