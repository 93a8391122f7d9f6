/*
 * Runs the dialog layer against live Qt widgets: simulated keys, clicks, timer ticks and
 * window-system events go in, and counters, results, texts, focus and geometry are checked. The
 * templates and strings below are registered during static initialisation, and ProbeDlg, built on
 * one of them, records what its handlers receive. DialogTest shows a ProbeDlg modelessly for a
 * test to drive. Tests that open a modal window set up a ModalScript before the blocking call,
 * because its callback has to act on the window and close it before the call can return. What the
 * callback saw is kept in locals and compared afterwards.
 */
#include "framework/Dialog.h"
#include "framework/Exception.h"
#include "framework/FileDialog.h"
#include "framework/ListBox.h"
#include "framework/WinApp.h"
#include "framework/qt/Caption.h"
#include "framework/qt/Modeless.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"
#include "support/ModalScript.h"
#include "support/TestResources.h"
#include "support/Widgets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives comparisons and failure messages UTF-8 text, the encoding the expected literals are
// written in.
std::string Utf8(const QString& str) {
  return str.toStdString();
}

// The test's window: a first tab stop, a list, two more buttons and the help button, two edit boxes
// (the second decoding Shift-JIS), a caption and a label, where a dump's window has its own, so that
// its background is clear left of the list.
enum : int {
  // Counts on from 1, so IDC_LABEL is 8. The help button is not listed, as it uses the framework's
  // ID_HELP_FINDER.
  IDC_FIRST_BUTTON = 1,
  IDC_LIST,
  IDC_BUTTON,
  IDC_OTHER_BUTTON,
  IDC_EDIT,
  IDC_SJIS_EDIT,
  IDC_CAPTION,
  IDC_LABEL,
};
constexpr UINT kDialogId = 1;
// WS_TABSTOP is what puts the buttons in the tab order. The labels' style below lacks it, so
// keyboard focus starts on a button or the list.
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | WS_GROUP;
// clang-format off
constexpr AFX_DLGITEM kItems[] = {
    {.nID = IDC_FIRST_BUTTON, .lpszClass = "Button", .lpszText = "ﾌｧｲﾙ",
     .x = 213, .y = 176, .cx = 50, .cy = 14, .dwStyle = kButton},
    {.nID = IDC_LIST, .lpszClass = "ListBox", .lpszText = "",
     .x = 13, .y = 30, .cx = 250, .cy = 143,
     .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_MULTICOLUMN},
    {.nID = IDC_BUTTON, .lpszClass = "Button", .lpszText = "＜",
     .x = 13, .y = 14, .cx = 9, .cy = 12, .dwStyle = kButton},
    {.nID = IDC_OTHER_BUTTON, .lpszClass = "Button", .lpszText = "＞",
     .x = 23, .y = 14, .cx = 9, .cy = 12, .dwStyle = kButton},
    {.nID = ID_HELP_FINDER, .lpszClass = "Button", .lpszText = "ﾍﾙﾌﾟ",
     .x = 161, .y = 176, .cx = 50, .cy = 14, .dwStyle = kButton},
    {.nID = IDC_EDIT, .lpszClass = "Edit", .lpszText = "",
     .x = 88, .y = 1, .cx = 53, .cy = 14,
     .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL, .dwExStyle = WS_EX_RIGHT},
    {.nID = IDC_SJIS_EDIT, .lpszClass = "Edit", .lpszText = "",
     .x = 88, .y = 15, .cx = 175, .cy = 14, .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER, .nCodePage = CP_SJIS},
    {.nID = IDC_CAPTION, .lpszClass = "Static", .lpszText = "Address --",
     .x = 45, .y = 5, .cx = 34, .cy = 8, .dwStyle = kLabel},
    {.nID = IDC_LABEL, .lpszClass = "Static", .lpszText = "",
     .x = 14, .y = 200, .cx = 248, .cy = 8, .dwStyle = kLabel},
};
// clang-format on
constexpr AFX_DLGTEMPLATE kTemplate = TestDialog(kDialogId, 267, 227, kItems);
// A box of three lines of text one under another, the middle one a single word, a label beside
// them and its button.
constexpr UINT kLinesId = 2;
// clang-format off
constexpr AFX_DLGITEM kLinesItems[] = {
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "Probe Version 2",
     .x = 40, .y = 9, .cx = 85, .cy = 8, .dwStyle = kLabel | SS_NOPREFIX},
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "me",
     .x = 40, .y = 23, .cx = 15, .cy = 8, .dwStyle = kLabel},
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "(C) 1 & 2",
     .x = 40, .y = 37, .cx = 85, .cy = 8, .dwStyle = kLabel | SS_NOPREFIX},
    {.nID = IDC_LABEL, .lpszClass = "Static", .lpszText = "Beside",
     .x = 130, .y = 23, .cx = 30, .cy = 8, .dwStyle = kLabel},
    {.nID = IDOK, .lpszClass = "Button", .lpszText = "OK",
     .x = 135, .y = 7, .cx = 32, .cy = 14, .dwStyle = kButton | BS_DEFPUSHBUTTON},
};
// clang-format on
constexpr AFX_DLGTEMPLATE kLinesTemplate = TestDialog(kLinesId, 175, 60, kLinesItems);
// A dialog names its template by number only, so a new template has to be added here as well as
// defined. The pointers stay good because the templates have static storage.
constexpr const AFX_DLGTEMPLATE* kTemplates[] = {&kTemplate, &kLinesTemplate};
// The application's name, which message boxes carry.
constexpr AFX_STRINGRES kStrings[] = {{AFX_IDS_APP_TITLE, "Test app"}};
// The initialiser is there for its call: it runs before main starts the tests, and before
// theHelpApp is constructed, since objects of one source file are initialised in the order they
// are defined. The value itself is not read, hence the attribute.
[[maybe_unused]] const BOOL registered = SetTestResources(kTemplates, kStrings);

// A window with handlers that count what reaches them.
class ProbeDlg : public CDialog {
public:
  explicit ProbeDlg(CWnd* pParent = nullptr) : CDialog(kDialogId, pParent) {}

  // Bound to the IDC_LIST control by DoDataExchange, so it has a window only between the first
  // exchange and the destruction of the dialog.
  CListBox m_list;
  int m_nOK = 0;
  int m_nCancel = 0;
  int m_nPrev = 0;
  int m_nDestroy = 0;
  // Counts exchanges in both directions, while m_nSaves counts only those that save. A dialog
  // opened and ended with OK gives 2 and 1, one that is cancelled 1 and 0.
  int m_nExchanges = 0;
  int m_nSaves = 0;
  int m_nPaints = 0;
  // The timer numbers in order of arrival, so a test can check both how many ticks came and which
  // timer sent them.
  std::vector<UINT> m_ticks;
  // Lets a test supply the body of the button's handler: to destroy the window, or to throw. While
  // it is empty the handler only counts.
  std::function<void()> m_onPrev;
  std::function<void()> m_onTick;

  // Looks the control up anew on each call, so the pointer is good only as long as the dialog's
  // window exists.
  QWidget* Item(int nID) const { return GetDlgItem(nID)->GetSafeHwnd(); }
  using CWnd::SetTimer;

protected:
  // The base class exchange runs first, then the list is bound. m_bSaveAndValidate is added as 0
  // or 1, so loading the controls leaves m_nSaves as it was.
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_list);
    ++m_nExchanges;
    m_nSaves += pDX->m_bSaveAndValidate;
  }
  // Counts and then passes on to the base class, which ends the dialog with IDOK. Without that
  // call DialogResult would not change and a modal loop would go on.
  void OnOK() override {
    ++m_nOK;
    CDialog::OnOK();
  }
  void OnCancel() override {
    ++m_nCancel;
    CDialog::OnCancel();
  }
  // The count goes up before the test's function is called, so a call that throws or destroys the
  // window is counted too.
  void OnPrevPage() {
    ++m_nPrev;
    if (m_onPrev) {
      m_onPrev();
    }
  }
  // Records the tick first for the same reason: m_onTick may throw.
  void OnTimer(UINT nIDEvent) {
    m_ticks.push_back(nIDEvent);
    if (m_onTick) {
      m_onTick();
    }
  }
  void OnDestroy() {
    ++m_nDestroy;
    CDialog::OnDestroy();
  }
  // The base class has to paint as well, or the dialog's default drawing would be missing from
  // what a test grabs.
  void OnPaint() {
    ++m_nPaints;
    CDialog::OnPaint();
  }

  DECLARE_MESSAGE_MAP()
};

// Clicks are routed by control number, window messages by the template argument. OnOK and OnCancel
// have no entry because they are virtual overrides. ID_HELP_FINDER has none either, which leaves
// that command for the application's map further down.
BEGIN_MESSAGE_MAP(ProbeDlg, CDialog)
  // clang-format off
  OnCommand(BN_CLICKED, IDC_BUTTON, &ProbeDlg::OnPrevPage),
  OnMessage<WM_TIMER>(&ProbeDlg::OnTimer),
  OnMessage<WM_DESTROY>(&ProbeDlg::OnDestroy),
  OnMessage<WM_PAINT>(&ProbeDlg::OnPaint),
  // clang-format on
END_MESSAGE_MAP()

// A modeless dialog on the main window's template, shown and active.
class DialogTest : public ::testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running. Focus and shortcuts depend on the
  // window being active, so it is activated and the pending show and activation events are
  // delivered before the test begins.
  void SetUp() override {
    ASSERT_TRUE(qtport::ShowModeless(m_dlg));
    m_dlg.GetSafeHwnd()->activateWindow();
    QApplication::processEvents();
  }

  // GoogleTest builds a new fixture for each test, so the counters start at zero every time.
  ProbeDlg m_dlg;
};

// One way of giving a command: the control that has the focus, the action, and how often each
// handler should have run afterwards.
struct KeyCase {
  const char* pszName;
  int nFocusID;
  std::function<void(ProbeDlg&)> action;
  int nOK, nCancel, nPrev;
};

// Sends the key where a real one would go, to the focused widget. keyClick needs a widget, so the
// dialog itself stands in when nothing has the focus.
void Key(ProbeDlg& dlg, Qt::Key nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : dlg.GetSafeHwnd(),
                  nKey, modifiers);
}

class DialogKeyTest : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

// Checks which handler ran and what became of the window. The two must agree: OK or Cancel ends
// the dialog and hides it, while a plain button command leaves it open.
TEST_P(DialogKeyTest, ReachesTheDialogsCommand) {
  const KeyCase& c = GetParam();
  m_dlg.Item(c.nFocusID)->setFocus();
  // Makes sure the focus really moved. Otherwise the key would go to another control and the case
  // would prove nothing about this one.
  ASSERT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), c.nFocusID);
  c.action(m_dlg);
  EXPECT_EQ(m_dlg.m_nOK, c.nOK);
  EXPECT_EQ(m_dlg.m_nCancel, c.nCancel);
  EXPECT_EQ(m_dlg.m_nPrev, c.nPrev);
  // Derives the result from the expected counts: 1, 0, 0 gives IDOK; 0, 1, 0 gives IDCANCEL; 0, 0,
  // 1 gives -1, which stands for a dialog that has not ended, so the window must still be visible.
  const int nExpected = c.nOK != 0 ? IDOK : c.nCancel != 0 ? IDCANCEL : -1;
  EXPECT_EQ(DialogResult(m_dlg), nExpected);
  EXPECT_EQ(m_dlg.IsWindowVisible(), nExpected == -1 ? TRUE : FALSE);
}

// The three numbers closing each case are the expected OnOK, OnCancel and OnPrevPage calls. Enter
// means OK in the list and in an edit box, but on a focused button it presses that button. The
// final lambda makes pszName part of the test's name, so the names must be unique and contain only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, DialogKeyTest,
    ::testing::Values(
        KeyCase{"EscapeOnAButton", IDC_FIRST_BUTTON, [](ProbeDlg& d) { Key(d, Qt::Key_Escape); }, 0, 1, 0},
        KeyCase{"EscapeInTheList", IDC_LIST, [](ProbeDlg& d) { Key(d, Qt::Key_Escape); }, 0, 1, 0},
        KeyCase{"EnterInTheList", IDC_LIST, [](ProbeDlg& d) { Key(d, Qt::Key_Return); }, 1, 0, 0},
        // X input marks the keypad's keys with the keypad modifier.
        KeyCase{"KeypadEnterInTheList", IDC_LIST,
                [](ProbeDlg& d) { Key(d, Qt::Key_Enter, Qt::KeypadModifier); }, 1, 0, 0},
        KeyCase{"EnterInAnEditBox", IDC_EDIT, [](ProbeDlg& d) { Key(d, Qt::Key_Return); }, 1, 0, 0},
        KeyCase{"EnterPressesTheFocusedButton", IDC_BUTTON, [](ProbeDlg& d) { Key(d, Qt::Key_Return); }, 0, 0,
                1},
        KeyCase{"CloseBox", IDC_LIST, [](ProbeDlg& d) { d.GetSafeHwnd()->close(); }, 0, 1, 0},
        // The window's own Alt+F4, where no window manager takes the key.
        KeyCase{"AltF4InTheList", IDC_LIST, [](ProbeDlg& d) { Key(d, Qt::Key_F4, Qt::AltModifier); }, 0, 1,
                0},
        KeyCase{"AltF4InAnEditBox", IDC_EDIT, [](ProbeDlg& d) { Key(d, Qt::Key_F4, Qt::AltModifier); }, 0, 1,
                0},
        KeyCase{"SystemMenuClose", IDC_LIST, [](ProbeDlg& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); },
                0, 1, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return param.param.pszName; });

// Follows a modal dialog from start to end, once cancelled and once accepted. The script records
// the starting focus before moving it, then presses the key that ends the loop.
TEST(DoModalTest, RunsUntilEndDialogAndThenDestroysTheWindow) {
  struct Case {
    Qt::Key nKey;
    int nFocusID;
    INT_PTR nResult;
    int nSaves;
  };
  for (const Case& c :
       {Case{Qt::Key_Escape, IDC_FIRST_BUTTON, IDCANCEL, 0}, Case{Qt::Key_Return, IDC_LIST, IDOK, 1}}) {
    ProbeDlg dlg;
    // A QPointer turns null when its widget is deleted, which lets the test prove after DoModal
    // that the window is gone without touching freed memory.
    QPointer<QWidget> pWidget;
    int nFocusAtStart = 0;
    ModalScript script([&](QWidget* pModal) {
      pWidget = pModal;
      nFocusAtStart = qtport::ControlId(pModal->focusWidget());
      dlg.Item(c.nFocusID)->setFocus();
      QTest::keyClick(pModal->focusWidget(), c.nKey);
    });
    EXPECT_EQ(dlg.DoModal(), c.nResult);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(nFocusAtStart, IDC_FIRST_BUTTON) << "the first tab stop has the focus";
    // One exchange loads the controls at the start and OK adds one that saves: 1 + 1 = 2 for
    // Enter, 1 + 0 = 1 for Escape.
    EXPECT_EQ(dlg.m_nExchanges, 1 + c.nSaves);
    EXPECT_EQ(dlg.m_nSaves, c.nSaves);
    EXPECT_EQ(dlg.m_nDestroy, 1);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.m_list.GetSafeHwnd(), nullptr) << "bound controls are detached with their window";
    EXPECT_TRUE(pWidget.isNull());
  }
}

// EndDialog is called from within OnInitDialog, and its value 7 must come back from DoModal. No
// ModalScript is set up, so a dialog that went on to wait for input would hang here.
TEST(DoModalTest, EndingTheDialogDuringInitialisationNeverShowsIt) {
  class EndsAtOnce : public CDialog {
  public:
    EndsAtOnce() : CDialog(kDialogId) {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      EndDialog(7);
      return TRUE;
    }
  } dlg;
  EXPECT_EQ(dlg.DoModal(), 7);
  EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

// The same class has two accessible roles: the modeless main window reads as a window, the modal
// one over it as a dialog. The role has to be read inside the script, as the modal window is
// destroyed by the time DoModal returns.
TEST_F(DialogTest, ADialogOverAWindowReadsAsADialogAndGivesItBackTheActivationWhenItEnds) {
  QAccessibleInterface* pMain = QAccessible::queryAccessibleInterface(m_dlg.GetSafeHwnd());
  ASSERT_NE(pMain, nullptr);
  EXPECT_EQ(pMain->role(), QAccessible::Window);

  ProbeDlg dlg(&m_dlg);
  QAccessible::Role role = QAccessible::NoRole;
  ModalScript script([&](QWidget* pModal) {
    role = QAccessible::queryAccessibleInterface(pModal)->role();
    QTest::keyClick(pModal->focusWidget(), Qt::Key_Escape);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(role, QAccessible::Dialog);
  // Lets the activation events that follow the closing be handled before the main window is asked
  // whether it is active.
  QApplication::processEvents();
  EXPECT_TRUE(m_dlg.GetSafeHwnd()->isActiveWindow());
}

struct FocusBackCase {
  const char* name;
  std::function<void(CWnd* pOwner)> run;  // runs a modal window over pOwner, closed by Escape
  bool bMovedMeanwhile;                   // a tick moves the owner's focus while it runs
};

// After a modal window the focus is back in its owner, on the control that had it; a control the
// owner's own code gave the focus meanwhile keeps it.
TEST_F(DialogTest, TheFocusComesBackWhereTheOwnerLastHadIt) {
  const auto dialog = [](CWnd* pOwner) {
    CDialog box(kLinesId, pOwner);
    box.DoModal();
  };
  // This and the file dialog below are given no owner. They are the reason m_pMainWnd points at
  // m_dlg while the cases run.
  const auto messageBox = [](CWnd*) { AfxMessageBox("待っています"); };
  const auto fileDialog = [](CWnd*) {
    CFileDialog files(TRUE, "", nullptr, OFN_HIDEREADONLY, "All (*.*)|*.*||");
    files.DoModal();
  };
  const FocusBackCase cases[] = {
      {"a dialog", dialog, false},
      {"a message box", messageBox, false},
      {"the file dialog", fileDialog, false},
      {"a dialog, the focus moved meanwhile", dialog, true},
      {"the file dialog, the focus moved meanwhile", fileDialog, true},
  };
  // Kept so that it can be put back after the cases: the application object outlives m_dlg, which
  // goes with this test.
  CWnd* pPreviousMain = AfxGetApp()->m_pMainWnd;
  AfxGetApp()->m_pMainWnd = &m_dlg;
  for (const FocusBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Not the first tab stop, where a dialog's focus starts anyway.
    m_dlg.Item(IDC_OTHER_BUTTON)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), m_dlg.Item(IDC_OTHER_BUTTON));
    // Where the focus should end up: the button it was on, or the list if the tick moves it there
    // while the modal window is open.
    QWidget* pExpected = m_dlg.Item(c.bMovedMeanwhile ? IDC_LIST : IDC_OTHER_BUTTON);
    ModalScript script([&](QWidget* pModal) {
      if (c.bMovedMeanwhile) {
        // SendMessage delivers the tick at once, so the owner's handler sets the focus while the
        // modal window is still up. The function is cleared right after, so that no later tick
        // moves the focus again.
        m_dlg.m_onTick = [&] { m_dlg.GetDlgItem(IDC_LIST)->SetFocus(); };
        m_dlg.SendMessage(WM_TIMER, 1);
        m_dlg.m_onTick = nullptr;
      }
      // A modal window may have no focused widget of its own, in which case Escape goes to the
      // window itself.
      QTest::keyClick(pModal->focusWidget() != nullptr ? pModal->focusWidget() : pModal, Qt::Key_Escape);
    });
    c.run(&m_dlg);
    EXPECT_TRUE(script.Done());
    // The focus may return only with events handled after the modal call, so the check waits up to
    // a second for it. On failure the message gives the number of the control that has the focus,
    // or -1 for none.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == pExpected; }, 1000))
        << "the focus is on "
        << (QApplication::focusWidget() != nullptr ? qtport::ControlId(QApplication::focusWidget()) : -1);
    EXPECT_TRUE(m_dlg.GetSafeHwnd()->isActiveWindow());
  }
  AfxGetApp()->m_pMainWnd = pPreviousMain;
}

// A child's role and name as a screen reader meets them.
std::vector<std::pair<QAccessible::Role, QString>> ChildrenOf(QAccessibleInterface* pParent) {
  std::vector<std::pair<QAccessible::Role, QString>> children;
  // Keeps the children's order, so comparing the whole list checks the reading order as well as
  // the roles and names.
  for (int i = 0; i < pParent->childCount(); ++i) {
    children.emplace_back(pParent->child(i)->role(), pParent->child(i)->text(QAccessible::Name));
  }
  return children;
}

// In a dialog box the three lines stacked on the left become one accessible text, while the label
// beside them stays separate. The text interface must still map each character to the place on the
// screen where its own label draws it.
TEST_F(DialogTest, ADialogBoxReadsItsLinesOfTextAsOneTextWhereEachLineIsDrawn) {
  const QString whole = QStringLiteral("Probe Version 2\nme\n(C) 1 & 2");
  CDialog box(kLinesId, &m_dlg);
  ModalScript script([&](QWidget* pModal) {
    QAccessibleInterface* pBox = QAccessible::queryAccessibleInterface(pModal);
    ASSERT_NE(pBox, nullptr);
    const std::vector<std::pair<QAccessible::Role, QString>> expected = {
        {QAccessible::StaticText, whole},
        {QAccessible::StaticText, QStringLiteral("Beside")},
        {QAccessible::Button, QStringLiteral("OK")}};
    EXPECT_EQ(ChildrenOf(pBox), expected);
    QAccessibleInterface* pLines = pBox->child(0);
    EXPECT_EQ(pLines->parent(), pBox);
    EXPECT_EQ(pBox->indexOfChild(pLines), 0);
    // Asking twice must give the same object, since a screen reader compares and keeps what it was
    // given.
    EXPECT_EQ(pBox->child(0), pLines) << "the same text each time it is asked for";

    // Each line is read where its label draws it, the one-word line too.
    QAccessibleTextInterface* pText = pLines->textInterface();
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->text(0, pText->characterCount()), whole);
    // The first line has 15 characters and a line break follows at offset 15, so the word starts
    // at 16.
    const int nWord = static_cast<int>(whole.indexOf(QStringLiteral("me")));
    int nStart = 0;
    int nEnd = 0;
    // Offset 17 is the "e" in the middle of the second line. The line found must be the whole of
    // it, with the break that ends it.
    EXPECT_EQ(pText->textAtOffset(nWord + 1, QAccessible::LineBoundary, &nStart, &nEnd),
              QStringLiteral("me\n"));
    QLabel* pWordLabel = nullptr;
    for (QLabel* pLabel : pModal->findChildren<QLabel*>()) {
      if (pLabel->text() == QStringLiteral("me")) {
        pWordLabel = pLabel;
      }
    }
    ASSERT_NE(pWordLabel, nullptr);
    // Character rectangles are in screen coordinates, so the label's place is converted to them
    // before the two are compared.
    const QRect label(pWordLabel->mapToGlobal(QPoint(0, 0)), pWordLabel->size());
    const QRect first = pText->characterRect(nWord);
    const QRect second = pText->characterRect(nWord + 1);
    EXPECT_TRUE(label.contains(first) && label.contains(second)) << Utf8(whole);
    EXPECT_LT(first.left(), second.left());
    // The way back from a point to a character: the centre of the "e" must give offset 17 again.
    EXPECT_EQ(pText->offsetAtPoint(second.center()), nWord + 1);
    EXPECT_TRUE(pLines->rect().contains(label));
    QTest::keyClick(pModal->focusWidget(), Qt::Key_Escape);
  });
  EXPECT_EQ(box.DoModal(), IDCANCEL);
  EXPECT_TRUE(script.Done());

  // The program's own window keeps each label apart, as its row labels are.
  CDialog window(kLinesId);
  ASSERT_TRUE(qtport::ShowModeless(window));
  QAccessibleInterface* pWindow = QAccessible::queryAccessibleInterface(window.GetSafeHwnd());
  // Five children, one per template item: the three lines, the label beside them and the button.
  // The word is therefore child 1 here, not part of child 0.
  EXPECT_EQ(pWindow->childCount(), 5);
  EXPECT_EQ(pWindow->child(1)->text(QAccessible::Name), QStringLiteral("me"));
  window.DestroyWindow();
}

// Ticks must reach the owner's handler while a message box runs its own loop, and must stop once
// the timer is killed.
TEST_F(DialogTest, TimerTicksArriveAlsoWhileAModalDialogRuns) {
  EXPECT_EQ(m_dlg.SetTimer(1, 10, nullptr), 1U);
  size_t nTicksInBox = 0;
  ModalScript script([&](QWidget* pModal) {
    static_cast<void>(QTest::qWaitFor([&] { return m_dlg.m_ticks.size() >= 3; }, 3000));
    // Counted before the box is closed, so ticks arriving later cannot make up for missing ones.
    nTicksInBox = m_dlg.m_ticks.size();
    qobject_cast<QMessageBox*>(pModal)->buttons().front()->click();
  });
  AfxMessageBox("待っています");
  EXPECT_GE(nTicksInBox, 3U);
  // Compares with a list of equal length filled with 1, which checks that every tick carried this
  // timer's number.
  EXPECT_EQ(m_dlg.m_ticks, std::vector<UINT>(m_dlg.m_ticks.size(), 1U));

  EXPECT_TRUE(m_dlg.KillTimer(1));
  const size_t nAfterKill = m_dlg.m_ticks.size();
  // Five periods of the 10 ms timer, enough for a tick to show up if the timer were still running.
  QTest::qWait(50);
  EXPECT_EQ(m_dlg.m_ticks.size(), nAfterKill);
  // Killing a timer that is already gone reports failure.
  EXPECT_FALSE(m_dlg.KillTimer(1));
}

// Destroying the window cuts the CWnd loose at once, but its widgets must live until the click has
// unwound. The two QPointers show which of them still exist.
TEST_F(DialogTest, AWindowItsOwnHandlerDestroysGoesOnceTheHandlerHasReturned) {
  const QPointer<QWidget> pWidget = m_dlg.GetSafeHwnd();
  const QPointer<QWidget> pButton = m_dlg.Item(IDC_BUTTON);
  m_dlg.m_onPrev = [this] { m_dlg.DestroyWindow(); };
  qobject_cast<QAbstractButton*>(pButton.data())->click();
  EXPECT_EQ(m_dlg.GetSafeHwnd(), nullptr);
  // The button that was clicked is still on the stack when its handler returns.
  EXPECT_FALSE(pButton.isNull());
  // Carries out the postponed deletions by hand, as the test body does not return to an event loop
  // that would do it.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(pWidget.isNull());
  EXPECT_TRUE(pButton.isNull());
}

// What the button's handler throws, and the pieces of text the report must contain. Only pieces
// are compared, so the rest of the message may be worded freely.
struct ErrorCase {
  const char* pszName;
  std::function<void()> raise;
  std::vector<std::string> expected;  // pieces of the message box's text
};

class DialogErrorTest : public DialogTest, public ::testing::WithParamInterface<ErrorCase> {};

// The click raises the exception inside the handler. It must come out as a message box, not out of
// click(), and the dialog must still take commands afterwards.
TEST_P(DialogErrorTest, AnExceptionLeavingAHandlerIsReportedAndTheProgramGoesOn) {
  const ErrorCase& c = GetParam();
  m_dlg.m_onPrev = c.raise;
  QString strText, strTitle, strFamily;
  ModalScript script([&](QWidget* pModal) {
    auto* pBox = qobject_cast<QMessageBox*>(pModal);
    ASSERT_NE(pBox, nullptr);
    strText = pBox->text();
    strTitle = pBox->windowTitle();
    // QFontInfo gives the font actually in use rather than the one asked for, so a missing font
    // shows up as a failure.
    strFamily = QFontInfo(pBox->font()).family();
    pBox->buttons().front()->click();
  });
  qobject_cast<QAbstractButton*>(m_dlg.Item(IDC_BUTTON))->click();
  ASSERT_TRUE(script.Done());
  for (const std::string& piece : c.expected) {
    EXPECT_NE(Utf8(strText).find(piece), std::string::npos) << Utf8(strText) << " lacks " << piece;
  }
  EXPECT_EQ(Utf8(strTitle), "Test app");
  EXPECT_EQ(Utf8(strFamily), "IPAPGothic");

  // The window is still there and handles the next command.
  m_dlg.m_onPrev = nullptr;
  qobject_cast<QAbstractButton*>(m_dlg.Item(IDC_BUTTON))->click();
  // Two clicks were made, and the one that threw was counted before it threw.
  EXPECT_EQ(m_dlg.m_nPrev, 2);
  EXPECT_TRUE(m_dlg.IsWindowVisible());
}

// The out-of-memory case takes its expected text from CMemoryException itself: a std::bad_alloc
// must read the same as the framework's own exception.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DialogErrorTest,
    ::testing::Values(
        ErrorCase{"FileError",
                  [] { throw CFileException(CFileException::Operation::read, EACCES, "/tmp/ない/file.bin"); },
                  {"/tmp/ない/file.bin", "アクセスが拒否されました"}},
        ErrorCase{"OutOfMemory",
                  [] { throw std::bad_alloc(); },
                  {CMemoryException().GetErrorMessage().GetString()}},
        ErrorCase{"OtherError", [] { throw std::runtime_error("disk on fire"); }, {"disk on fire"}}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return param.param.pszName; });

// A tick comes from the event loop rather than from a click, so this exception leaves by another
// route.
TEST_F(DialogTest, AnExceptionFromATimerTickIsReportedToo) {
  m_dlg.m_onTick = [this] {
    // The timer is stopped before the throw. Otherwise the next tick, 5 ms later, could raise a
    // second error while the first message box is still open.
    m_dlg.KillTimer(2);
    throw CFileException(CFileException::Operation::seek, EINVAL, "/tmp/tick.bin");
  };
  QString strText;
  ModalScript script(ReadMessageBox(&strText));
  m_dlg.SetTimer(2, 5, nullptr);
  // SetTimer returns at once, so the test has to wait here for the tick and its message box.
  EXPECT_TRUE(script.Wait());
  EXPECT_NE(Utf8(strText).find("/tmp/tick.bin"), std::string::npos);
}

// The test's own application object, as a program has one: it counts the help command.
class HelpApp : public CWinApp {
public:
  // Lasts as long as the program and not just one test, so a test compares it with the value from
  // before.
  int m_nHelp = 0;

protected:
  void OnHelp() { ++m_nHelp; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HelpApp, CWinApp)
  // clang-format off
  OnCommand(ID_HELP_FINDER, &HelpApp::OnHelp),
  // clang-format on
END_MESSAGE_MAP()

HelpApp theHelpApp;

// The dialog has no handler for this command, so the click must pass on to the application's map
// and leave the dialog's own counter alone.
TEST_F(DialogTest, TheHelpButtonsCommandReachesTheApplication) {
  ASSERT_EQ(AfxGetApp(), &theHelpApp);
  const int nBefore = theHelpApp.m_nHelp;
  qobject_cast<QAbstractButton*>(m_dlg.Item(ID_HELP_FINDER))->click();
  EXPECT_EQ(theHelpApp.m_nHelp, nBefore + 1);
  EXPECT_EQ(m_dlg.m_nPrev, 0);
}

// Covers how CWnd objects and widgets are paired: a wrapper is made on demand, replaced by a bound
// object, released, and cleared when the widget dies.
TEST(WindowObjectTest, FollowTheirWidgets) {
  auto* pParent = new QWidget;
  auto* pChild = new QLabel(pParent);
  // A label made directly in Qt has no control number. Recording a template item gives it 42,
  // which GetDlgItem and GetDlgCtrlID then find.
  qtport::RecordDlgItem(pChild, AFX_DLGITEM{.nID = 42,
                                            .lpszClass = "Static",
                                            .lpszText = "",
                                            .x = 0,
                                            .y = 0,
                                            .cx = 1,
                                            .cy = 1,
                                            .dwStyle = WS_CHILD});

  CWnd* pTemporary = CWnd::FromHandle(pChild);
  EXPECT_EQ(CWnd::FromHandle(pChild), pTemporary) << "one wrapper per widget";
  EXPECT_EQ(CWnd::FromHandle(pParent)->GetDlgItem(42), pTemporary);
  EXPECT_EQ(pTemporary->GetDlgCtrlID(), 42);
  EXPECT_EQ(pTemporary->GetParent()->GetSafeHwnd(), pParent);
  EXPECT_EQ(CWnd::FromHandle(pParent)->GetDlgItem(43), nullptr);

  CWnd bound;
  // Binding takes the place of the temporary wrapper, so looking the widget up now leads to this
  // object.
  ASSERT_TRUE(bound.SubclassDlgItem(42, CWnd::FromHandle(pParent)));
  EXPECT_EQ(CWnd::FromHandle(pChild), &bound);
  CWnd other;
  EXPECT_FALSE(other.SubclassDlgItem(43, CWnd::FromHandle(pParent))) << "no such child";

  // Detaching hands the widget back without deleting it. A later lookup must give some other
  // wrapper.
  EXPECT_EQ(bound.Detach(), pChild);
  EXPECT_EQ(bound.GetSafeHwnd(), nullptr);
  EXPECT_NE(CWnd::FromHandle(pChild), &bound);

  bound.Attach(pChild);
  // Deletes the label too, as Qt parents own their children. The CWnd attached to it must not keep
  // the dangling pointer.
  delete pParent;
  EXPECT_EQ(bound.GetSafeHwnd(), nullptr) << "the object forgets a widget that is gone";
}

// Sets a text through each kind of control and compares what the widget shows. The Shift-JIS edit
// box is the one created with CP_SJIS, so the same call decodes its bytes differently: 82 A0
// becomes one character and 5C the next.
TEST_F(DialogTest, WindowTextsAreDecodedByTheWindowsCodePage) {
  struct Case {
    int nID;
    const char* pszText;
    const char* pszShown;  // UTF-8
    bool bRoundTrip;
  };
  const Case cases[] = {
      {IDC_LABEL, "/tmp/ファイル &a.bin", "/tmp/ファイル &a.bin", true},
      {IDC_OTHER_BUTTON, "＞", "＞", true},
      {IDC_EDIT, "1f", "1f", true},
      {IDC_SJIS_EDIT, "\x82\xa0\x5c", "あ\\", false},  // code page 932: 0x5C stays a backslash
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nID);
    CWnd* pItem = m_dlg.GetDlgItem(c.nID);
    pItem->SetWindowText(c.pszText);
    // Text is read by widget type: label first, then edit box, and whatever is left has to be a
    // button, as the last cast is not checked.
    EXPECT_EQ(Utf8(qobject_cast<QLabel*>(pItem->GetSafeHwnd()) != nullptr
                       ? qobject_cast<QLabel*>(pItem->GetSafeHwnd())->text()
                   : qobject_cast<QLineEdit*>(pItem->GetSafeHwnd()) != nullptr
                       ? qobject_cast<QLineEdit*>(pItem->GetSafeHwnd())->text()
                       : qobject_cast<QAbstractButton*>(pItem->GetSafeHwnd())->text()),
              c.pszShown);
    if (c.bRoundTrip) {
      EXPECT_EQ(pItem->GetWindowText().GetString(), c.pszText);
    }
  }
  m_dlg.SetWindowText("Vemo 二");
  EXPECT_EQ(Utf8(m_dlg.GetSafeHwnd()->windowTitle()), "Vemo 二");
}

TEST_F(DialogTest, PaintingGoesThroughTheMessageMap) {
  const int nBefore = m_dlg.m_nPaints;
  // grab() renders the window on the spot, so the handler has run by the time the counter is
  // compared.
  const QImage image = m_dlg.GetSafeHwnd()->grab().toImage();
  EXPECT_GT(m_dlg.m_nPaints, nBefore);
  // The default painting still draws the controls: the image is not one flat colour.
  EXPECT_NE(image.pixel(30, 300), image.pixel(image.width() / 2, image.height() / 2));
}

// Closes the popup menu that a call opens, recording where it opened.
class PopupCatcher {
public:
  // Polls every 5 ms, which also works while a menu runs an event loop of its own. It has to exist
  // before the menu is opened, since the call that opens it may not return until the menu is
  // closed.
  PopupCatcher() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // The position is read before the menu is closed. Closing it in the same tick means one
        // menu is counted once.
        ++m_nSeen;
        m_pos = pMenu->pos();
        pMenu->close();
      }
    });
    m_timer.start(5);
  }
  int m_nSeen = 0;
  QPoint m_pos;

private:
  QTimer m_timer;
};

// A right click as the window system delivers it, to whatever lies under the point.
void RightClick(QWidget* pDialog, QPoint local) {
  // The events go to the native window and not to a widget, so that Qt itself finds the widget
  // under the point. There is no such window until the dialog has been shown.
  QWindow* pWindow = pDialog->windowHandle();
  ASSERT_NE(pWindow, nullptr);
  const QPointF global = pDialog->mapToGlobal(QPointF(local));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QApplication::sendEvent(pWindow, &press);
  // At the release no button is held any more, hence NoButton as the state next to the right
  // button that caused the event.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(pWindow, &release);
}

// Each case says how often the system menu should open and where: at the client area's top left
// for the keyboard, at the pointer for a right click. The zero cases are as important, since those
// keys and clicks belong to the control.
TEST_F(DialogTest, TheKeyboardAndARightClickOnTheBackgroundOpenTheSystemMenu) {
  QWidget* pDialog = m_dlg.GetSafeHwnd();
  // The point must lie on no control, which the next line confirms. One pixel from the left edge
  // is clear of the list, which starts 13 dialog units in.
  const QPoint background(1, pDialog->height() / 2);  // left of the row labels
  ASSERT_EQ(pDialog->childAt(background), nullptr);
  const QPoint label = m_dlg.Item(IDC_CAPTION)->geometry().center();
  const QPoint list = m_dlg.Item(IDC_LIST)->geometry().center();
  // Returns the action instead of performing it, so the table can be built first and each case run
  // later with its window active.
  const auto KeyIn = [this](int nID, Qt::Key nKey, Qt::KeyboardModifiers modifiers) {
    return [this, nID, nKey, modifiers] {
      m_dlg.Item(nID)->setFocus();
      QTest::keyClick(m_dlg.Item(nID), nKey, modifiers);
    };
  };
  // After the Menu key the window system also asks the focused control for its context menu.
  const auto KeyboardMenuRequestIn = [this](int nID) {
    return [this, nID] {
      QWidget* pControl = m_dlg.Item(nID);
      pControl->setFocus();
      const QPoint pos = pControl->rect().center();
      QContextMenuEvent request(QContextMenuEvent::Keyboard, pos, pControl->mapToGlobal(pos));
      QApplication::sendEvent(pControl, &request);
    };
  };
  struct Case {
    const char* pszHow;
    std::function<void()> act;
    // With 0 here no menu is expected and pos is not looked at.
    int nSeen;
    QPoint pos;  // where the menu opens, in the screen's coordinates
  };
  const QPoint topLeft = pDialog->mapToGlobal(QPoint(0, 0));
  const Case cases[] = {
      {"Alt+Space in the list", KeyIn(IDC_LIST, Qt::Key_Space, Qt::AltModifier), 1, topLeft},
      {"Alt+Space on a button", KeyIn(IDC_FIRST_BUTTON, Qt::Key_Space, Qt::AltModifier), 1, topLeft},
      // Where the window manager takes Alt+Space, the keyboard's context-menu keys still reach it,
      // also from an edit box, whose own menu they would otherwise open.
      {"the Menu key in the list", KeyIn(IDC_LIST, Qt::Key_Menu, Qt::NoModifier), 1, topLeft},
      {"the Menu key in an edit box", KeyIn(IDC_EDIT, Qt::Key_Menu, Qt::NoModifier), 1, topLeft},
      {"Shift+F10 in an edit box", KeyIn(IDC_SJIS_EDIT, Qt::Key_F10, Qt::ShiftModifier), 1, topLeft},
      {"Shift+F10 on a button", KeyIn(IDC_FIRST_BUTTON, Qt::Key_F10, Qt::ShiftModifier), 1, topLeft},
      {"F10 alone", KeyIn(IDC_LIST, Qt::Key_F10, Qt::NoModifier), 0, {}},
      {"the keyboard's menu request in an edit box", KeyboardMenuRequestIn(IDC_EDIT), 0, {}},
      {"the keyboard's menu request in the list", KeyboardMenuRequestIn(IDC_LIST), 0, {}},
      {"right click on the background", [&] { RightClick(pDialog, background); }, 1,
       pDialog->mapToGlobal(background)},
      {"right click on a label", [&] { RightClick(pDialog, label); }, 1, pDialog->mapToGlobal(label)},
      {"right click in the list", [&] { RightClick(pDialog, list); }, 0, {}},
  };
  for (const Case& c : cases) {
    // A shortcut works in the active window only; the menu before took the activation for a while.
    pDialog->activateWindow();
    static_cast<void>(QTest::qWaitFor([&] { return QApplication::activeWindow() == pDialog; }, 2000));
    ASSERT_EQ(QApplication::activeWindow(), pDialog) << c.pszHow;
    // A new catcher for each case, so its count starts at zero.
    PopupCatcher catcher;
    c.act();
    // Six polls of the catcher. A fixed wait is needed because the zero cases have nothing to wait
    // for, and it also gives an unwanted second menu time to be counted.
    QTest::qWait(30);
    EXPECT_EQ(catcher.m_nSeen, c.nSeen) << c.pszHow;
    if (c.nSeen != 0) {
      EXPECT_EQ(catcher.m_pos, c.pos) << c.pszHow;
    }
  }
}

// Where the window system leaves the frame to the program, a fixed-size window draws its own
// caption above its client area, which stays as it was: its size, its controls' places and how it
// looks.
TEST_F(DialogTest, AWindowWithItsOwnCaptionKeepsItsClientAreaBelowIt) {
  // Size, picture and list position are taken before the caption is attached and compared
  // afterwards, with the caption's height as the only permitted difference.
  QWidget* pDialog = m_dlg.GetSafeHwnd();
  RECT before{};
  m_dlg.GetClientRect(&before);
  const QSize size = pDialog->size();
  const QImage look = pDialog->grab().toImage();
  const QRect list = m_dlg.Item(IDC_LIST)->geometry();

  qtport::Caption* pCaption = qtport::Caption::Attach(pDialog);
  QApplication::processEvents();
  const int nHeight = pCaption->height();
  ASSERT_GT(nHeight, 0);
  EXPECT_EQ(qtport::Caption::Attach(pDialog), pCaption) << "a window has one caption";
  EXPECT_EQ(pCaption->geometry(), QRect(0, 0, size.width(), nHeight));
  // The window grows by the caption's height, so the client area loses nothing. Equal minimum and
  // maximum sizes then keep the user from resizing it.
  EXPECT_EQ(pDialog->size(), size + QSize(0, nHeight));
  EXPECT_EQ(pDialog->minimumSize(), pDialog->maximumSize());
  EXPECT_TRUE(pDialog->windowFlags().testFlag(Qt::FramelessWindowHint)) << "the toolkit's frame goes";
  RECT after{};
  m_dlg.GetClientRect(&after);
  // The framework's client rectangle is unchanged even though the widget is taller: its
  // coordinates do not include the caption.
  EXPECT_EQ(std::vector<LONG>({after.left, after.top, after.right, after.bottom}),
            std::vector<LONG>({before.left, before.top, before.right, before.bottom}));
  // In the widget's coordinates the controls do move down by the caption's height.
  EXPECT_EQ(m_dlg.Item(IDC_LIST)->geometry(), list.translated(0, nHeight));
  // Cuts the old size out of the new picture from just below the caption. It has to match the
  // earlier picture pixel for pixel.
  EXPECT_EQ(pDialog->grab().toImage().copy(QRect(QPoint(0, nHeight), size)), look)
      << "the client area looks as it did";

  // Its icon and a right click on its title open the system menu; Alt+Space still opens it at the
  // top left of the client area.
  struct Case {
    const char* pszHow;
    std::function<void()> act;
    QPoint pos;
  };
  // The caption starts at the window's own top left corner, so a point in its coordinates can be
  // passed to RightClick as one of the dialog's.
  const QPoint title = pCaption->rect().center();
  const Case cases[] = {
      {"a click on the icon", [&] { QTest::mouseClick(pCaption->SystemMenuButton(), Qt::LeftButton); },
       pCaption->mapToGlobal(QPoint(0, nHeight))},
      {"a right click on the title", [&] { RightClick(pDialog, title); }, pDialog->mapToGlobal(title)},
      {"Alt+Space", [&] { QTest::keyClick(m_dlg.Item(IDC_LIST), Qt::Key_Space, Qt::AltModifier); },
       pDialog->mapToGlobal(QPoint(0, nHeight))},
  };
  for (const Case& c : cases) {
    pDialog->activateWindow();
    static_cast<void>(QTest::qWaitFor([&] { return QApplication::activeWindow() == pDialog; }, 2000));
    PopupCatcher catcher;
    c.act();
    // Every case here expects a menu, so the wait can end as soon as one has been seen.
    static_cast<void>(QTest::qWaitFor([&] { return catcher.m_nSeen != 0; }, 2000));
    EXPECT_EQ(catcher.m_nSeen, 1) << c.pszHow;
    EXPECT_EQ(catcher.m_pos, c.pos) << c.pszHow;
  }

  // The close box is the system menu's Close.
  QTest::mouseClick(pCaption->CloseButton(), Qt::LeftButton);
  // Closing by the caption goes through OnCancel, just once, and so ends the dialog with IDCANCEL.
  EXPECT_EQ(m_dlg.m_nCancel, 1);
  EXPECT_EQ(DialogResult(m_dlg), IDCANCEL);
}

TEST(ApplicationTest, NamesTheProgramAndItsHelpFile) {
  CWinApp* pApp = AfxGetApp();
  ASSERT_NE(pApp, nullptr);
  EXPECT_STREQ(pApp->m_pszAppName, "Test app") << "the string table's title";
  EXPECT_EQ(Utf8(QApplication::applicationName()), "Test app");
  // The help page lies under share/ beside the program's folder, as bin/ and share/ are installed.
  const QFileInfo program(QStringLiteral("/proc/self/exe"));
  // Resolves the link to the real program file and takes its folder. For a program in /x/bin the
  // path expected below is /x/share/dialog_test/help/index.html, once cleanPath has folded the
  // "..".
  const QString strFolder = QFileInfo(program.canonicalFilePath()).absolutePath();
  EXPECT_EQ(QString::fromUtf8(pApp->m_strHelpFilePath.GetString()),
            QDir::cleanPath(strFolder + QStringLiteral("/../share/dialog_test/help/index.html")));
  // The toolkit's own dialogs speak Japanese whatever the locale.
  EXPECT_NE(Utf8(QCoreApplication::translate("QFileDialog", "Look in:")), "Look in:");
}

// Neither Qt's file dialog nor a plain QSettings object may leave anything on disk. The user's
// existing settings file, if there is one, must come through untouched.
TEST(ApplicationTest, StoresNoSettings) {
  const QString strConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  const QFileInfo before(strConfig + QStringLiteral("/QtProject.conf"));
  // A null time stands for a file that did not exist, and is then not compared.
  const QDateTime modifiedBefore = before.exists() ? before.lastModified() : QDateTime();
  {
    QFileDialog dialog(nullptr, QStringLiteral("t"), QDir::tempPath());
    // Asks for Qt's own dialog, the kind that keeps its state in Qt's settings.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    QApplication::processEvents();
    dialog.hide();
  }  // the dialog saves its state as it goes
  QSettings settings(QStringLiteral("QtProject"));
  settings.setValue(QStringLiteral("probe"), 1);
  settings.sync();
  // Here an error is the wanted outcome: the write has to fail. The path checked next lies under
  // /dev/null, which is not a directory, so no file can be created there.
  EXPECT_NE(settings.status(), QSettings::NoError) << Utf8(settings.fileName()) << " was writable";
  EXPECT_TRUE(settings.fileName().startsWith(QStringLiteral("/dev/null/"))) << Utf8(settings.fileName());
  const QFileInfo after(strConfig + QStringLiteral("/QtProject.conf"));
  // The file must neither have appeared nor vanished, and if it is there its modification time
  // must be the old one.
  EXPECT_EQ(after.exists(), before.exists());
  if (after.exists()) {
    EXPECT_EQ(after.lastModified(), modifiedBefore);
  }
}

}  // namespace
