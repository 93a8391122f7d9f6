// The open-file dialog in a folder of a file system that answers slowly, or not at all, as a stale
// network mount does: the rest of the folder lists at once and the dialog closes at once.

#include "framework/Dialog.h"
#include "framework/FileDialog.h"
#include "framework/WinApp.h"
#include "framework/qt/Modeless.h"
#include "support/ModalScript.h"
#include "support/SlowFileSystem.h"
#include "support/TestResources.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Without FUSE there is nothing to test here: say so and let the test runner count it as skipped.
struct NeedsFuse : ::testing::Environment {
  void SetUp() override {
    std::string why;
    if (!SlowFileSystem::Available(&why)) {
      std::fprintf(stderr, "SKIPPED: no FUSE file system can be mounted here: %s\n", why.c_str());
      std::fflush(stderr);
      std::_Exit(77);
    }
  }
};
[[maybe_unused]] ::testing::Environment* const g_needsFuse =
    ::testing::AddGlobalTestEnvironment(new NeedsFuse);

// Runs in a directory for the test's length.
class CurrentDir {
public:
  explicit CurrentDir(const std::filesystem::path& dir) : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;
  ~CurrentDir() { std::filesystem::current_path(m_previous); }

private:
  std::filesystem::path m_previous;
};

// Ends the file system when the test has waited too long, so that a dialog that waits on it gives
// up, and the test fails with the time it took instead of hanging.
class Watchdog {
public:
  Watchdog(SlowFileSystem& fs, std::chrono::milliseconds limit)
      : m_thread([this, &fs, limit] {
          std::unique_lock lock(m_mutex);
          if (!m_done.wait_for(lock, limit, [this] { return m_bDone; })) {
            fs.Abort();
          }
        }) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() {
    {
      std::lock_guard lock(m_mutex);
      m_bDone = true;
    }
    m_done.notify_one();
    m_thread.join();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_bDone = false;
  std::thread m_thread;
};

// The names listed once nExpected rows are there, or after nWaitMs.
QStringList ListedNames(QWidget* pDialog, int nExpected, int nWaitMs) {
  auto* pView = pDialog->findChild<QListView*>(QStringLiteral("listView"));
  EXPECT_NE(pView, nullptr);
  QStringList names;
  if (pView == nullptr) {
    return names;
  }
  QElapsedTimer waited;
  waited.start();
  while (pView->model()->rowCount(pView->rootIndex()) < nExpected && waited.elapsed() < nWaitMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  for (int i = 0; i < pView->model()->rowCount(pView->rootIndex()); ++i) {
    names << pView->model()->index(i, 0, pView->rootIndex()).data().toString();
  }
  names.sort();
  return names;
}

// The main window the dialog opens over.
constexpr UINT kMainId = 1;
constexpr AFX_DLGITEM kItems[] = {
    {.nID = IDOK,
     .lpszClass = "Button",
     .lpszText = "OK",
     .x = 213,
     .y = 176,
     .cx = 50,
     .cy = 14,
     .dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP},
};
constexpr AFX_DLGTEMPLATE kTemplate = TestDialog(kMainId, 267, 227, kItems);
[[maybe_unused]] const BOOL registered = SetTestResources(kTemplate);

// The application whose main window the dialog is owned by.
CWinApp theTestApp;

class SlowFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(qtport::ShowModeless(m_main));
    AfxGetApp()->m_pMainWnd = &m_main;
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    m_main.DestroyWindow();
  }

  CDialog m_main{kMainId};
};

struct SlowEntryCase {
  const char* name;
  int nSlowDelayMs;  // the slow entry's stat
  bool bChoose;      // choose a file, or press Escape
};

TEST_F(SlowFolderTest, AnEntryThatNeverAnswersHoldsUpNeitherTheListNorTheClose) {
  const SlowEntryCase cases[] = {
      {"a stat of 30 s, Escape", 30000, false},
      {"a stat that never returns, Escape", SlowFileSystem::kNever, false},
      {"a stat that never returns, a file chosen", SlowFileSystem::kNever, true},
  };
  for (const SlowEntryCase& c : cases) {
    SlowFileSystem fs(3, 0, "slow", c.nSlowDelayMs);
    ASSERT_TRUE(fs.Mounted()) << c.name;
    const CurrentDir cwd(fs.Path());
    QStringList listed;
    QElapsedTimer sinceAnswer;
    CFileDialog dlg(TRUE, "", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "すべてのﾌｧｲﾙ (*.*)|*.*||");
    INT_PTR nResult = 0;
    qint64 nCloseMs = 0;
    {
      const Watchdog watchdog(fs, std::chrono::seconds(8));
      ModalScript script([&](QWidget* pModal) {
        listed = ListedNames(pModal, 3, 3000);
        sinceAnswer.start();
        if (c.bChoose) {
          auto* pName = pModal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          ASSERT_NE(pName, nullptr);
          pName->setText(QStringLiteral("f00001"));
          QTest::keyClick(pName, Qt::Key_Return);
        } else {
          QTest::keyClick(pModal, Qt::Key_Escape);
        }
      });
      nResult = dlg.DoModal();
      nCloseMs = sinceAnswer.elapsed();
    }
    std::printf("%s: closed %lld ms after the key\n", c.name, static_cast<long long>(nCloseMs));
    EXPECT_TRUE(listed.contains("f00000") && listed.contains("f00001") && listed.contains("f00002"))
        << c.name << ": listed " << listed.join(", ").toStdString();
    EXPECT_LT(nCloseMs, 1000) << c.name;
    EXPECT_EQ(nResult, c.bChoose ? IDOK : IDCANCEL) << c.name;
    if (c.bChoose) {
      EXPECT_EQ(std::string(dlg.GetPathName()), (fs.Path() / "f00001").string()) << c.name;
    }
  }
}

// A folder of 200 entries whose every stat takes 50 ms, as on a slow network: its names and kinds
// come with the listing, so it lists at once, and no entry is asked for its attributes twice.
TEST_F(SlowFolderTest, ASlowFolderListsAtOnceAndEachEntryIsStatedAtMostOnce) {
  SlowFileSystem fs(200, 50);
  ASSERT_TRUE(fs.Mounted());
  const CurrentDir cwd(fs.Path());
  CFileDialog dlg(TRUE, "", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "すべてのﾌｧｲﾙ (*.*)|*.*||");
  int nListed = 0;
  {
    const Watchdog watchdog(fs, std::chrono::seconds(10));
    ModalScript script([&](QWidget* pModal) {
      nListed = static_cast<int>(ListedNames(pModal, 200, 3000).size());
      QTest::keyClick(pModal, Qt::Key_Escape);
    });
    dlg.DoModal();
  }
  EXPECT_EQ(nListed, 200);
  int nMost = 0;
  std::string most;
  for (const auto& [name, count] : fs.StatCounts()) {
    if (count > nMost) {
      nMost = count;
      most = name;
    }
  }
  EXPECT_LE(nMost, 1) << most << " was stated " << nMost << " times";
}

}  // namespace
