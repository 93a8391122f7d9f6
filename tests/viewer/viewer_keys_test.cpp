// The window's own keys, pressed where a user presses them: the page keys in the list, the boxes
// they open, and what the window shows after them.

#include "support/Fixtures.h"
#include "support/Widgets.h"
#include "viewer/ViewerFixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

class ViewerKeys : public ViewerFixture {
protected:
  // A key pressed in a control, as the user presses it there.
  static void KeyTo(const CWnd& control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(control.GetSafeHwnd(), key, modifiers);
  }
  void KeyToList(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    KeyTo(m_state.m_listDump, key, modifiers);
  }
  [[nodiscard]] bool ListHasFocus() const {
    return m_dlg.GetSafeHwnd()->focusWidget() == m_state.m_listDump.GetSafeHwnd();
  }
};

TEST_F(ViewerKeys, CtrlPageDownAndUpInTheListTurnThePagesAsTheButtonsDo) {
  View(WriteFile(m_dir / "file", CountingBytes(12345)));
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    LONGLONG nPageStart;
    int nItems;
    const char* pszAddress;
  };
  const Step steps[] = {
      {Qt::Key_PageDown, Qt::ControlModifier, 5000, 5000, "1388"},
      {Qt::Key_PageDown, Qt::ControlModifier, 10000, 2345, "2710"},
      {Qt::Key_PageDown, Qt::ControlModifier, 10000, 2345, "2710"},  // the last page stays
      {Qt::Key_PageUp, Qt::ControlModifier, 5000, 5000, "1388"},
      {Qt::Key_PageUp, Qt::ControlModifier, 0, 5000, "0"},
      {Qt::Key_PageUp, Qt::ControlModifier, 0, 5000, "0"},  // the first page stays
      // Without Ctrl, and with Shift too, the keys are the list's own, within the page.
      {Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, 0, 5000, nullptr},
      {Qt::Key_PageDown, Qt::NoModifier, 0, 5000, nullptr},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    KeyToList(step.key, step.modifiers);
    EXPECT_EQ(m_state.m_nPageStart, step.nPageStart) << "step " << i;
    EXPECT_EQ(Items(), step.nItems) << "step " << i;
    if (step.pszAddress != nullptr) {
      EXPECT_EQ(Address(), step.pszAddress) << "step " << i;
    }
    EXPECT_TRUE(ListHasFocus()) << "step " << i;
  }
}

TEST_F(ViewerKeys, CtrlPageDownElsewhereOrWithNoFileDoesNothing) {
  KeyToList(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(Items(), 0);

  View(WriteFile(m_dir / "file", CountingBytes(12345)));
  KeyTo(*m_dlg.GetDlgItem(IDC_NEXT), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(m_state.m_nPageStart, 0);
}

}  // namespace
