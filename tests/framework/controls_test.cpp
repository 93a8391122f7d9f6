#include "framework/Dialog.h"
#include "framework/Edit.h"
#include "framework/ListBox.h"
#include "framework/ProgressCtrl.h"
#include "framework/qt/EditWidget.h"
#include "framework/qt/ListBoxView.h"
#include "framework/qt/Modeless.h"
#include "framework/qt/StaticLabel.h"
#include "framework/qt/Window.h"
#include "support/TestResources.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A window of the controls the tests reach, at the places and in the styles a dump's window gives
// them: a list of columns, a box that scrolls and is right-aligned, one that does not scroll and
// decodes Shift-JIS, a progress bar, a label for a path and a plain one.
enum : int { IDC_LIST = 1, IDC_ADDRESS, IDC_CHARS, IDC_PROGRESS, IDC_PATH, IDC_LABEL };
constexpr UINT kDialogId = 1;
// clang-format off
constexpr AFX_DLGITEM kItems[] = {
    {.nID = IDC_LIST, .lpszClass = "ListBox", .lpszText = "",
     .x = 13, .y = 30, .cx = 250, .cy = 143,
     .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_MULTICOLUMN |
                LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL,
     .lpszAccessibleName = "Dump"},
    {.nID = IDC_ADDRESS, .lpszClass = "Edit", .lpszText = "",
     .x = 88, .y = 1, .cx = 53, .cy = 14,
     .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL, .dwExStyle = WS_EX_RIGHT},
    {.nID = IDC_CHARS, .lpszClass = "Edit", .lpszText = "",
     .x = 88, .y = 15, .cx = 175, .cy = 14, .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER, .nCodePage = CP_SJIS,
     .lpszAccessibleName = "Character"},
    {.nID = IDC_PROGRESS, .lpszClass = "msctls_progress32", .lpszText = "",
     .x = 13, .y = 211, .cx = 250, .cy = 12, .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER},
    {.nID = IDC_PATH, .lpszClass = "Static", .lpszText = "",
     .x = 14, .y = 200, .cx = 248, .cy = 8, .dwStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_PATHELLIPSIS},
    {.nID = IDC_LABEL, .lpszClass = "Static", .lpszText = "",
     .x = 146, .y = 4, .cx = 43, .cy = 8, .dwStyle = WS_CHILD | WS_VISIBLE | WS_GROUP},
};
// clang-format on
constexpr AFX_DLGTEMPLATE kTemplate = TestDialog(kDialogId, 267, 227, kItems);
[[maybe_unused]] const BOOL registered = SetTestResources(kTemplate);

// Just enough of a dialog class to count what reaches it.
class ControlsDlg : public CDialog {
public:
  ControlsDlg() : CDialog(kDialogId) {}

  int m_nSelChanges = 0;
  int m_nOK = 0;
  int m_nAccNames = 0;

protected:
  void OnSelchangeDump() { ++m_nSelChanges; }
  // Names the first ten items and describes them; item 11 reads as a character in Shift-JIS; the
  // others read as their text.
  void OnGetAccNameDump(NMHDR* pNMHDR, LRESULT* /*pResult*/) {
    ++m_nAccNames;
    auto* pInfo = static_cast<NMLBACCNAME*>(pNMHDR);
    if (pInfo->iItem < 10) {
      pInfo->strText = CString("item ") + std::to_string(pInfo->iItem).c_str();
      pInfo->strDescription = CString("about item ") + std::to_string(pInfo->iItem).c_str();
    } else if (pInfo->iItem == 11) {
      pInfo->strText = "\x83\x4c";
      pInfo->nCodePage = CP_SJIS;
    }
  }
  void OnOK() override { ++m_nOK; }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ControlsDlg, CDialog)
  // clang-format off
  OnCommand(LBN_SELCHANGE, IDC_LIST, &ControlsDlg::OnSelchangeDump),
  OnNotify(LBN_GETACCNAME, IDC_LIST, &ControlsDlg::OnGetAccNameDump),
  // clang-format on
END_MESSAGE_MAP()

void Drain() {
  QApplication::processEvents();
  QApplication::processEvents();
}

void Click(QWidget* pTarget, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF global = pTarget->mapToGlobal(QPointF(pos));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton,
                    modifiers);
  QApplication::sendEvent(pTarget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton,
                      modifiers);
  QApplication::sendEvent(pTarget, &release);
}

std::string Hex(int nByte) {
  char sz[3];
  std::snprintf(sz, sizeof sz, "%02x", nByte & 0xFF);
  return sz;
}

class ControlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(qtport::ShowModeless(m_dlg));
    ASSERT_TRUE(m_list.SubclassDlgItem(IDC_LIST, &m_dlg));
    ASSERT_TRUE(m_address.SubclassDlgItem(IDC_ADDRESS, &m_dlg));
    ASSERT_TRUE(m_chars.SubclassDlgItem(IDC_CHARS, &m_dlg));
    ASSERT_TRUE(m_progress.SubclassDlgItem(IDC_PROGRESS, &m_dlg));
    m_dlg.m_hWnd->show();
    Drain();
  }
  void TearDown() override {
    m_list.Detach();
    m_address.Detach();
    m_chars.Detach();
    m_progress.Detach();
    m_dlg.DestroyWindow();
  }

  [[nodiscard]] QAbstractItemView* View() const { return static_cast<QAbstractItemView*>(m_list.m_hWnd); }
  [[nodiscard]] QLineEdit* Box(const CEdit& edit) const { return static_cast<QLineEdit*>(edit.m_hWnd); }
  [[nodiscard]] QRect ItemRect(int nIndex) const {
    return View()->visualRect(View()->model()->index(nIndex, 0));
  }
  void Fill(int nCount) {
    m_list.ResetContent();
    for (int i = 0; i < nCount; ++i) {
      m_list.AddString(Hex(i).c_str());
    }
  }

  ControlsDlg m_dlg;
  CListBox m_list;
  CEdit m_address;
  CEdit m_chars;
  CProgressCtrl m_progress;
};

// ---- the list box ----

TEST_F(ControlsTest, OnlyTheUsersSelectionChangesAreNotified) {
  Fill(40);
  m_list.SetColumnWidth(20);
  EXPECT_EQ(m_list.SetCurSel(3), 3);
  EXPECT_EQ(m_list.GetCurSel(), 3);
  EXPECT_EQ(m_dlg.m_nSelChanges, 0);

  QWidget* pViewport = View()->viewport();
  Click(pViewport, ItemRect(20).center());
  EXPECT_EQ(m_list.GetCurSel(), 20);
  EXPECT_EQ(m_dlg.m_nSelChanges, 1);

  // Each key moves the selection and reports it once; left and right move by a column.
  struct KeyCase {
    Qt::Key nKey;
    int nExpected;
  };
  const KeyCase keys[] = {
      {Qt::Key_Down, 21}, {Qt::Key_Up, 20},  {Qt::Key_Right, 36}, {Qt::Key_Left, 20},
      {Qt::Key_End, 39},  {Qt::Key_Home, 0}, {Qt::Key_2, 32},  // typing "2" finds the first item from "2"
  };
  int nNotified = 1;
  for (const KeyCase& key : keys) {
    QTest::keyClick(View(), key.nKey);
    EXPECT_EQ(m_list.GetCurSel(), key.nExpected) << "key " << key.nKey;
    EXPECT_EQ(m_dlg.m_nSelChanges, ++nNotified) << "key " << key.nKey;
  }

  // The one selection cannot be cleared by the user: not by Ctrl+click, not beside the items.
  Click(pViewport, ItemRect(32).center(), Qt::ControlModifier);
  EXPECT_EQ(m_list.GetCurSel(), 32);
  Click(pViewport, QPoint(ItemRect(39).center().x(), ItemRect(39).bottom() + 4));
  EXPECT_EQ(m_list.GetCurSel(), 32);

  m_list.SetCurSel(5);
  m_list.ResetContent();
  EXPECT_EQ(m_dlg.m_nSelChanges, nNotified);
}

TEST_F(ControlsTest, AddStringAppendsUnsortedAndBadSelectionsSelectNothing) {
  EXPECT_EQ(m_list.GetCount(), 0);
  EXPECT_EQ(m_list.SetCurSel(0), LB_ERR);  // an empty list
  EXPECT_EQ(m_list.GetCurSel(), -1);

  EXPECT_EQ(m_list.AddString("ff"), 0);
  EXPECT_EQ(m_list.AddString("00"), 1);
  EXPECT_EQ(m_list.AddString("80"), 2);
  EXPECT_EQ(m_list.GetCount(), 3);
  EXPECT_EQ(m_list.GetText(0), CString("ff"));
  EXPECT_EQ(m_list.GetText(1), CString("00"));
  EXPECT_EQ(m_list.GetText(2), CString("80"));
  EXPECT_EQ(m_list.GetCurSel(), -1);

  EXPECT_EQ(m_list.SetCurSel(2), 2);
  EXPECT_EQ(m_list.SetCurSel(3), LB_ERR);
  EXPECT_EQ(m_list.GetCurSel(), -1);
  EXPECT_EQ(m_list.SetCurSel(1), 1);
  EXPECT_EQ(m_list.SetCurSel(-1), LB_ERR);
  EXPECT_EQ(m_list.GetCurSel(), -1);

  m_list.SetCurSel(0);
  m_list.ResetContent();
  EXPECT_EQ(m_list.GetCount(), 0);
  EXPECT_EQ(m_list.GetCurSel(), -1);
  EXPECT_EQ(m_list.SetCurSel(0), LB_ERR);
  EXPECT_EQ(m_dlg.m_nSelChanges, 0);
}

TEST_F(ControlsTest, ItemsAppendedWithinOneHandlerAreSeenAtOnce) {
  // No event loop runs between the appends and the queries, as in a page load.
  Fill(5000);
  EXPECT_EQ(m_list.SetCurSel(4999), 4999);
  EXPECT_EQ(View()->indexAt(ItemRect(4999).center()).row(), 4999);

  QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(View());
  ASSERT_NE(pAccessible, nullptr);
  EXPECT_EQ(pAccessible->text(QAccessible::Name), QStringLiteral("Dump"));
  m_list.ResetContent();
  for (int i = 0; i < 20; ++i) {
    m_list.AddString(Hex(i).c_str());
  }
  ASSERT_EQ(pAccessible->tableInterface()->rowCount(), 20);
  EXPECT_EQ(pAccessible->child(10)->text(QAccessible::Name), QStringLiteral("0a"));
  EXPECT_EQ(pAccessible->child(9)->text(QAccessible::Name), QStringLiteral("item 9"));

  // Type-ahead searches the fresh items too.
  m_list.AddString("c3");
  QTest::keyClick(View(), Qt::Key_C);
  EXPECT_EQ(m_list.GetCurSel(), 20);
}

TEST_F(ControlsTest, TheParentIsAskedForAnItemsWordsOnlyWhenAScreenReaderReadsIt) {
  Fill(5000);
  m_list.SetCurSel(4000);
  View()->viewport()->repaint();
  EXPECT_EQ(m_dlg.m_nAccNames, 0) << "a page load and its painting ask nothing";

  QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(View());
  ASSERT_NE(pAccessible, nullptr);
  EXPECT_EQ(pAccessible->child(3)->text(QAccessible::Name), QStringLiteral("item 3"));
  EXPECT_EQ(pAccessible->child(4000)->text(QAccessible::Name), QStringLiteral("a0"));
  EXPECT_EQ(m_dlg.m_nAccNames, 2);

  // The parent's description follows the name; its words are decoded in the code page it names.
  EXPECT_EQ(pAccessible->child(3)->text(QAccessible::Description), QStringLiteral("about item 3"));
  EXPECT_EQ(pAccessible->child(4000)->text(QAccessible::Description), QString());
  EXPECT_EQ(pAccessible->child(11)->text(QAccessible::Name), QStringLiteral("キ"));
}

TEST_F(ControlsTest, AReviewOfTheWindowReadsTheItemsThatShowAsLinesOfTextAndEveryItemStaysACell) {
  m_list.SetColumnWidth(20);
  Fill(5000);
  Drain();
  QAccessibleInterface* pList = QAccessible::queryAccessibleInterface(View());
  ASSERT_NE(pList, nullptr);
  QAccessibleTextInterface* pText = pList->textInterface();
  ASSERT_NE(pText, nullptr);
  // The table is told of no children to walk; its items are its cells all the same.
  EXPECT_EQ(pList->childCount(), 0);
  EXPECT_EQ(pList->tableInterface()->rowCount(), 5000);
  ASSERT_NE(pList->child(4000), nullptr);
  EXPECT_EQ(pList->child(4000)->tableCellInterface()->rowIndex(), 4000);
  EXPECT_EQ(pList->indexOfChild(pList->tableInterface()->cellAt(4000, 0)), 4000);
  EXPECT_TRUE(pList->child(4000)->state().invisible);

  // 16 items a column, 20 pixels a column: a line for each of the 16 heights, holding the items of
  // the columns that begin inside the viewport, as they are drawn. Items read as their text.
  const auto lines = [this](int nFirstColumn) {
    const int nColumns = (View()->viewport()->width() + 19) / 20;
    QStringList expected;
    for (int nRow = 0; nRow < 16; ++nRow) {
      QStringList line;
      for (int nColumn = nFirstColumn; nColumn < nFirstColumn + nColumns && nColumn * 16 + nRow < 5000;
           ++nColumn) {
        line.append(QString::fromStdString(Hex(nColumn * 16 + nRow)));
      }
      expected.append(line.join(QLatin1Char(' ')));
    }
    return expected.join(QLatin1Char('\n'));
  };
  const QString strTop = lines(0);
  ASSERT_EQ(pText->text(0, pText->characterCount()), strTop);
  // The second line, as a reader takes it, with its line break.
  int nStart = 0;
  int nEnd = 0;
  const int nSecond = static_cast<int>(strTop.indexOf(QLatin1Char('\n'))) + 1;
  EXPECT_EQ(pText->textAtOffset(nSecond + 1, QAccessible::LineBoundary, &nStart, &nEnd),
            strTop.section(QLatin1Char('\n'), 1, 1) + QLatin1Char('\n'));
  EXPECT_EQ(nStart, nSecond);

  // Each character is drawn within its item, the space after an item too; a point finds the
  // character drawn there.
  const auto global = [this](const QRect& rect) {
    return QRect(View()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
  };
  const int nItem17 = static_cast<int>(strTop.indexOf(QStringLiteral("\n01 11 "))) + 4;  // "11", item 17
  ASSERT_EQ(strTop.mid(nItem17, 2), QStringLiteral("11"));
  const QRect item17 = global(ItemRect(17));
  for (int i = 0; i < 3; ++i) {
    const QRect rect = pText->characterRect(nItem17 + i);
    EXPECT_TRUE(item17.contains(rect) && !rect.isEmpty()) << "character " << i << " of item 17";
  }
  EXPECT_LT(pText->characterRect(nItem17).right(), pText->characterRect(nItem17 + 1).left());
  EXPECT_EQ(pText->offsetAtPoint(pText->characterRect(nItem17 + 1).center()), nItem17 + 1);
  // The last column shows in part (or the viewport ends with a whole one): nothing is placed past
  // the viewport's edge.
  const QRect viewport = global(View()->viewport()->rect());
  for (int i = 0; i < strTop.size(); ++i) {
    const QRect rect = pText->characterRect(i);
    ASSERT_TRUE(rect.isNull() || viewport.contains(rect)) << "character " << i << " at " << rect.x();
  }
  EXPECT_EQ(pText->characterRect(-1), QRect());
  EXPECT_EQ(pText->characterRect(static_cast<int>(strTop.size())), QRect());

  // Scrolled to the end, the lines hold the columns that show there.
  m_list.SetCurSel(4999);
  Drain();
  const int nFirstColumn = View()->horizontalScrollBar()->value() / 20;
  ASSERT_GT(nFirstColumn, 0);
  EXPECT_EQ(pText->text(0, pText->characterCount()), lines(nFirstColumn));
  EXPECT_EQ(pList->focusChild(), pList->child(4999));

  // A list that does not show has nothing to read.
  View()->hide();
  EXPECT_EQ(pText->characterCount(), 0);
  View()->show();
}

TEST_F(ControlsTest, AShiftJisBoxTellsAReaderItsTextIsJapanese) {
  struct Case {
    const CEdit* pEdit;
    const char* pszText;
    QString expected;
  };
  const Case cases[] = {
      {&m_chars, "  \x83\x65\x83\x4c\x83\x58\x83\x67", QStringLiteral("language:ja;")},
      {&m_address, "1388", QString()},
  };
  for (const Case& c : cases) {
    CEdit& edit = const_cast<CEdit&>(*c.pEdit);
    edit.SetSel(0, -1);
    edit.ReplaceSel(c.pszText);
    QAccessibleInterface* pBox = QAccessible::queryAccessibleInterface(Box(edit));
    ASSERT_NE(pBox, nullptr);
    ASSERT_NE(pBox->textInterface(), nullptr);
    int nStart = -1;
    int nEnd = -1;
    EXPECT_EQ(pBox->textInterface()->attributes(1, &nStart, &nEnd), c.expected) << c.pszText;
    EXPECT_EQ(pBox->textInterface()->text(0, pBox->textInterface()->characterCount()), Box(edit)->text());
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(Box(edit)->text(), QStringLiteral("  テキスト"));
      EXPECT_EQ(nStart, 0);
      EXPECT_EQ(nEnd, 6);
      EXPECT_EQ(pBox->role(), QAccessible::EditableText);
      EXPECT_EQ(pBox->text(QAccessible::Name), QStringLiteral("Character"));
      // Its characters lie left to right where the box draws them.
      const QRect first = pBox->textInterface()->characterRect(2);
      const QRect second = pBox->textInterface()->characterRect(3);
      EXPECT_TRUE(first.isValid() && second.isValid());
      EXPECT_LT(first.left(), second.left());
      EXPECT_TRUE(Box(edit)->rect().contains(Box(edit)->mapFromGlobal(first.center())));
      EXPECT_EQ(pBox->textInterface()->offsetAtPoint(first.center()), 2);
    }
  }
}

// ---- labels and window texts ----

TEST_F(ControlsTest, APathLabelKeepsTheStartAndTheNameOfAPathTooLongForIt) {
  CWnd* pPath = m_dlg.GetDlgItem(IDC_PATH);
  auto* pLabel = qobject_cast<qtport::StaticLabel*>(pPath->GetSafeHwnd());
  ASSERT_NE(pLabel, nullptr);
  // 221 characters: folders, then the name.
  std::string path = "/home/user";
  while (path.size() < 202) {
    path += "/a-rather-long-folder-name";
  }
  path = path.substr(0, 202) + "/japanese-notes.txt";
  ASSERT_EQ(path.size(), 221U);
  pPath->SetWindowText(path.c_str());

  const QString whole = QString::fromStdString(path);
  const QString drawn = pLabel->DrawnText();
  ASSERT_GT(pLabel->fontMetrics().horizontalAdvance(whole), pLabel->contentsRect().width());
  EXPECT_LE(pLabel->fontMetrics().horizontalAdvance(drawn), pLabel->contentsRect().width());
  EXPECT_TRUE(drawn.startsWith(QStringLiteral("/home/user/a-rather"))) << drawn.toStdString();
  EXPECT_TRUE(drawn.endsWith(QStringLiteral("…/japanese-notes.txt"))) << drawn.toStdString();
  EXPECT_EQ(pLabel->toolTip(), whole);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(pLabel)->text(QAccessible::Name), whole);
  EXPECT_EQ(pPath->GetWindowText(), CString(path.c_str()));

  // A path that fits is drawn whole, with no tooltip.
  pPath->SetWindowText("/tmp/a.txt");
  EXPECT_EQ(pLabel->DrawnText(), QStringLiteral("/tmp/a.txt"));
  EXPECT_EQ(pLabel->toolTip(), QString());
}

TEST_F(ControlsTest, ALabelShowsWhatItsTextHoldsAndObeysNone) {
  struct Case {
    const char* pszText;
    const char* pszShown;
  };
  const Case cases[] = {
      {"/tmp/\xE2\x80\xAEgnp.exe", "/tmp/\\u202egnp.exe"},  // a right-to-left override
      {"/tmp/two\nlines", "/tmp/two\\nlines"},
      {"/tmp/tab\there\x1b[31m", "/tmp/tab\\there\\x1b[31m"},
      {"/tmp/back\\slash", "/tmp/back\\\\slash"},
      {"/tmp/日本語 & more", "/tmp/日本語 & more"},
      // Names in other encodings, each byte that forms no character as itself: "テスト" in code
      // page 932, "café" in Latin-1.
      {"/tmp/\x83\x65\x83\x58\x83\x67.txt", "/tmp/\\x83e\\x83X\\x83g.txt"},
      {"/tmp/caf\xE9.bin", "/tmp/caf\\xe9.bin"},
  };
  for (const int nID : {IDC_PATH, IDC_LABEL}) {
    CWnd* pWnd = m_dlg.GetDlgItem(nID);
    auto* pLabel = qobject_cast<QLabel*>(pWnd->GetSafeHwnd());
    ASSERT_NE(pLabel, nullptr);
    for (const Case& c : cases) {
      pWnd->SetWindowText(c.pszText);
      EXPECT_EQ(pLabel->text(), QString::fromUtf8(c.pszShown)) << c.pszText;
      EXPECT_EQ(QAccessible::queryAccessibleInterface(pLabel)->text(QAccessible::Name),
                QString::fromUtf8(c.pszShown));
      EXPECT_EQ(pWnd->GetWindowText(), CString(c.pszText));
    }
  }
}

TEST_F(ControlsTest, AScreenReaderMeetsTheListAsATableOfOneColumnWithAnItemARow) {
  Fill(20);
  m_list.SetCurSel(5);
  QAccessibleInterface* pList = QAccessible::queryAccessibleInterface(View());
  ASSERT_NE(pList, nullptr);
  ASSERT_NE(pList->tableInterface(), nullptr);
  EXPECT_EQ(pList->role(), QAccessible::Table);
  EXPECT_EQ(pList->tableInterface()->rowCount(), 20);
  EXPECT_EQ(pList->tableInterface()->columnCount(), 1);

  QAccessibleInterface* pItem = pList->child(5);
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(pList->tableInterface()->cellAt(5, 0), pItem);
  EXPECT_EQ(pList->tableInterface()->selectedCells(), QList<QAccessibleInterface*>{pItem});
  EXPECT_EQ(pList->focusChild(), pItem);
  EXPECT_EQ(pItem->tableCellInterface()->rowIndex(), 5);
  EXPECT_EQ(pList->indexOfChild(pList->child(7)), 7);
  EXPECT_TRUE(pItem->state().selected && pItem->state().focused);
  EXPECT_FALSE(pList->child(7)->state().selected || pList->child(7)->state().focused);
  EXPECT_EQ(pItem->parent(), pList);
  // The scroll bar's frame names the list as its parent, but is no item of it.
  EXPECT_EQ(pList->indexOfChild(
                QAccessible::queryAccessibleInterface(View()->horizontalScrollBar()->parentWidget())),
            -1);

  // A new page reads as the new page, also where no screen reader saw the change.
  Fill(3);
  EXPECT_EQ(pList->tableInterface()->rowCount(), 3);
  EXPECT_EQ(pList->child(7), nullptr);
  EXPECT_EQ(pList->child(1)->text(QAccessible::Name), QStringLiteral("item 1"));

  // Choosing an item through the screen reader is the user's choice, and is notified.
  EXPECT_TRUE(pList->tableInterface()->selectRow(2));
  EXPECT_EQ(m_list.GetCurSel(), 2);
  EXPECT_EQ(m_dlg.m_nSelChanges, 1);
  EXPECT_FALSE(pList->tableInterface()->selectRow(3));
}

TEST_F(ControlsTest, ColumnsHoldSixteenItems) {
  m_list.SetColumnWidth(20);
  Fill(5000);
  Drain();
  const int cyItem = View()->fontMetrics().height();
  for (int k = 0; k < 5000; ++k) {
    const QRect rect = ItemRect(k);
    ASSERT_EQ(rect.left(), (k / 16) * 20) << "item " << k;
    ASSERT_EQ(rect.top(), (k % 16) * cyItem) << "item " << k;
  }

  // Other heights: a column holds as many items as fit whole, also when they fit exactly.
  const int cyFrame = View()->height() - View()->viewport()->height();
  const QSize size = View()->size();
  for (const int nRows : {15, 16, 17}) {
    for (const int cyClient : {nRows * cyItem, (nRows + 1) * cyItem - 1}) {
      View()->resize(size.width(), cyClient + cyFrame);
      Drain();
      EXPECT_EQ(ItemRect(nRows - 1).left(), 0) << "client height " << cyClient;
      EXPECT_EQ(ItemRect(nRows).left(), 20) << "client height " << cyClient;
    }
  }
  View()->resize(size);
  Drain();

  EXPECT_FALSE(View()->verticalScrollBar()->isVisible());
  EXPECT_TRUE(View()->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(View()->horizontalScrollBar()->isEnabled());

  // A few items need no scrolling, and the bar stays, disabled.
  Fill(3);
  Drain();
  EXPECT_TRUE(View()->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(View()->horizontalScrollBar()->isEnabled());
}

// The extended style's bits are not the style's: WS_EX_CLIENTEDGE is the same bit as LBS_MULTICOLUMN.
TEST_F(ControlsTest, AListWithAClientEdgeAndOneColumnKeepsItsOneColumn) {
  constexpr DWORD kOneColumn = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY;
  const AFX_DLGITEM item = UnplacedItem("ListBox", kOneColumn, WS_EX_CLIENTEDGE);
  std::unique_ptr<QWidget> pWidget(qtport::CreateListBox(item, m_dlg.m_hWnd));
  auto* pView = static_cast<QAbstractItemView*>(pWidget.get());
  pView->setGeometry(0, 0, 100, 5 * pView->fontMetrics().height() + 2);
  pView->show();
  CListBox list;
  list.Attach(pWidget.get());
  for (int i = 0; i < 20; ++i) {
    list.AddString(Hex(i).c_str());
  }
  Drain();
  const QRect rect = pView->visualRect(pView->model()->index(10, 0));
  EXPECT_EQ(rect.left(), 0) << "item 10 lies below the others, not in a column of its own";
  EXPECT_EQ(rect.top(), 10 * pView->fontMetrics().height());
  EXPECT_TRUE(pView->verticalScrollBar()->isVisible());
  EXPECT_FALSE(pView->horizontalScrollBar()->isVisible());
  EXPECT_GT(pView->frameWidth(), 0) << "the client edge is drawn";
  list.Detach();
}

TEST_F(ControlsTest, ItemsAreDrawnInTheFontTheListHasNow) {
  m_list.SetColumnWidth(20);
  Fill(300);
  m_list.SetCurSel(5);
  Drain();
  static_cast<void>(View()->viewport()->grab());  // drawn once in the dialog's font

  QFont font = View()->font();
  font.setPointSize(font.pointSize() * 2);
  font.setBold(true);
  View()->setFont(font);
  m_list.SetColumnWidth(40);
  Drain();

  // A list that has only ever known the new font.
  const AFX_DLGITEM item =
      UnplacedItem("ListBox", qtport::WindowStyle(View()), qtport::WindowExStyle(View()));
  std::unique_ptr<QWidget> pFresh(qtport::CreateListBox(item, m_dlg.m_hWnd));
  pFresh->setGeometry(View()->geometry());
  pFresh->setFont(font);
  CListBox fresh;
  fresh.Attach(pFresh.get());
  fresh.SetColumnWidth(40);
  for (int i = 0; i < 300; ++i) {
    fresh.AddString(Hex(i).c_str());
  }
  fresh.SetCurSel(5);
  Drain();
  const QImage expected = static_cast<QAbstractItemView*>(pFresh.get())->viewport()->grab().toImage();
  fresh.Detach();
  EXPECT_EQ(View()->viewport()->grab().toImage(), expected);
}

// Every item shows its own text wherever the list has been: the list keeps a picture of each text it
// has drawn and finds it again by the text's bytes, so an item drawn with another's picture would
// show here. Short texts (found by their bytes as a number), long ones, more texts than the quick
// finding holds, in every column the list scrolls through.
TEST_F(ControlsTest, EveryItemShowsItsOwnTextAsDrawnOnItsOwn) {
  m_list.SetColumnWidth(20);
  m_list.ResetContent();
  std::vector<std::string> texts;
  for (int i = 0; i < 1200; ++i) {
    std::string text = i < 256 ? Hex(i) : std::to_string(i * 7919).substr(0, 1 + i % 7);
    if (i % 97 == 0) {
      text = "long item " + std::to_string(i);  // cut at the column's edge
    }
    texts.push_back(text);
    m_list.AddString(text.c_str());
  }
  Drain();
  QWidget* pViewport = View()->viewport();
  const QFont font = View()->font();
  const QFontMetricsF metrics(font);
  const QPalette::ColorGroup group = View()->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
  const auto drawnAlone = [&](const std::string& text, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(View()->palette().color(group, QPalette::Base));
    QPainter painter(&image);
    painter.setPen(View()->palette().color(group, QPalette::Text));
    painter.setFont(font);
    painter.setClipRect(QRect(QPoint(0, 0), size));
    // From the left with a small indent, centred in the item's height.
    painter.drawText(
        QPointF(2, (size.height() - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent()),
        QString::fromStdString(text));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
  };
  int nChecked = 0;
  for (int nSelect = 0; nSelect < 1200; nSelect += 300) {
    m_list.SetCurSel(nSelect);
    Drain();
    const QImage shown = pViewport->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int i = 0; i < 1200; ++i) {
      const QRect rect = ItemRect(i);
      if (i == nSelect || !QRect(QPoint(0, 0), pViewport->size()).contains(rect)) {
        continue;
      }
      ASSERT_EQ(shown.copy(rect), drawnAlone(texts[i], rect.size()))
          << "item " << i << " \"" << texts[i] << "\"";
      ++nChecked;
    }
  }
  EXPECT_GT(nChecked, 0);
}

// The largest difference of a colour channel between two images of one size, 256 when the sizes
// differ. A bar or a box's frame kept as an image and drawn again may differ from one drawn afresh by
// one step of a channel where its edges are blended.
int LargestDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) {
    return 256;
  }
  const QImage left = a.convertToFormat(QImage::Format_ARGB32);
  const QImage right = b.convertToFormat(QImage::Format_ARGB32);
  int nLargest = 0;
  for (int y = 0; y < left.height(); ++y) {
    for (int x = 0; x < left.width(); ++x) {
      const QRgb p = left.pixel(x, y);
      const QRgb q = right.pixel(x, y);
      nLargest = std::max({nLargest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                           std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return nLargest;
}

// ---- the edit boxes ----

TEST_F(ControlsTest, ReplaceSelReplacesTheSelectionWithoutAnUndoStep) {
  QLineEdit* pBox = Box(m_address);
  m_address.SetSel(0, -1);
  m_address.ReplaceSel("1388");
  EXPECT_EQ(pBox->text(), QStringLiteral("1388"));
  m_address.SetSel(0, -1);
  m_address.ReplaceSel("ffffffff");
  EXPECT_EQ(pBox->text(), QStringLiteral("ffffffff"));
  EXPECT_EQ(pBox->cursorPosition(), 8);
  EXPECT_FALSE(pBox->isUndoAvailable());

  // A part of the text, and no selection at all: the text goes in at the caret.
  m_address.SetSel(2, 4);
  m_address.ReplaceSel("--");
  EXPECT_EQ(pBox->text(), QStringLiteral("ff--ffff"));
  EXPECT_EQ(pBox->cursorPosition(), 4);
  m_address.ReplaceSel("+");
  EXPECT_EQ(pBox->text(), QStringLiteral("ff--+ffff"));

  // The excerpt box decodes its text as Shift-JIS and keeps control characters.
  m_chars.SetSel(0, -1);
  m_chars.ReplaceSel("  \x82\xa0\n\tA");
  EXPECT_EQ(Box(m_chars)->text(), QStringLiteral("  あ\n\tA"));
}

TEST_F(ControlsTest, BoxesAreStyledFromTheTemplateAndLeaveEnterToTheDialog) {
  for (const CEdit* pEdit : {&m_address, &m_chars}) {
    QLineEdit* pBox = Box(*pEdit);
    EXPECT_FALSE(pBox->isReadOnly());
    EXPECT_TRUE(pBox->hasFrame());
    EXPECT_EQ(pBox->focusPolicy(), Qt::ClickFocus);
  }
  EXPECT_TRUE(Box(m_address)->alignment() & Qt::AlignRight);
  EXPECT_TRUE(Box(m_chars)->alignment() & Qt::AlignLeft);

  Box(m_chars)->setFocus();
  QTest::keyClick(Box(m_chars), Qt::Key_Return);
  EXPECT_EQ(m_dlg.m_nOK, 1);
}

// Counts the changes of style a widget is told of.
class StyleChangeCounter : public QObject {
public:
  explicit StyleChangeCounter(QWidget* pWidget) { pWidget->installEventFilter(this); }

  int m_nChanges = 0;

protected:
  bool eventFilter(QObject* /*pWatched*/, QEvent* pEvent) override {
    m_nChanges += pEvent->type() == QEvent::StyleChange ? 1 : 0;
    return false;
  }
};

TEST_F(ControlsTest, TheBoxesLookAsTheStyleDrawsThemInEachState) {
  QLineEdit* pBox = Box(m_address);
  m_address.SetSel(0, -1);
  m_address.ReplaceSel("1388");
  // Qt's own box beside it, given the same text, place, alignment, palette and state each time.
  const QSize made = pBox->size();
  QLineEdit reference(m_dlg.m_hWnd);
  reference.setGeometry(pBox->geometry());
  reference.setAlignment(pBox->alignment());
  reference.setText(pBox->text());
  reference.show();
  QPalette changed = pBox->palette();
  changed.setColor(QPalette::Base, QColor(0xf0, 0xf0, 0xa0));
  changed.setColor(QPalette::Window, QColor(0x30, 0x60, 0x90));

  struct Step {
    const char* pszWhat;
    std::function<void(QLineEdit*)> change;
  };
  const Step steps[] = {
      {"as made", [](QLineEdit*) {}},
      {"with the focus", [](QLineEdit* p) { p->setFocus(); }},
      {"another palette", [&](QLineEdit* p) { p->setPalette(changed); }},
      {"another size", [](QLineEdit* p) { p->resize(p->width() + 20, p->height() + 4); }},
      {"read-only", [](QLineEdit* p) { p->setReadOnly(true); }},
      {"disabled", [](QLineEdit* p) { p->setEnabled(false); }},
      {"enabled again", [](QLineEdit* p) { p->setEnabled(true); }},
  };
  for (const Step& step : steps) {
    // The focus is one box's at a time: each is drawn in the state the step leaves it in, then loses it.
    step.change(&reference);
    Drain();
    const QImage expected = reference.grab().toImage();
    step.change(pBox);
    Drain();
    EXPECT_LE(LargestDifference(pBox->grab().toImage(), expected), 1) << step.pszWhat;
    pBox->clearFocus();
    reference.clearFocus();
  }

  // A new application style, and back: both boxes are drawn again in it by themselves, as the
  // window shows them, and not from a panel kept from the style before (the old style is deleted,
  // and the new one may be made at its address).
  // Both at the size made, and Qt's moved to free ground below the list, where the window shows it
  // whole.
  pBox->resize(made);
  reference.setGeometry(QRect(QPoint(pBox->x(), View()->geometry().bottom() + 4), made));
  // Each is told of the new style as Qt's own box is, and lays its line out again for it.
  StyleChangeCounter toBox(pBox);
  StyleChangeCounter toReference(&reference);
  const QString original = QApplication::style()->name();
  for (const QString& name : {QStringLiteral("Windows"), original}) {
    QApplication::setStyle(name);
    Drain();
    EXPECT_EQ(toBox.m_nChanges, toReference.m_nChanges) << name.toStdString();
    const QImage shown = m_dlg.m_hWnd->screen()->grabWindow(m_dlg.m_hWnd->winId()).toImage();
    // The box's last row lies under the box below it.
    const QSize part(made.width(), made.height() - 1);
    const QRect box(pBox->mapTo(m_dlg.m_hWnd, QPoint(0, 0)), part);
    const QRect ref(reference.mapTo(m_dlg.m_hWnd, QPoint(0, 0)), part);
    EXPECT_LE(LargestDifference(shown.copy(box), shown.copy(ref)), 1) << name.toStdString();
    EXPECT_LE(LargestDifference(pBox->grab().toImage(), reference.grab().toImage()), 1) << name.toStdString();
  }
}

// The left part of the box as drawn, as far as the first characters reach: the same with a long
// text as with only its start when the box shows its text from the first character.
QImage LeftPart(QLineEdit* pBox) {
  const int cx = pBox->fontMetrics().horizontalAdvance(QStringLiteral("  ABCDEFGH"));
  return pBox->grab().toImage().copy(0, 0, cx, pBox->height());
}

TEST_F(ControlsTest, ABoxThatDoesNotScrollShowsItsFirstCharacterAfterALongReplace) {
  const CString strLong(
      "  ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  QLineEdit* pBox = Box(m_chars);
  m_chars.SetSel(0, -1);
  m_chars.ReplaceSel(strLong.Mid(0, 16));
  const QImage start = LeftPart(pBox);
  m_chars.SetSel(0, -1);
  m_chars.ReplaceSel(strLong);
  ASSERT_GT(pBox->fontMetrics().horizontalAdvance(pBox->text()), pBox->width());
  EXPECT_EQ(pBox->cursorPosition(), strLong.GetLength());
  EXPECT_EQ(LeftPart(pBox), start);

  // A click still puts the caret where the characters are drawn.
  QStyleOptionFrame option;
  option.initFrom(pBox);
  option.lineWidth = pBox->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, pBox);
  const QRect contents = pBox->style()->subElementRect(QStyle::SE_LineEditContents, &option, pBox);
  const int x = contents.x() + 2 + pBox->fontMetrics().horizontalAdvance(QStringLiteral("  ABCD")) + 1;
  Click(pBox, QPoint(x, pBox->height() / 2));
  EXPECT_EQ(pBox->cursorPosition(), 6);

  // The same check tells a box that scrolls: it shows the caret at the end instead.
  const AFX_DLGITEM item = UnplacedItem("Edit", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL);
  std::unique_ptr<QWidget> pScrolling(qtport::CreateEdit(item, m_dlg.m_hWnd));
  pScrolling->setGeometry(pBox->geometry());
  pScrolling->setFont(pBox->font());
  CEdit scrolling;
  scrolling.Attach(pScrolling.get());
  scrolling.ReplaceSel(strLong.Mid(0, 16));
  const QImage scrollingStart = LeftPart(static_cast<QLineEdit*>(pScrolling.get()));
  scrolling.SetSel(0, -1);
  scrolling.ReplaceSel(strLong);
  EXPECT_NE(LeftPart(static_cast<QLineEdit*>(pScrolling.get())), scrollingStart);
  scrolling.Detach();
}

// The input method's composition text: Japanese is typed through it.
TEST_F(ControlsTest, ABoxThatDoesNotScrollDrawsTheInputMethodsComposition) {
  QLineEdit* pBox = Box(m_chars);
  const auto compose = [pBox](const QString& strPreedit, const QString& strCommit) {
    QInputMethodEvent event(strPreedit, {});
    event.setCommitString(strCommit);
    QApplication::sendEvent(pBox, &event);
  };
  m_chars.SetSel(0, -1);
  m_chars.ReplaceSel("  ");
  const QImage empty = pBox->grab().toImage();
  compose(QStringLiteral("日本語"), {});
  const QImage composing = pBox->grab().toImage();
  EXPECT_EQ(pBox->text(), QStringLiteral("  ")) << "a composition is no text yet";
  EXPECT_FALSE(composing == empty) << "the composition is not drawn";
  compose({}, QStringLiteral("日本語"));
  EXPECT_EQ(pBox->text(), QStringLiteral("  日本語"));
  EXPECT_TRUE(pBox->grab().toImage() == composing) << "the composition is drawn as the text it becomes";

  // Composing at the end of a text longer than the box leaves the box at its first characters.
  m_chars.SetSel(0, -1);
  m_chars.ReplaceSel(
      "  ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const QImage start = LeftPart(pBox);
  compose(QStringLiteral("にほんごにほんごにほんご"), {});
  EXPECT_TRUE(LeftPart(pBox) == start) << "the box scrolled to the composition";
  compose({}, {});
}

// ---- the progress bar ----

// Records the position the bar shows each time it is drawn.
class PaintRecorder : public QObject {
public:
  explicit PaintRecorder(QProgressBar* pBar) : m_pBar(pBar) { pBar->installEventFilter(this); }
  bool eventFilter(QObject* /*pWatched*/, QEvent* pEvent) override {
    if (pEvent->type() == QEvent::Paint) {
      m_painted.push_back(m_pBar->value());
    }
    return false;
  }
  QProgressBar* m_pBar;
  std::vector<int> m_painted;
};

TEST_F(ControlsTest, TheProgressBarIsAPlainBarFromZeroToAHundred) {
  auto* pBar = static_cast<QProgressBar*>(m_progress.m_hWnd);
  EXPECT_EQ(m_progress.GetPos(), 0);
  EXPECT_EQ(pBar->minimum(), 0);
  EXPECT_EQ(pBar->maximum(), 100);
  EXPECT_FALSE(pBar->isTextVisible());
  EXPECT_EQ(m_progress.SetPos(33), 0);
  EXPECT_EQ(m_progress.SetPos(66), 33);
  EXPECT_EQ(m_progress.SetPos(250), 66);
  EXPECT_EQ(m_progress.GetPos(), 100);
}

// Waits (bounded) until the bar shows nPos: it draws at most once a frame.
bool WaitUntilShown(QProgressBar* pBar, int nPos) {
  static_cast<void>(QTest::qWaitFor([&] { return pBar->value() == nPos; }, 2000));
  Drain();
  return pBar->value() == nPos;
}

TEST_F(ControlsTest, TheBarLooksAsTheStyleDrawsItInEachState) {
  auto* pBar = static_cast<QProgressBar*>(m_progress.m_hWnd);
  // Qt's own bar beside it, given the same position, size, palette, style and state each time.
  QProgressBar reference(m_dlg.m_hWnd);
  reference.setRange(0, 100);
  reference.setTextVisible(false);
  reference.setGeometry(pBar->geometry());
  QPalette changed = pBar->palette();
  changed.setColor(QPalette::Highlight, QColor(0xc0, 0x20, 0x20));
  changed.setColor(QPalette::Base, QColor(0xf0, 0xf0, 0xa0));
  const std::unique_ptr<QStyle> pWindows(QStyleFactory::create(QStringLiteral("Windows")));
  ASSERT_NE(pWindows, nullptr);

  struct Step {
    const char* pszWhat;
    int nPos;
    std::function<void(QProgressBar*)> change;
  };
  const Step steps[] = {
      {"at 50", 50, [](QProgressBar*) {}},
      {"at 100", 100, [](QProgressBar*) {}},
      {"at 0", 0, [](QProgressBar*) {}},
      {"at 50 again", 50, [](QProgressBar*) {}},
      {"another palette", 50, [&](QProgressBar* p) { p->setPalette(changed); }},
      {"another size", 50, [](QProgressBar* p) { p->resize(p->width() / 2, p->height() + 6); }},
      {"disabled", 50, [](QProgressBar* p) { p->setEnabled(false); }},
      {"another style", 50, [&](QProgressBar* p) { p->setStyle(pWindows.get()); }},
  };
  for (const Step& step : steps) {
    step.change(pBar);
    step.change(&reference);
    m_progress.SetPos(step.nPos);
    reference.setValue(step.nPos);
    ASSERT_TRUE(WaitUntilShown(pBar, step.nPos)) << step.pszWhat;
    EXPECT_LE(LargestDifference(pBar->grab().toImage(), reference.grab().toImage()), 1) << step.pszWhat;
  }
  pBar->setStyle(nullptr);
  reference.setStyle(nullptr);
}

TEST_F(ControlsTest, TheBarIsDrawnWhileALongHandlerRunsAndEndsOnItsLastPosition) {
  auto* pBar = static_cast<QProgressBar*>(m_progress.m_hWnd);
  m_progress.SetPos(0);
  Drain();
  PaintRecorder recorder(pBar);

  // A slow handler: every step takes longer than a display frame, and no event loop runs.
  for (int nPos = 10; nPos <= 100; nPos += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    m_progress.SetPos(nPos);
  }
  ASSERT_GE(recorder.m_painted.size(), 5U);
  EXPECT_EQ(recorder.m_painted.back(), 100);

  // A fast handler may leave steps undrawn, but the bar ends on the last one once it returns.
  for (int nPos = 0; nPos <= 100; ++nPos) {
    m_progress.SetPos(nPos);
  }
  for (int nPos = 100; nPos >= 42; --nPos) {
    m_progress.SetPos(nPos);
  }
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !recorder.m_painted.empty() && recorder.m_painted.back() == 42; }, 5000));
  EXPECT_EQ(recorder.m_painted.back(), 42);
  EXPECT_EQ(m_progress.GetPos(), 42);
}

}  // namespace
