/*
 * Shows the program's dialogs without a modal loop and compares what they made with tables written
 * out by hand. LayoutTest brings up LayoutDlg before each of its tests; ExpectControls() then
 * walks the dialog's children and a table of Expected side by side, turning dialog units into
 * pixels with Pixels(). Those pixels hold only for base units of 7 x 13, which DialogUnitsTest
 * checks against the installed font, so if that test fails, the geometry failures elsewhere follow
 * from it. The remaining tests cover visibility, the focus chain, accessibility, the match between
 * row labels and list rows, and the version record.
 */
#include "framework/Dialog.h"
#include "framework/ListBox.h"
#include "framework/WinApp.h"
#include "framework/qt/DialogUnits.h"
#include "framework/qt/Icon.h"
#include "framework/qt/Modeless.h"
#include "framework/qt/SystemMenu.h"
#include "framework/qt/Window.h"
#include "res/resource.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// Failures print rectangles as rectangles.
inline void PrintTo(const QRect& rect, std::ostream* pOut) {
  *pOut << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}

namespace {

// The main window's template and nothing of the viewer.
class LayoutDlg : public CDialog {
public:
  LayoutDlg() : CDialog(IDD_DUMP_DIALOG) {}
};

// Comparisons go through std::string so that a failure prints readable text and the expected value
// can be a plain UTF-8 literal.
std::string Utf8(const QString& str) {
  return str.toStdString();
}

// The controls in the order the dialog made them.
std::vector<QWidget*> Controls(QWidget* pDialog) {
  // Qt keeps children in the order they were added, and raise() or lower() would change it, so the
  // tables depend on nobody restacking the controls. Direct children that are windows of their
  // own, such as menus or nested dialogs, are left out.
  std::vector<QWidget*> controls;
  for (QWidget* pChild : pDialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!pChild->isWindow()) {
      controls.push_back(pChild);
    }
  }
  return controls;
}

// Labels and buttons only; any other control yields an empty string. ShownText() adds line edits
// on top of this.
QString TextOf(const QWidget* pControl) {
  if (auto* pLabel = qobject_cast<const QLabel*>(pControl)) {
    return pLabel->text();
  }
  if (auto* pButton = qobject_cast<const QAbstractButton*>(pControl)) {
    return pButton->text();
  }
  return {};
}

// The key goes to whatever has the focus at that moment, not to a chosen control. The assertion
// leaves this helper only, so a calling test carries on after a failure here.
void PressKey(Qt::Key nKey) {
  QWidget* pTarget = QApplication::focusWidget();
  ASSERT_NE(pTarget, nullptr);
  QTest::keyClick(pTarget, nKey);
}

class LayoutTest : public ::testing::Test {
protected:
  // The window handle is read after ShowModeless(), and the events are processed after activation
  // so that the focus has settled before a test asks for it. A fatal failure here keeps the test
  // body from running.
  void SetUp() override {
    ASSERT_TRUE(qtport::ShowModeless(m_dlg));
    m_pDialog = m_dlg.GetSafeHwnd();
    m_pDialog->activateWindow();
    QApplication::processEvents();
  }

  LayoutDlg m_dlg;
  // Borrowed from m_dlg and null until SetUp() has shown the dialog; tests must not delete it.
  QWidget* m_pDialog = nullptr;
};

TEST(DialogUnitsTest, FollowTheFontsLettersAndHeight) {
  const AFX_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(IDD_DUMP_DIALOG);
  ASSERT_NE(pTemplate, nullptr);
  const QFont font = qtport::DialogFont(*pTemplate);
  // QFontInfo names the face that was really matched, QFont::family() the one asked for. Both must
  // be the same here, so a silent substitution by the font system fails the test.
  EXPECT_EQ(Utf8(QFontInfo(font).family()), "IPAPGothic");
  // Named by the stand-in itself: a face that is not installed would carry every stand-in as a
  // fallback, each of them looked up at every start.
  EXPECT_EQ(Utf8(font.family()), "IPAPGothic");
  const qtport::BaseUnits units = qtport::GetDialogBaseUnits(font);
  // A horizontal dialog unit is a quarter of cx and a vertical one an eighth of cy. A different
  // font on the test machine shows up here first, before it shifts every rectangle in the tables.
  EXPECT_EQ(units.cx, 7);
  EXPECT_EQ(units.cy, 13);

  // Each of the four values is mapped on its own and rounded half away from zero, as MulDiv does.
  struct Case {
    short x, y, cx, cy;
    QRect expected;
  };
  const Case cases[] = {
      {13, 30, 250, 143, QRect(23, 49, 438, 232)},  // 22.75, 48.75, 437.5, 232.375
      {3, 32, 8, 8, QRect(5, 52, 14, 13)},          // 5.25, 52, 14, 13
      {1, 1, 2, 3, QRect(2, 2, 4, 5)},              // 1.75, 1.625, 3.5, 4.875
      {267, 227, 0, 0, QRect(467, 369, 0, 0)},      // 467.25, 368.875
  };
  // The base units are passed as numbers rather than taken from the font above, so the rounding is
  // tested even when the font measures differently.
  for (const Case& c : cases) {
    EXPECT_EQ(qtport::MapDialogRect(qtport::BaseUnits{7, 13}, c.x, c.y, c.cx, c.cy), c.expected)
        << c.x << "," << c.y << " " << c.cx << "x" << c.cy;
  }
}

// What a template says of one control, written out as the resource script gives it.
enum class Kind { Button, DefaultButton, List, Edit, Progress, Label, Icon };

// One row of a table. Rows are matched to controls by position, because the number -1 is shared by
// many labels and icons and cannot identify a control.
struct Expected {
  int nID;
  Kind kind;
  const char* pszText;  // a label's or a button's text; nullptr where any text will do
  short x, y, cx, cy;   // dialog units
  // Compared as a whole with the style the control reports, so a single differing bit fails.
  DWORD dwStyle;
  // Read only for Kind::Icon: the icon whose picture the label must show.
  UINT nIconID = 0;
};

// Template 102, in the order the dialog makes its controls.
const Expected kDumpControls[] = {
    {1007, Kind::Button, "ﾌｧｲﾙを選択", 213, 176, 50, 14, 0x50010000},
    {1005, Kind::List, nullptr, 13, 30, 250, 143, 0x50911301},
    {1001, Kind::Button, "＜", 13, 14, 9, 12, 0x50010000},
    {1002, Kind::Button, "＞", 23, 14, 9, 12, 0x50010000},
    {57667, Kind::Button, "ﾍﾙﾌﾟ", 161, 176, 50, 14, 0x50010000},
    {1003, Kind::Edit, "", 88, 1, 53, 14, 0x50800084},
    {1008, Kind::Progress, nullptr, 13, 211, 250, 12, 0x50800000},
    {-1, Kind::Label, "00", 3, 32, 8, 8, 0x50021000},
    {-1, Kind::Label, "01", 3, 40, 8, 8, 0x50021000},
    {-1, Kind::Label, "02", 3, 48, 8, 8, 0x50021000},
    {-1, Kind::Label, "03", 3, 56, 8, 8, 0x50021000},
    {-1, Kind::Label, "04", 3, 64, 8, 8, 0x50021000},
    {-1, Kind::Label, "05", 3, 72, 8, 8, 0x50021000},
    {-1, Kind::Label, "06", 3, 80, 8, 8, 0x50021000},
    {-1, Kind::Label, "07", 3, 88, 8, 8, 0x50021000},
    {-1, Kind::Label, "08", 3, 96, 8, 8, 0x50021000},
    {-1, Kind::Label, "09", 3, 104, 8, 8, 0x50021000},
    {-1, Kind::Label, "0a", 3, 112, 8, 8, 0x50021000},
    {-1, Kind::Label, "0b", 3, 120, 8, 8, 0x50021000},
    {-1, Kind::Label, "0c", 3, 128, 8, 8, 0x50021000},
    {-1, Kind::Label, "0d", 3, 136, 8, 8, 0x50021000},
    {-1, Kind::Label, "0e", 3, 144, 8, 8, 0x50021000},
    {-1, Kind::Label, "0f", 3, 152, 8, 8, 0x50021000},
    {1009, Kind::Label, "Address --", 45, 5, 34, 8, 0x50020000},
    {1004, Kind::Edit, "", 88, 15, 175, 14, 0x50800000},
    {-1, Kind::Label, "Character --", 45, 18, 39, 8, 0x50020000},
    {1011, Kind::Label, "", 146, 4, 43, 8, 0x50020000},
    {1000, Kind::Label, "", 14, 200, 248, 8, 0x50028000},  // SS_PATHELLIPSIS: a long path keeps its name
    {2, Kind::Button, "Button2", 189, 1, 22, 11, 0x40000000},
    {-1, Kind::Icon, nullptr, 80, 175, 18, 20, 0x50001003, 128},
};

// Template 100, the About box.
const Expected kAboutControls[] = {
    {-1, Kind::Label, "Vemo Version 1.09", 40, 9, 85, 8, 0x50020080},
    {-1, Kind::Label, nullptr, 40, 23, 15, 8, 0x50020000},  // the maker
    {-1, Kind::Label, "Wed Jan 21 23:05:30 1998", 40, 37, 85, 8, 0x50020000},
    {-1, Kind::Label, nullptr, 40, 51, 85, 8, 0x50020000},  // the copyright
    {-1, Kind::Icon, nullptr, 6, 7, 18, 20, 0x50000003, 130},
    {1, Kind::DefaultButton, "OK", 135, 7, 32, 14, 0x50030001},
};

// Dialog units to pixels with the dialog font's base units, 7 x 13, rounded as MulDiv rounds.
QRect Pixels(const Expected& e) {
  // Adding half the divisor before dividing rounds halves up, which equals rounding away from zero
  // only because no value in the tables is negative. Position and size are rounded apart: x 13 and
  // cx 250 give 23 and 438, a right edge at 461, whereas rounding their sum, 263 units or 460.25
  // pixels, would give 460.
  const auto MulDiv = [](int n, int num, int den) { return (n * num + den / 2) / den; };
  return {MulDiv(e.x, 7, 4), MulDiv(e.y, 13, 8), MulDiv(e.cx, 7, 4), MulDiv(e.cy, 13, 8)};
}

// Labels and icons are both QLabel and differ by whether a pixmap is set; the two button kinds
// differ by isDefault(). A default button therefore does not pass as a plain one, nor the other
// way round.
bool IsKind(const QWidget* pControl, Kind kind) {
  const auto* pButton = qobject_cast<const QPushButton*>(pControl);
  const auto* pLabel = qobject_cast<const QLabel*>(pControl);
  switch (kind) {
    case Kind::Button:
      return pButton != nullptr && !pButton->isDefault();
    case Kind::DefaultButton:
      return pButton != nullptr && pButton->isDefault();
    case Kind::List:
      return qobject_cast<const QAbstractItemView*>(pControl) != nullptr;
    case Kind::Edit:
      return qobject_cast<const QLineEdit*>(pControl) != nullptr;
    case Kind::Progress:
      return qobject_cast<const QProgressBar*>(pControl) != nullptr;
    case Kind::Label:
      return pLabel != nullptr && pLabel->pixmap().isNull();
    case Kind::Icon:
      return pLabel != nullptr && !pLabel->pixmap().isNull();
  }
  return false;
}

// A list or a progress bar yields an empty string, which does no harm because their rows have a
// null text and are not compared.
QString ShownText(const QWidget* pControl) {
  if (auto* pEdit = qobject_cast<const QLineEdit*>(pControl)) {
    return pEdit->text();
  }
  return TextOf(pControl);
}

void ExpectControls(QWidget* pDialog, std::span<const Expected> expected) {
  const std::vector<QWidget*> controls = Controls(pDialog);
  // The loop indexes both sequences with the same i, so differing lengths must stop it here. An
  // extra or absent control would also shift every later row and bury the real cause in failures.
  ASSERT_EQ(controls.size(), expected.size());
  for (size_t i = 0; i < controls.size(); ++i) {
    const Expected& e = expected[i];
    const QWidget* pControl = controls[i];
    // The position is part of the trace because the number alone does not tell the -1 controls
    // apart.
    SCOPED_TRACE("control " + std::to_string(i) + " id " + std::to_string(e.nID));
    EXPECT_EQ(qtport::ControlId(pControl), e.nID);
    EXPECT_TRUE(IsKind(pControl, e.kind)) << pControl->metaObject()->className();
    EXPECT_EQ(qtport::WindowStyle(pControl), e.dwStyle);
    EXPECT_EQ(pControl->geometry(), Pixels(e));
    // A row with text needs an exact match, and an empty string counts as text. A label with a
    // null text must still show something, while for lists, progress bars and icons the text is
    // not looked at.
    if (e.pszText != nullptr) {
      EXPECT_EQ(Utf8(ShownText(pControl)), e.pszText);
    } else if (e.kind == Kind::Label) {
      EXPECT_FALSE(ShownText(pControl).isEmpty());
    }
    if (e.kind == Kind::Icon) {
      const HICON hIcon = AfxGetApp()->LoadIcon(e.nIconID);
      ASSERT_NE(hIcon, nullptr);
      // Pixmaps have no comparison of their own, so both are turned into images and compared pixel
      // by pixel.
      EXPECT_EQ(qobject_cast<const QLabel*>(pControl)->pixmap().toImage(), hIcon->pixmap.toImage());
    }
    EXPECT_EQ(Utf8(QFontInfo(pControl->font()).family()), "IPAPGothic");
  }
}

TEST_F(LayoutTest, EveryControlOfTheMainWindowStandsWhereItsDialogUnitsPutIt) {
  ExpectControls(m_pDialog, kDumpControls);
  EXPECT_EQ(qtport::WindowStyle(m_pDialog), 0x80C800C0U);

  // A few by hand.
  struct Case {
    // These rectangles are stated in pixels and do not pass through Pixels(), so a mistake shared
    // by that helper and the table would still be noticed.
    int nID;
    QRect expected;
  };
  const Case cases[] = {
      {1002, QRect(40, 23, 16, 20)},    // "＞": 40.25, 22.75, 15.75, 19.5
      {1004, QRect(154, 24, 306, 23)},  // the excerpt box: 154, 24.375, 306.25, 22.75
      {1011, QRect(256, 7, 75, 13)},    // the last address: 255.5, 6.5, 75.25, 13
      {1007, QRect(373, 286, 88, 23)},  // "ﾌｧｲﾙを選択": 372.75, 286, 87.5, 22.75
      {1005, QRect(23, 49, 438, 232)},  // the list: 22.75, 48.75, 437.5, 232.375
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_dlg.GetDlgItem(c.nID)->GetSafeHwnd()->geometry(), c.expected) << c.nID;
  }
}

TEST(AboutLayoutTest, EveryControlOfTheAboutBoxStandsWhereItsDialogUnitsPutIt) {
  // A separate dialog, made without the LayoutTest fixture, since that fixture would show the main
  // window's template as well. It lives on the stack and must outlast every use of pDialog.
  CDialog dlg(IDD_ABOUTBOX);
  ASSERT_TRUE(qtport::ShowModeless(dlg));
  QWidget* pDialog = dlg.GetSafeHwnd();
  ExpectControls(pDialog, kAboutControls);
  EXPECT_EQ(Utf8(pDialog->windowTitle()), "ﾊﾞｰｼﾞｮﾝ情報(Vemo)");
  EXPECT_EQ(pDialog->size(), QSize(306, 122));  // 306.25 x 121.875
  EXPECT_EQ(qtport::WindowStyle(pDialog), 0x80C800C0U);
  EXPECT_EQ(dlg.GetDlgItem(1)->GetSafeHwnd()->geometry(),
            QRect(236, 11, 56, 23));  // 236.25, 11.375, 56, 22.75
}

TEST_F(LayoutTest, WindowHasItsCaptionAFixedSizeAndOnlyACloseBox) {
  EXPECT_EQ(Utf8(m_pDialog->windowTitle()), "Vemo");
  // The size of the client area, without the frame: 267 x 227 dialog units are 467.25 x 368.875
  // pixels, the last mapping checked in DialogUnitsTest.
  EXPECT_EQ(m_pDialog->size(), QSize(467, 369));
  // Qt has no separate flag for a fixed size; equal minimum and maximum sizes are what prevents
  // resizing.
  EXPECT_EQ(m_pDialog->minimumSize(), m_pDialog->maximumSize());
  const Qt::WindowFlags flags = m_pDialog->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The centre of the frame is used, as the placement counts the title bar and borders. The two
  // pixels are the horizontal and vertical differences added together, which leaves room for odd
  // sizes whose centre falls between pixels.
  EXPECT_LE((m_pDialog->frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(LayoutTest, TheHiddenCancelButtonIsNeverShown) {
  QWidget* pCancel = m_dlg.GetDlgItem(IDCANCEL)->GetSafeHwnd();
  EXPECT_EQ(Utf8(TextOf(pCancel)), "Button2");
  EXPECT_FALSE(pCancel->isVisible());
  // Showing a parent in Qt also shows each child that was not hidden explicitly. The second round
  // catches a button that was merely not shown yet the first time.
  m_pDialog->hide();
  m_pDialog->show();
  EXPECT_FALSE(pCancel->isVisible());
  // Proves that the dialog is really on screen; otherwise the checks that the button is invisible
  // would pass for any control.
  EXPECT_TRUE(m_dlg.GetDlgItem(IDC_PATH)->IsWindowVisible());
}

TEST_F(LayoutTest, TabVisitsTheFiveTabStopsInTemplateOrder) {
  ASSERT_NE(CWnd::GetFocus(), nullptr);
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), IDC_SELECT_FILE);

  // The system menu, once opened and dismissed, leaves nothing in the focus chain.
  int nMenus = 0;
  int nTicks = 0;
  QTimer dismiss;
  QObject::connect(&dismiss, &QTimer::timeout, [&nMenus, &nTicks] {
    // Closed before the window system has made it the active window, the menu would take the
    // activation afterwards, hidden, and leave no window active to give the focus back to; after
    // two seconds it is closed all the same.
    QWidget* pMenu = QApplication::activePopupWidget();
    // The tick is counted only while a menu is open without having the focus, because the right
    // side of the || is skipped otherwise. More than 200 ticks of 10 ms make the two seconds.
    if (pMenu != nullptr && (QGuiApplication::focusWindow() == pMenu->windowHandle() || ++nTicks > 200)) {
      ++nMenus;
      pMenu->close();
    }
  });
  // Started before the menu opens, since the menu has to be closed from inside the call that
  // tracks it; without the timer the call would wait for a user.
  dismiss.start(10);
  qtport::TrackSystemMenu(&m_dlg, m_pDialog->mapToGlobal(QPoint(0, 0)));
  dismiss.stop();
  EXPECT_EQ(nMenus, 1);
  ASSERT_NE(CWnd::GetFocus(), nullptr);
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), IDC_SELECT_FILE);

  // The stops are the five rows of kDumpControls whose style has the WS_TABSTOP bit, 0x00010000.
  // Starting on the file button, four presses reach the others and the fifth must come back round,
  // so an extra stop anywhere in the chain breaks the list. A lost focus is recorded as 0.
  std::vector<int> visited;
  for (int i = 0; i < 5; ++i) {
    PressKey(Qt::Key_Tab);
    visited.push_back(CWnd::GetFocus() == nullptr ? 0 : CWnd::GetFocus()->GetDlgCtrlID());
  }
  EXPECT_EQ(visited, (std::vector<int>{IDC_DUMP, IDC_PREV, IDC_NEXT, ID_HELP_FINDER, IDC_SELECT_FILE}));
  // From the file button, the first stop, going backwards wraps to the last one.
  PressKey(Qt::Key_Backtab);
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), ID_HELP_FINDER);
}

TEST_F(LayoutTest, AButtonsAccessibleNameIsItsTextAndTheTemplateNamesTheRest) {
  EXPECT_EQ(Utf8(m_dlg.GetDlgItem(IDC_SELECT_FILE)->GetSafeHwnd()->accessibleName()), "ﾌｧｲﾙを選択");
  EXPECT_EQ(Utf8(m_dlg.GetDlgItem(IDC_PREV)->GetSafeHwnd()->accessibleName()), "Previous page");
  EXPECT_EQ(Utf8(m_dlg.GetDlgItem(IDC_ADDRESS)->GetSafeHwnd()->accessibleName()), "Address");
}

TEST_F(LayoutTest, AScreenReaderReadsTheLabelsByTheirTextAndNeverMeetsTheHiddenButton) {
  // Both labels are empty in the template. Once they have text, the text becomes the accessible
  // name and the template's name moves to the description, so "/ 3038" is read as "/ 3038 / Last
  // address".
  m_dlg.GetDlgItem(IDC_PATH)->SetWindowText("/tmp/a b.bin");
  m_dlg.GetDlgItem(IDC_LAST_ADDRESS)->SetWindowText("/ 3038");
  QAccessibleInterface* pWindow = QAccessible::queryAccessibleInterface(m_pDialog);
  ASSERT_NE(pWindow, nullptr);
  EXPECT_EQ(pWindow->role(), QAccessible::Window) << "the program's own window, not a box over one";

  std::vector<std::string> read;
  for (int i = 0; i < pWindow->childCount(); ++i) {
    QAccessibleInterface* pChild = pWindow->child(i);
    ASSERT_NE(pChild, nullptr);
    // The two directions of the child lookup must agree, also past the hidden button, where an
    // index taken from the full list of controls would be one off.
    EXPECT_EQ(pWindow->indexOfChild(pChild), i);
    if (pChild->role() == QAccessible::StaticText || pChild->role() == QAccessible::Graphic) {
      const QString description = pChild->text(QAccessible::Description);
      read.push_back(
          Utf8(pChild->text(QAccessible::Name) + (description.isEmpty() ? "" : " / " + description)));
    }
  }
  // kDumpControls has 30 rows and one of them is hidden, which leaves 29. Of these, 20 labels and
  // the icon are read below.
  EXPECT_EQ(pWindow->childCount(), 29) << "every control but the hidden cancel button";
  EXPECT_EQ(
      pWindow->indexOfChild(QAccessible::queryAccessibleInterface(m_dlg.GetDlgItem(IDCANCEL)->GetSafeHwnd())),
      -1);
  const std::vector<std::string> expected = {"00",
                                             "01",
                                             "02",
                                             "03",
                                             "04",
                                             "05",
                                             "06",
                                             "07",
                                             "08",
                                             "09",
                                             "0a",
                                             "0b",
                                             "0c",
                                             "0d",
                                             "0e",
                                             "0f",
                                             "Address --",
                                             "Character --",
                                             "/ 3038 / Last address",
                                             "/tmp/a b.bin / Path",
                                             "Vemo"};
  EXPECT_EQ(read, expected);
}

TEST_F(LayoutTest, RowLabelsAreSunkenAndLevelWithTheListsRows) {
  CListBox list;
  ASSERT_TRUE(list.SubclassDlgItem(IDC_DUMP, &m_dlg));
  // More items than the 16 labelled rows, so each label has an item beside it to measure against.
  for (int i = 0; i < 40; ++i) {
    list.AddString("00");
  }
  list.SetColumnWidth(20);
  QApplication::processEvents();
  // The list's window may contain the item view or be the view itself, so both are tried.
  auto* pView = list.GetSafeHwnd()->findChild<QAbstractItemView*>();
  if (pView == nullptr) {
    pView = qobject_cast<QAbstractItemView*>(list.GetSafeHwnd());
  }
  ASSERT_NE(pView, nullptr);

  std::vector<QLabel*> rowLabels;
  for (QWidget* pControl : Controls(m_pDialog)) {
    // SS_SUNKEN shares its bit with list styles: only labels count.
    auto* pLabel = qobject_cast<QLabel*>(pControl);
    // The icon's style, 0x50001003, carries the SS_SUNKEN bit too, so its type bits are tested to
    // leave it out. What remains is the 16 row labels.
    if (pLabel != nullptr && (qtport::WindowStyle(pControl) & SS_SUNKEN) != 0 &&
        (qtport::WindowStyle(pControl) & SS_TYPEMASK) != SS_ICON) {
      rowLabels.push_back(pLabel);
    }
  }
  ASSERT_EQ(rowLabels.size(), 16U);
  int nOffset = 0;
  for (int k = 0; k < 16; ++k) {
    ASSERT_NE(rowLabels[k], nullptr);
    EXPECT_EQ(rowLabels[k]->frameShadow(), QFrame::Sunken);
    const QRect item = pView->visualRect(pView->model()->index(k, 0));
    // visualRect() is relative to the viewport and the label's geometry to the dialog, so the
    // item's centre is mapped to the dialog before the two are compared.
    const int nItemCentre = pView->viewport()->mapTo(m_pDialog, item.center()).y();
    const int nLabelCentre = rowLabels[k]->geometry().center().y();
    if (k == 0) {
      // The first row may be up to three pixels off, and whatever it is off by is then required
      // exactly of the other 15. Labels are 8 units apart, which is 13 pixels with no rounding, so
      // list rows of any other height drift and fail from row 1 on.
      nOffset = nLabelCentre - nItemCentre;
      EXPECT_LE(std::abs(nOffset), 3) << "row label 00 stands beside the first row";
    } else {
      EXPECT_EQ(nLabelCentre - nItemCentre, nOffset) << "row " << k << " drifts from its label";
    }
  }
}

// The version record the program registers, looked up by name as a reader of the record does.
TEST(VersionRecordTest, NamesTheProgramInternally) {
  const AFX_VERSIONINFO* pVersion = AfxGetVersionInfo();
  ASSERT_NE(pVersion, nullptr);
  // The names are C strings, so one side is made a std::string; comparing the pointers would
  // compare addresses.
  const auto found = std::find_if(
      pVersion->strings.begin(), pVersion->strings.end(),
      [](const AFX_VERSIONSTRING& entry) { return std::string(entry.lpszName) == "InternalName"; });
  ASSERT_NE(found, pVersion->strings.end());
  EXPECT_STREQ(found->lpszValue, "VEMO");
}

}  // namespace
