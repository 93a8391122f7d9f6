// The window's own keys, pressed where a user presses them: the page keys in the list, the boxes
// they open, and what the window shows after them.

#include "support/Fixtures.h"
#include "support/Widgets.h"
#include "viewer/ViewerFixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

// What the go-to box showed and said.
struct GoToBox {
  QString prefilled;  // the address it opened with
  QString refusal;    // its refusal line after OK, empty when OK closed it
  bool bClosedByOk = false;
};

// Types text into the go-to box, as replacing its selected address, and presses Enter; a box that
// refuses is then closed with Escape.
ModalScript::Answer TypeInGoToBox(const QString& text, GoToBox* pSeen) {
  return [text, pSeen](QWidget* pModal) {
    CWnd* pBox = CWnd::FromHandle(pModal);
    auto* pEdit = qobject_cast<QLineEdit*>(pBox->GetDlgItem(IDC_GOTO_ADDRESS)->GetSafeHwnd());
    ASSERT_NE(pEdit, nullptr);
    pSeen->prefilled = pEdit->text();
    EXPECT_EQ(pEdit->selectedText(), pEdit->text()) << "the address is selected, to be typed over";
    if (text.isEmpty()) {
      QTest::keyClick(pEdit, Qt::Key_Delete);
    } else if (text.toLatin1() == text.toUtf8()) {
      QTest::keyClicks(pEdit, text);
    } else {
      // Japanese arrives from the input method, committed as a whole.
      QInputMethodEvent commit;
      commit.setCommitString(text);
      QApplication::sendEvent(pEdit, &commit);
    }
    QTest::keyClick(pEdit, Qt::Key_Return);
    pSeen->bClosedByOk = !pModal->isVisible();
    if (!pSeen->bClosedByOk) {
      pSeen->refusal =
          QString::fromStdString(pBox->GetDlgItem(IDC_GOTO_MESSAGE)->GetWindowText().GetString());
      // A screen reader meets the field by its name and reads the line as it shows.
      EXPECT_EQ(QAccessible::queryAccessibleInterface(pEdit)->text(QAccessible::Name),
                QStringLiteral("Address"));
      QAccessibleInterface* pLine =
          QAccessible::queryAccessibleInterface(pBox->GetDlgItem(IDC_GOTO_MESSAGE)->GetSafeHwnd());
      EXPECT_EQ(pLine->text(QAccessible::Name), pSeen->refusal);
      QTest::keyClick(pEdit, Qt::Key_Escape);
      EXPECT_FALSE(pModal->isVisible()) << "Escape cancels";
    }
  };
}

class ViewerKeys : public ViewerFixture {
protected:
  // A key pressed in a control, as the user presses it there.
  static void KeyTo(const CWnd& control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(control.GetSafeHwnd(), key, modifiers);
  }
  void KeyToList(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    KeyTo(m_state.m_listDump, key, modifiers);
  }
  // Ctrl+G in the list, the box answered as TypeInGoToBox does.
  GoToBox GoToByKey(const QString& text, const CWnd* pFrom = nullptr) {
    GoToBox seen;
    ModalScript script(TypeInGoToBox(text, &seen));
    KeyTo(pFrom != nullptr ? *pFrom : m_state.m_listDump, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(script.Done()) << "the box opened";
    return seen;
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

TEST_F(ViewerKeys, CtrlGGoesToTheByteOfTheAddressTyped) {
  View(WriteFile(m_dir / "file", CountingBytes(12345)));  // the last address is 3038
  struct GoToCase {
    const char* pszTyped;
    LONGLONG nPageStart;
    const char* pszAddress;
  };
  const GoToCase cases[] = {
      {"2710", 10000, "2710"},    // the first byte of the last page
      {"0x1389", 5000, "1389"},   // within a page
      {"0X138A", 5000, "138a"},   //
      {" 1a ", 0, "1a"},          // spaces around
      {"3038", 10000, "3038"},    // the last byte
      {"#12344", 10000, "3038"},  // decimal
      {"#0", 0, "0"},             //
      {"末尾", 10000, "3038"},    // the words
      {"先頭", 0, "0"},           //
      {"end", 10000, "3038"},     //
      {"start", 0, "0"},          //
  };
  for (const GoToCase& c : cases) {
    SCOPED_TRACE(c.pszTyped);
    const QString before = Address();
    const GoToBox seen = GoToByKey(QString::fromUtf8(c.pszTyped));
    EXPECT_EQ(seen.prefilled, before);
    EXPECT_TRUE(seen.bClosedByOk) << seen.refusal.toStdString();
    EXPECT_EQ(m_state.m_nPageStart, c.nPageStart);
    EXPECT_EQ(Address(), c.pszAddress);
    EXPECT_EQ(m_state.m_listDump.GetText(m_state.m_listDump.GetCurSel()),
              m_state.m_listDump.GetText(static_cast<int>(Address().toLongLong(nullptr, 16) - c.nPageStart)));
    EXPECT_TRUE(ListHasFocus());
  }
  // From any control of the window.
  const GoToBox seen = GoToByKey("1388", m_dlg.GetDlgItem(IDC_SELECT_FILE));
  EXPECT_TRUE(seen.bClosedByOk);
  EXPECT_EQ(Address(), "1388");
}

TEST_F(ViewerKeys, TheGoToBoxRefusesWhatIsNoByteOfTheFileAndNothingChanges) {
  View(WriteFile(m_dir / "file", CountingBytes(12345)));
  KeyToList(Qt::Key_PageDown, Qt::ControlModifier);
  KeyToList(Qt::Key_Down);
  ASSERT_EQ(Address(), "1389");
  const QString kPastTheEnd = QStringLiteral("ﾌｧｲﾙの最後のｱﾄﾞﾚｽを越えています");
  const QString kNotANumber = QStringLiteral("ｱﾄﾞﾚｽとして読めません");
  struct RefusalCase {
    const char* pszTyped;
    const QString& refusal;
  };
  const RefusalCase cases[] = {
      {"3039", kPastTheEnd}, {"#12345", kPastTheEnd}, {"ffffffffffff", kPastTheEnd},
      {"", kNotANumber},     {"0x", kNotANumber},     {"#", kNotANumber},
      {"#1a", kNotANumber},  {"-1", kNotANumber},     {"12 34", kNotANumber},
      {"g", kNotANumber},    {"0x0x1", kNotANumber},  {"10000000000000000", kNotANumber},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.pszTyped);
    const GoToBox seen = GoToByKey(QString::fromUtf8(c.pszTyped));
    EXPECT_EQ(seen.prefilled, "1389");
    EXPECT_FALSE(seen.bClosedByOk);
    EXPECT_EQ(seen.refusal, c.refusal);
    EXPECT_EQ(m_state.m_nPageStart, 5000);
    EXPECT_EQ(Address(), "1389");
  }
}

TEST_F(ViewerKeys, CtrlHomeAndCtrlEndInTheListGoToTheFirstAndTheLastByteOfTheFile) {
  // The last byte lies beyond 4 GiB, on the page at 5368705000 (13fffefe8), of 4120 bytes.
  constexpr LONGLONG kLength = 5LL << 30;
  const std::string path = m_dir / "sparse";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, kLength), 0);
  ASSERT_EQ(::pwrite(fd, "Z", 1, kLength - 1), 1);
  ::close(fd);
  View(path);

  KeyToList(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(m_state.m_nPageStart, 5368705000LL);
  EXPECT_EQ(Items(), 4120);
  EXPECT_EQ(Address(), "13fffffff");
  EXPECT_EQ(Chars(), "  Z");
  KeyToList(Qt::Key_Home);  // Home stays within the page
  EXPECT_EQ(Address(), "13fffefe8");
  KeyToList(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(m_state.m_nPageStart, 0);
  EXPECT_EQ(Address(), "0");
  KeyToList(Qt::Key_End);
  EXPECT_EQ(Address(), "1387");
  EXPECT_TRUE(ListHasFocus());
}

TEST_F(ViewerKeys, AnEmptyFileHasNoByteToGoTo) {
  View(WriteFile(m_dir / "empty", std::string()));
  KeyToList(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(m_state.m_nPageStart, 0);
  EXPECT_EQ(Address(), "ffffffff");
  const GoToBox seen = GoToByKey("0");
  EXPECT_EQ(seen.prefilled, "ffffffff");
  EXPECT_EQ(seen.refusal, QStringLiteral("ﾌｧｲﾙにﾊﾞｲﾄがありません"));
}

TEST_F(ViewerKeys, CtrlCCopiesTheSelectedByteAndCtrlShiftCThePageAsAHexDump) {
  QClipboard* pClipboard = QGuiApplication::clipboard();
  View(WriteFile(m_dir / "file", std::string("ABCDEFGHIJKLMNOPQRS\x00\x7f\x80", 22)));
  pClipboard->setText("before");
  KeyTo(*m_dlg.GetDlgItem(IDC_SELECT_FILE), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(pClipboard->text(), "before") << "only in the list";

  KeyToList(Qt::Key_Down);
  KeyToList(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(pClipboard->text(), "42");
  KeyToList(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pClipboard->text(),
            "00000000: 4142 4344 4546 4748 494a 4b4c 4d4e 4f50  ABCDEFGHIJKLMNOP\n"
            "00000010: 5152 5300 7f80                           QRS...\n");

  // A later page's lines start at the page and count on from there.
  View(WriteFile(m_dir / "longer", CountingBytes(5017)));
  KeyToList(Qt::Key_PageDown, Qt::ControlModifier);
  KeyToList(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pClipboard->text(),
            "00001388: 8889 8a8b 8c8d 8e8f 9091 9293 9495 9697  ................\n"
            "00001398: 98                                       .\n");
}

TEST_F(ViewerKeys, AnAddressPastEightDigitsKeepsThemAllInTheCopiedPage) {
  const std::string path = m_dir / "sparse";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, (5LL << 30) - 4119), 0);  // a last page of one byte at 13fffefe8
  ::close(fd);
  View(path);
  KeyToList(Qt::Key_End, Qt::ControlModifier);
  KeyToList(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "13fffefe8: 00                                       .\n");
}

}  // namespace
