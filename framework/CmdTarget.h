#pragma once

#include "framework/MsgMap.h"

// The root of everything that handles messages: it owns the lookup in the chained message maps.
class CCmdTarget {
public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  // Runs the handler of command nID with notification nCode, if this target's map has one.
  virtual BOOL OnCmdMsg(UINT nID, UINT nCode);

protected:
  // The first entry for the message in this class's map or its bases', or nullptr.
  [[nodiscard]] const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
  // Calls the entry's handler with the message's arguments; returns what the handler returns.
  LRESULT CallMessageEntry(const AFX_MSGMAP_ENTRY& entry, WPARAM wParam, LPARAM lParam);

  static const AFX_MSGMAP messageMap;
  [[nodiscard]] virtual const AFX_MSGMAP* GetMessageMap() const { return &messageMap; }
};
