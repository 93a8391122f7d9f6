#pragma once

#include "framework/AfxTypes.h"

#include <type_traits>

// Message maps: a static table per class that binds a message, or a control's notification, to a
// member handler, chained to the base class's table. Entries are built by the functions below from
// member pointers, so a handler with the wrong signature does not compile. The tables are filled
// during static initialization (the compiler cannot fold member-pointer conversions), before any
// window exists.

class CCmdTarget;

enum class AfxSig : BYTE { end, v_v, v_u, v_u_l, h_v, v_pnm_pl, v_hdrop, l_w_l };

union AfxPmf {
  void (CCmdTarget::*v_v)();
  void (CCmdTarget::*v_u)(UINT);
  void (CCmdTarget::*v_u_l)(UINT, LPARAM);
  HCURSOR (CCmdTarget::*h_v)();
  void (CCmdTarget::*v_pnm_pl)(NMHDR*, LRESULT*);
  void (CCmdTarget::*v_hdrop)(HDROP);
  LRESULT (CCmdTarget::*l_w_l)(WPARAM, LPARAM);
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_COMMAND for commands and notifications, WM_NOTIFY for those with data
  UINT nCode;     // notification code, 0 for a plain command
  UINT nID;       // control or command id, 0 for other messages
  AfxSig nSig;
  AfxPmf pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* pBaseMap;
  const AFX_MSGMAP_ENTRY* lpEntries;  // ends with an entry whose nSig is AfxSig::end
};

// The handler signature each message is dispatched with.
template <UINT nMessage>
struct AfxMsgSig;
template <>
struct AfxMsgSig<WM_DESTROY> {
  using type = void();
};
template <>
struct AfxMsgSig<WM_PAINT> {
  using type = void();
};
template <>
struct AfxMsgSig<WM_QUERYDRAGICON> {
  using type = HCURSOR();
};
template <>
struct AfxMsgSig<WM_SYSCOMMAND> {
  using type = void(UINT nID, LPARAM lParam);
};
template <>
struct AfxMsgSig<WM_DROPFILES> {
  using type = void(HDROP hDropInfo);
};
template <>
struct AfxMsgSig<WM_TIMER> {
  using type = void(UINT nIDEvent);
};

namespace afx_detail {
// A member of T of type F, by a name that every clang-format release writes alike.
template <class T, class F>
using Member = F T::*;

template <class T, class F>
constexpr AFX_MSGMAP_ENTRY MakeEntry(UINT nMessage, UINT nCode, UINT nID, Member<T, F> pfn) {
  static_assert(std::is_base_of_v<CCmdTarget, T>, "handlers are members of a command target");
  if constexpr (std::is_same_v<F, void()>) {
    return {nMessage, nCode, nID, AfxSig::v_v, {.v_v = static_cast<void (CCmdTarget::*)()>(pfn)}};
  } else if constexpr (std::is_same_v<F, void(UINT)>) {
    return {nMessage, nCode, nID, AfxSig::v_u, {.v_u = static_cast<void (CCmdTarget::*)(UINT)>(pfn)}};
  } else if constexpr (std::is_same_v<F, void(UINT, LPARAM)>) {
    return {
        nMessage, nCode, nID, AfxSig::v_u_l, {.v_u_l = static_cast<void (CCmdTarget::*)(UINT, LPARAM)>(pfn)}};
  } else if constexpr (std::is_same_v<F, void(NMHDR*, LRESULT*)>) {
    return {nMessage,
            nCode,
            nID,
            AfxSig::v_pnm_pl,
            {.v_pnm_pl = static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn)}};
  } else if constexpr (std::is_same_v<F, LRESULT(WPARAM, LPARAM)>) {
    return {nMessage,
            nCode,
            nID,
            AfxSig::l_w_l,
            {.l_w_l = static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(pfn)}};
  } else if constexpr (std::is_same_v<F, void(HDROP)>) {
    return {
        nMessage, nCode, nID, AfxSig::v_hdrop, {.v_hdrop = static_cast<void (CCmdTarget::*)(HDROP)>(pfn)}};
  } else {
    static_assert(std::is_same_v<F, HCURSOR()>, "no dispatch for this handler signature");
    return {nMessage, nCode, nID, AfxSig::h_v, {.h_v = static_cast<HCURSOR (CCmdTarget::*)()>(pfn)}};
  }
}
}  // namespace afx_detail

// A window message: OnMessage<WM_TIMER>(&CDumpDlg::OnTimer).
template <UINT nMessage, class T, class F>
constexpr AFX_MSGMAP_ENTRY OnMessage(afx_detail::Member<T, F> pfn) {
  static_assert(std::is_same_v<F, typename AfxMsgSig<nMessage>::type>,
                "the handler's signature does not fit this message");
  return afx_detail::MakeEntry(nMessage, 0, 0, pfn);
}

// A message of the program's own, from WM_APP on, with its parameters as sent:
// OnAppMessage(WM_FIND_DONE, &CFindDlg::OnFindDone).
template <class T>
constexpr AFX_MSGMAP_ENTRY OnAppMessage(UINT nMessage, LRESULT (T::*pfn)(WPARAM, LPARAM)) {
  return afx_detail::MakeEntry(nMessage, 0, 0, pfn);
}

// A control's notification: OnCommand(BN_CLICKED, IDC_PREV, &CDumpDlg::OnPrevPage).
template <class T>
constexpr AFX_MSGMAP_ENTRY OnCommand(UINT nCode, UINT nID, void (T::*pfn)()) {
  return afx_detail::MakeEntry(WM_COMMAND, nCode, nID, pfn);
}

// A control's notification that carries data, sent as WM_NOTIFY:
// OnNotify(LBN_GETACCNAME, IDC_DUMP, &CDumpDlg::OnGetAccNameDump).
template <class T>
constexpr AFX_MSGMAP_ENTRY OnNotify(UINT nCode, UINT nID, void (T::*pfn)(NMHDR*, LRESULT*)) {
  return afx_detail::MakeEntry(WM_NOTIFY, nCode, nID, pfn);
}

// A command, from a menu or a button: OnCommand(ID_HELP_FINDER, &CWinApp::OnHelpFinder).
template <class T>
constexpr AFX_MSGMAP_ENTRY OnCommand(UINT nID, void (T::*pfn)()) {
  return afx_detail::MakeEntry(WM_COMMAND, 0, nID, pfn);
}

constexpr AFX_MSGMAP_ENTRY AfxEndMessageMap() {
  return {0, 0, 0, AfxSig::end, {.v_v = nullptr}};
}

#define DECLARE_MESSAGE_MAP()                                      \
protected:                                                         \
  static const AFX_MSGMAP messageMap;                              \
  static const AFX_MSGMAP_ENTRY messageEntries[];                  \
  [[nodiscard]] const AFX_MSGMAP* GetMessageMap() const override { \
    return &messageMap;                                            \
  }

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                             \
  const AFX_MSGMAP theClass::messageMap{&baseClass::messageMap, theClass::messageEntries}; \
  const AFX_MSGMAP_ENTRY theClass::messageEntries[] = {
#define END_MESSAGE_MAP() \
  AfxEndMessageMap()      \
  }                       \
  ;
