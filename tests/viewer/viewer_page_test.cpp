// One page of a file in the hex list, the progress bar while it fills, and the readout of the
// selected byte, on the real window of template 102.

#include "support/Fixtures.h"
#include "support/Widgets.h"
#include "viewer/ViewerFixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// 'A' to 'Z' over and over: every excerpt is plain text that shows where it starts.
std::string Letters(std::size_t n) {
  std::string s(n, ' ');
  for (std::size_t i = 0; i < n; ++i) {
    s[i] = static_cast<char>('A' + i % 26);
  }
  return s;
}

class ViewerPage : public ViewerFixture {
protected:
  // The file chosen and opened, then "＞" up to the page at nPageStart.
  void Load(const std::string& path, LONGLONG nPageStart) {
    View(path);
    for (LONGLONG n = 0; n < nPageStart; n += DUMP_PAGE_SIZE) {
      Click(IDC_NEXT);
    }
    ASSERT_EQ(m_state.m_nPageStart, nPageStart);
  }
  // As a user's move in the list selects the item and the list reports it.
  void Select(int nIndex) {
    m_state.m_listDump.SetCurSel(nIndex);
    m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DUMP, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(m_state.m_listDump.GetSafeHwnd()));
  }

  [[nodiscard]] std::vector<std::string> ItemTexts() const {
    std::vector<std::string> items;
    for (int i = 0; i < m_state.m_listDump.GetCount(); ++i) {
      items.push_back(m_state.m_listDump.GetText(i).GetString());
    }
    return items;
  }
  [[nodiscard]] QProgressBar* Bar() const {
    auto* pBar = qobject_cast<QProgressBar*>(m_state.m_progress.GetSafeHwnd());
    EXPECT_NE(pBar, nullptr);
    return pBar;
  }
  // Lets the bar draw the position it was last given (it draws at most once a frame).
  void SettleBar() const {
    static_cast<void>(
        QTest::qWaitFor([this] { return Bar()->value() == m_state.m_progress.GetPos(); }, 2000));
  }
  [[nodiscard]] QAbstractItemView* ListView() const {
    auto* pView = qobject_cast<QAbstractItemView*>(m_state.m_listDump.GetSafeHwnd());
    EXPECT_NE(pView, nullptr);
    return pView;
  }
};

TEST_F(ViewerPage, ListsEachByteAsTwoLowerCaseDigitsAndKeepsOneCharacterPerByte) {
  Load(WriteFile(m_dir / "five", std::vector<std::uint8_t>{0x00, 0x0A, 0x41, 0x80, 0xFF}), 0);

  EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"00", "0a", "41", "80", "ff"}));
  // The NUL becomes a space; the line feed and the high bytes stay as they are.
  EXPECT_EQ(m_state.m_strPageText.GetString(), std::string(" \nA\x80\xFF"));
  EXPECT_EQ(m_state.m_listDump.GetCurSel(), 0);
  EXPECT_EQ(Address(), "0");
}

TEST_F(ViewerPage, AScreenReaderReadsAnItemWithItsAddressAndItsCharacterWherePrintable) {
  // Shift-JIS: katakana of one byte, a lead byte with its trail, a user-defined character and a lead
  // byte whose trail lies past the page's end.
  const std::uint8_t tail[] = {0x00, 0x0A, 0x41, 0x7E, 0x7F, 0x20, 0x80, 0xB6,
                               0x83, 0x4C, 0x93, 0xFA, 0xF0, 0x40, 0x83};
  std::vector<std::uint8_t> bytes(5000 + std::size(tail), 'x');
  std::copy(std::begin(tail), std::end(tail), bytes.begin() + 5000);
  Load(WriteFile(m_dir / "file", bytes), 5000);

  QAccessibleInterface* pList = QAccessible::queryAccessibleInterface(ListView());
  ASSERT_NE(pList, nullptr);
  ASSERT_EQ(pList->tableInterface()->rowCount(), 15);
  std::vector<std::string> read;
  for (int i = 0; i < pList->tableInterface()->rowCount(); ++i) {
    read.push_back(pList->child(i)->text(QAccessible::Name).toStdString());
  }
  EXPECT_EQ(read, (std::vector<std::string>{
                      "00, address 1388", "0a, address 1389", "41, address 138a, character A",
                      "7e, address 138b, character ~", "7f, address 138c", "20, address 138d",
                      "80, address 138e", "b6, address 138f, character ｶ", "83, address 1390, character キ",
                      // A trail byte reads as what the excerpt that starts with it begins with.
                      "4c, address 1391, character L", "93, address 1392, character 日",
                      "fa, address 1393, character 橳", "f0, address 1394", "40, address 1395, character @",
                      "83, address 1396"}));
}

TEST_F(ViewerPage, TheSelectedItemIsDescribedByTheReadoutAndWhereThePageLies) {
  // 12345 bytes: three pages, the last address 3038. Japanese text on the second page, with a line
  // end, and a tab and a line end near the end of the excerpt.
  std::string text = Letters(12345);
  const std::string japanese = "\x83\x65\x83\x4c\x83\x58\x83\x67\r\nABC";
  text.replace(5003, japanese.size(), japanese);
  text.replace(5003 + 38, 3, "\t\n ");
  Load(WriteFile(m_dir / "file", text), 5000);
  Select(3);

  QAccessibleInterface* pList = QAccessible::queryAccessibleInterface(ListView());
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->child(3)->text(QAccessible::Name), QStringLiteral("83, address 138b, character テ"));
  EXPECT_EQ(pList->child(3)->text(QAccessible::Description),
            QStringLiteral("Address 138b, Character テキスト  ABC") +
                QString::fromStdString(text.substr(5016, 25)) +
                QStringLiteral(", page 2 of 3, last address 3038"));
  EXPECT_EQ(pList->child(4)->text(QAccessible::Description), QString()) << "only the selected item";

  struct Case {
    LONGLONG nPageStart;
    int nItem;
    const char* pszDescription;
  };
  const Case cases[] = {
      {0, 0, "Address 0, Character ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN, page 1 of 3, last address 3038"},
      {10000, 2344, "Address 3038, Character U, page 3 of 3, last address 3038"},
  };
  for (const Case& c : cases) {
    Load(WriteFile(m_dir / "file", Letters(12345)), c.nPageStart);
    Select(c.nItem);
    EXPECT_EQ(pList->child(c.nItem)->text(QAccessible::Description).toStdString(), c.pszDescription);
  }
}

struct PageCase {
  const char* name;
  std::size_t nFileSize;
  LONGLONG nPageStart;
  int nItems;
  const char* pszFirst;  // first item, nullptr for an empty page
  const char* pszLast;
  const char* pszAddress;  // the readout right after the load
  int nSel;                // then another item selected, on a page that has items
  const char* pszSelected;
};

// The file counts 0, 1, ... 255, 0, ... so an item tells its offset modulo 256. Addresses are
// lower-case hexadecimal without leading zeros.
const PageCase kPages[] = {
    {"FirstOfThree", 12345, 0, 5000, "00", "87", "0", 31, "1f"},
    {"SecondOfThree", 12345, 5000, 5000, "88", "0f", "1388", 4999, "270f"},
    {"ShortLastPage", 12345, 10000, 2345, "10", "38", "2710", 2344, "3038"},
    {"EmptyFile", 0, 0, 0, nullptr, nullptr, "ffffffff", -1, nullptr},
    {"EmptyPageAtAnExactMultiple", 10000, 10000, 0, nullptr, nullptr, "270f", -1, nullptr},
};

class ViewerPages : public ViewerPage, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ViewerPages, ListAndReadoutMatchThePage) {
  const PageCase& c = GetParam();
  // A page of another file first, so nothing of it may survive into this one.
  Load(WriteFile(m_dir / "before", Letters(6000)), 0);
  Load(WriteFile(m_dir / "file", CountingBytes(c.nFileSize)), c.nPageStart);

  const std::vector<std::string> items = ItemTexts();
  ASSERT_EQ(static_cast<int>(items.size()), c.nItems);
  EXPECT_EQ(m_state.m_strPageText.GetLength(), c.nItems);
  EXPECT_EQ(Address(), c.pszAddress);
  if (c.nItems == 0) {
    EXPECT_EQ(m_state.m_listDump.GetCurSel(), LB_ERR);
    EXPECT_EQ(Chars(), "  ");
    EXPECT_EQ(m_state.m_progress.GetPos(), 0);
  } else {
    EXPECT_EQ(items.front(), c.pszFirst);
    EXPECT_EQ(items.back(), c.pszLast);
    EXPECT_EQ(m_state.m_listDump.GetCurSel(), 0);
    EXPECT_EQ(m_state.m_progress.GetPos(), 100);
    Select(c.nSel);
    EXPECT_EQ(Address(), c.pszSelected);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, ViewerPages, ::testing::ValuesIn(kPages),
                         [](const auto& test) { return std::string(test.param.name); });

// The bar draws at most once a frame, so the widget shows where the load began and ended, not every
// step between: a new page starts it at 0 and leaves it at exactly 100.
TEST_F(ViewerPage, ProgressStartsAtZeroAndEndsAtOneHundred) {
  Load(WriteFile(m_dir / "full", CountingBytes(5000)), 0);
  SettleBar();
  ASSERT_EQ(Bar()->value(), 100);

  // More than a frame (at most 1/24 s) after the last drawing, so the first step is drawn at once.
  QTest::qWait(60);
  std::vector<int> shown;
  QObject::connect(Bar(), &QProgressBar::valueChanged, [&](int nValue) { shown.push_back(nValue); });
  Load(WriteFile(m_dir / "three", "abc"), 0);
  EXPECT_EQ(m_state.m_progress.GetPos(), 100);
  SettleBar();

  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), 0);
  EXPECT_EQ(shown.back(), 100);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

struct ExcerptCase {
  const char* name;
  std::string bytes;
  int nSel;
  QString expected;
};

TEST_F(ViewerPage, ExcerptShowsUpToFortyBytesFromTheSelectionWithinThePage) {
  const std::string letters = Letters(6000);
  const ExcerptCase cases[] = {
      {"from the fourth byte", "ABCDEFGHIJ", 3, "  DEFGHIJ"},
      {"cut at forty", letters, 0, QString::fromLatin1("  ") + QString::fromStdString(letters.substr(0, 40))},
      // The file goes on past 5000, but the excerpt stops at the end of the page.
      {"stops at the page's end", letters, 4990,
       QString::fromLatin1("  ") + QString::fromStdString(letters.substr(4990, 10))},
      {"NUL as a space", std::string("A\0B", 3), 1, "   B"},
      // The page text keeps a character for a NUL at its very end too.
      {"NUL as the page's last byte", std::string("AB\0", 3), 1, "  B "},
      // 日本語 and a half-width katakana in Shift-JIS; a lone lead byte at the end forms no character.
      {"Shift-JIS", "\x93\xfa\x96\x7b\x8c\xea\xb1\x82", 0, QString::fromUtf8("  日本語ｱ\uFFFD")},
      // Starting on the trail byte of あ leaves a byte that forms no character, then い.
      {"from a trail byte", "\x82\xa0\x82\xa2", 1, QString::fromUtf8("  \uFFFDい")},
  };
  for (const ExcerptCase& c : cases) {
    Load(WriteFile(m_dir / "file", c.bytes), 0);
    Select(c.nSel);
    EXPECT_EQ(Chars(), c.expected) << c.name;
  }
}

TEST_F(ViewerPage, FileThatShrankSinceTheOpenListsOnlyWhatWasRead) {
  const std::string path = WriteFile(m_dir / "shrinks", Letters(DUMP_PAGE_SIZE) + "0123456789");
  View(path);
  ASSERT_EQ(m_state.m_nFileLength, 5010);
  ASSERT_EQ(::truncate(path.c_str(), 5004), 0);
  Click(IDC_NEXT);

  EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"30", "31", "32", "33"}));
  EXPECT_EQ(m_state.m_strPageText.GetString(), "0123");
  EXPECT_EQ(Chars(), "  0123");
  EXPECT_EQ(m_state.m_progress.GetPos(), 100);
}

// How a user's click or key moves the selection and reports it is the list's own; the viewer's
// part is the readout that follows each report.
TEST_F(ViewerPage, AUsersMoveInTheListUpdatesBothReadouts) {
  Load(WriteFile(m_dir / "file", Letters(12345)), 5000);
  QAbstractItemView* pView = ListView();
  ASSERT_NE(pView, nullptr);

  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(pView, &down);

  EXPECT_EQ(m_state.m_listDump.GetCurSel(), 1);
  EXPECT_EQ(Address(), "1389");
  EXPECT_EQ(Chars(), "  " + QString::fromStdString(Letters(12345).substr(5001, 40)));
}

}  // namespace
