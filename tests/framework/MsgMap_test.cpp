/*
 * Runs message maps through lookup and dispatch without creating a window, using two linked
 * classes whose handlers append to a log string. Send takes a message's raw parameters, works out
 * the code and id to look up, and calls the entry it finds; Handles stops after the lookup, so it
 * can probe combinations without running a handler. Comparing the log afterwards shows which
 * handlers ran, in what order and with which arguments. The last test enters through OnCmdMsg
 * instead and covers commands alone.
 */
#include "framework/CmdTarget.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Its address is what matters: it gives kCursor a distinct non-null value to compare, with no
// cursor loaded.
int g_cursorTag = 0;
// Unsigned wraparound makes this 4294965296, which fits the 32-bit NMHDR::code but not the 16-bit
// code half of a WM_COMMAND wParam.
constexpr UINT kNotifyCode = 0U - 2000U;
const HCURSOR kCursor = reinterpret_cast<HCURSOR>(&g_cursorTag);

// Exposes the lookup the way the layer's windows use it.
class CProbe : public CCmdTarget {
public:
  // Returns -1 when the lookup finds no entry, so a handler whose own result is -1 would look
  // unmapped to the caller.
  LRESULT Send(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0) {
    const AFX_MSGMAP_ENTRY* pEntry = nullptr;
    // A command packs its id in the low word and its code in the high word: MAKEWPARAM(1005,
    // LBN_SELCHANGE) is looked up as code LBN_SELCHANGE, id 1005.
    if (nMessage == WM_COMMAND) {
      pEntry = FindMessageEntry(WM_COMMAND, HIWORD(wParam), LOWORD(wParam));
    } else if (nMessage == WM_NOTIFY) {
      // lParam must point to a live NMHDR, as it is read before the lookup; the id comes from the
      // header, not from wParam.
      const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
      pEntry = FindMessageEntry(WM_NOTIFY, pHeader->code, static_cast<UINT>(pHeader->idFrom));
    } else {
      pEntry = FindMessageEntry(nMessage, 0, 0);
    }
    if (pEntry == nullptr) return -1;
    return CallMessageEntry(*pEntry, wParam, lParam);
  }
  bool Handles(UINT nMessage, UINT nCode = 0, UINT nID = 0) const {
    return FindMessageEntry(nMessage, nCode, nID) != nullptr;
  }
  std::string m_log;
};

class CBaseTarget : public CProbe {
public:
  void OnTimer(UINT nIDEvent) { m_log += "base-timer:" + std::to_string(nIDEvent) + " "; }
  void OnPrev() { m_log += "base-prev "; }
  void OnHelpFinder() { m_log += "help "; }
  void OnDestroy() { m_log += "destroy "; }

  DECLARE_MESSAGE_MAP()
};

// CProbe declares no map of its own, so the chain goes straight to CCmdTarget.
BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
  // clang-format off
  OnMessage<WM_TIMER>(&CBaseTarget::OnTimer),
  OnCommand(BN_CLICKED, 1001, &CBaseTarget::OnPrev),
  OnCommand(ID_HELP_FINDER, &CBaseTarget::OnHelpFinder),
  OnMessage<WM_DESTROY>(&CBaseTarget::OnDestroy),
  // clang-format on
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
public:
  void OnSysCommand(UINT nID, LPARAM lParam) {
    m_log += "sys:" + std::to_string(nID) + "," + std::to_string(lParam) + " ";
  }
  void OnPaint() { m_log += "paint "; }
  HCURSOR OnQueryDragIcon() { return kCursor; }
  void OnSelchange() { m_log += "selchange "; }
  void OnPrevHere() { m_log += "derived-prev "; }
  void OnNext() { m_log += "next "; }
  void OnGetAccName(NMHDR* pNMHDR, LRESULT* pResult) {
    m_log += "accname:" + std::to_string(pNMHDR->idFrom) + " ";
    *pResult = 7;
  }

  DECLARE_MESSAGE_MAP()
};

// Naming CBaseTarget links its map behind this one, which is how a CDerivedTarget still answers
// WM_TIMER and WM_DESTROY.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
  // clang-format off
  OnMessage<WM_SYSCOMMAND>(&CDerivedTarget::OnSysCommand),
  OnMessage<WM_PAINT>(&CDerivedTarget::OnPaint),
  OnMessage<WM_QUERYDRAGICON>(&CDerivedTarget::OnQueryDragIcon),
  OnCommand(LBN_SELCHANGE, 1005, &CDerivedTarget::OnSelchange),
  OnCommand(BN_CLICKED, 1001, &CDerivedTarget::OnPrevHere),
  OnCommand(BN_CLICKED, 1002, &CDerivedTarget::OnNext),
  OnNotify(kNotifyCode, 1005, &CDerivedTarget::OnGetAccName),
  // clang-format on
END_MESSAGE_MAP()

TEST(MessageMapTest, DispatchesEachSignatureWithItsArguments) {
  CDerivedTarget target;
  // SC_CLOSE is 0xF060, logged as 61536; a handler that returns void gives 0.
  EXPECT_EQ(target.Send(WM_SYSCOMMAND, SC_CLOSE, 42), 0);
  EXPECT_EQ(target.Send(WM_TIMER, 1), 0);  // found through the base map
  EXPECT_EQ(target.Send(WM_PAINT), 0);
  EXPECT_EQ(target.Send(WM_DESTROY), 0);
  // This handler logs nothing, so its returned handle is the only evidence that it ran.
  EXPECT_EQ(target.Send(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(kCursor));
  EXPECT_EQ(target.m_log, "sys:61536,42 base-timer:1 paint destroy ");
}

TEST(MessageMapTest, CommandsMatchByCodeAndId) {
  CDerivedTarget target;
  target.Send(WM_COMMAND, MAKEWPARAM(1005, LBN_SELCHANGE));
  target.Send(WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED));
  target.Send(WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED));  // this class's entry before the base's
  EXPECT_EQ(target.m_log, "selchange next derived-prev ");

  EXPECT_FALSE(target.Handles(WM_COMMAND, BN_CLICKED, 1005));     // right id, wrong code
  EXPECT_FALSE(target.Handles(WM_COMMAND, LBN_SELCHANGE, 1001));  // right code, wrong id
  EXPECT_FALSE(target.Handles(WM_COMMAND, BN_CLICKED, 1003));
  EXPECT_FALSE(target.Handles(WM_CLOSE));
  EXPECT_EQ(target.Send(WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED)), -1);
}

TEST(MessageMapTest, NotificationsWithDataMatchByCodeAndIdAndGiveTheHandlersAnswer) {
  CDerivedTarget target;
  NMHDR header{nullptr, 1005, kNotifyCode};
  // The 7 is what the handler stores through pResult, since it returns void itself.
  EXPECT_EQ(target.Send(WM_NOTIFY, 1005, reinterpret_cast<LPARAM>(&header)), 7);
  EXPECT_EQ(target.m_log, "accname:1005 ");

  EXPECT_FALSE(target.Handles(WM_NOTIFY, kNotifyCode, 1001));
  EXPECT_FALSE(target.Handles(WM_NOTIFY, LBN_SELCHANGE, 1005));
  EXPECT_FALSE(target.Handles(WM_COMMAND, kNotifyCode, 1005)) << "a notification is not a command";
}

TEST(MessageMapTest, OnCmdMsgRunsTheCommandOnlyWhenMapped) {
  CDerivedTarget derived;
  // The entry lies in the base map and was declared without a code; it matches code 0.
  EXPECT_TRUE(derived.OnCmdMsg(ID_HELP_FINDER, 0));
  EXPECT_TRUE(derived.OnCmdMsg(1002, BN_CLICKED));
  EXPECT_FALSE(derived.OnCmdMsg(1002, LBN_SELCHANGE));
  EXPECT_FALSE(derived.OnCmdMsg(4242, 0));
  EXPECT_EQ(derived.m_log, "help next ");

  CBaseTarget base;  // the base alone does not see the derived class's entries
  EXPECT_TRUE(base.OnCmdMsg(1001, BN_CLICKED));
  EXPECT_FALSE(base.OnCmdMsg(1002, BN_CLICKED));
  EXPECT_EQ(base.m_log, "base-prev ");

  CCmdTarget root;
  EXPECT_FALSE(root.OnCmdMsg(1001, BN_CLICKED));
}

}  // namespace
