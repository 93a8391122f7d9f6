// The guard that keeps a test from waiting on a window nothing answers.

#include "support/ModalGuard.h"
#include "framework/Dialog.h"
#include "framework/WinApp.h"
#include "support/ModalScript.h"
#include "support/TestResources.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr UINT kDialogId = 1;
constexpr AFX_DLGITEM kItems[] = {
    {.nID = IDOK,
     .lpszClass = "Button",
     .lpszText = "OK",
     .x = 10,
     .y = 10,
     .cx = 40,
     .cy = 14,
     .dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP},
};
// SetTestResources keeps this object's address, so it has to stay at namespace scope rather than
// move into a test.
constexpr AFX_DLGTEMPLATE kTemplate = TestDialog(kDialogId, 100, 40, kItems);
[[maybe_unused]] const BOOL registered = SetTestResources(kTemplate);

CWinApp theTestApp;

// A dialog whose Escape no longer ends it.
class StuckDlg : public CDialog {
public:
  StuckDlg() : CDialog(kDialogId) {}

protected:
  void OnCancel() override {}
};

class ModalGuardTest : public ::testing::Test {
protected:
  // The grace time is shared by the whole process, so the old value is saved here and put back in
  // TearDown. With 200 ms each stuck window ends quickly.
  void SetUp() override {
    m_nGrace = ModalGraceMs();
    SetModalGraceMs(200);
  }
  void TearDown() override { SetModalGraceMs(m_nGrace); }

  // The failures that run() reports, kept from the test's own result.
  static std::vector<std::string> FailuresOf(const std::function<void()>& run) {
    ::testing::TestPartResultArray results;
    {
      // Failures go to results only while the reporter lives, and only those raised on this
      // thread. The inner block ends it before the messages are read, so the caller's own
      // assertions count as usual again.
      const ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      run();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i) {
      messages.emplace_back(results.GetTestPartResult(i).message());
    }
    return messages;
  }

  int m_nGrace = 0;
};

TEST_F(ModalGuardTest, FailsAndClosesAWindowLeftOpen) {
  struct Case {
    const char* pszName;
    std::function<void()> run;
    const char* pszNamed;  // how the failure names the window
  };
  const Case cases[] = {
      // The test's resources name no application: a box is captioned with the program's file name.
      {"a message box nobody answers", [] { AfxMessageBox("誰も答えない"); },
       "QMessageBox \"ModalGuard_test\""},
      {"a dialog whose Escape does nothing",
       [] {
         StuckDlg dlg;
         // The script's one answer sends Escape and returns, which uses up the queue and lifts the
         // AnsweringModal hold. The dialog is still up, so the guard has to end it, and the script
         // adds no second failure of its own.
         ModalScript script([](QWidget* pModal) {
           QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
           QApplication::sendEvent(pModal, &escape);
         });
         // This check runs inside FailuresOf too: a wrong result would become a second failure and
         // break the count of one below.
         EXPECT_EQ(dlg.DoModal(), -1) << "ended by the guard, not by a command";
       },
       "qtport::DialogWidget \"Test\""},
      {"a popup menu nobody answers",
       [] {
         QMenu menu;
         menu.setObjectName(QStringLiteral("stuckMenu"));
         menu.addAction(QStringLiteral("one"));
         // exec() returns the chosen action, so null means that the menu closed without a choice.
         EXPECT_EQ(menu.exec(QPoint(10, 10)), nullptr);
       },
       "QMenu \"\" (object name \"stuckMenu\")"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> failures = FailuresOf(c.run);
    // This has to be an ASSERT, because the next lines index failures[0].
    ASSERT_EQ(failures.size(), 1U) << c.pszName;
    EXPECT_NE(failures[0].find("with nothing to answer it"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find(c.pszNamed), std::string::npos) << failures[0];
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.pszName;
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.pszName;
  }
}

TEST_F(ModalGuardTest, LeavesAWindowAloneWhileItsAnswerWorks) {
  const std::vector<std::string> failures = FailuresOf([] {
    ModalScript script([](QWidget* pModal) {
      // With the grace at 200 ms this waits 800 ms while events keep running, so the guard has
      // time to act. Poll() holds an AnsweringModal until the answer returns, and that is what
      // keeps the box open.
      QTest::qWait(4 * ModalGraceMs());
      ClickButton("OK")(pModal);
    });
    AfxMessageBox("答えている");
    EXPECT_TRUE(script.Done());
  });
  EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
