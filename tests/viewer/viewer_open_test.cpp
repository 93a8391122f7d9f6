// Choosing a file through the real file dialog, opening it on the tick, paging, refusing what
// cannot be viewed, and ending the window.

#include "framework/WinApp.h"
#include "framework/qt/Modeless.h"
#include "support/Fixtures.h"
#include "support/ModalScript.h"
#include "support/ViewerState.h"
#include "support/Widgets.h"
#include "viewer/ViewerFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads and closes every message box that opens while it lives, so that an unexpected error report
// shows up as a failure instead of a hang.
class MessageBoxes {
public:
  MessageBoxes() {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (pBox != nullptr && pBox->isVisible() && pBox != m_pLast) {
        m_pLast = pBox;
        if (m_onShow) {
          m_onShow();
        }
        QString text;
        ReadMessageBox (&text)(pBox);
        m_texts << text;
      }
    });
    m_timer.start();
  }
  // The texts shown since the last call.
  QStringList Take() { return std::exchange(m_texts, {}); }
  // Runs while each box is up, before it is read and closed.
  void OnShow(std::function<void()> onShow) { m_onShow = std::move(onShow); }

private:
  QTimer m_timer;
  QPointer<QMessageBox> m_pLast;
  QStringList m_texts;
  std::function<void()> m_onShow;
};

std::string Hex(unsigned long long n) {
  char sz[32];
  std::snprintf(sz, sizeof sz, "%llx", n);
  return sz;
}

void MakeSparse(const std::string& path, long long nLength) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, nLength), 0);
  ::close(fd);
}

// What a user can see of the viewer, and the state behind it.
struct Snapshot {
  std::string path;
  std::string lastAddress;
  int nItems;
  QString address;
  QString chars;
  std::string strPath;
  BOOL bLoadDone;
  BOOL bLoaded;
  BOOL bOpen;
  LONGLONG nPageStart;
  bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* pOut) {
  *pOut << "{path \"" << s.path << "\", last \"" << s.lastAddress << "\", " << s.nItems
        << " items, address \"" << s.address.toStdString() << "\", loadDone " << s.bLoadDone << ", loaded "
        << s.bLoaded << ", open " << s.bOpen << ", page " << s.nPageStart << "}";
}

class ViewerOpen : public ViewerFixture {
protected:
  void TearDown() override {
    EXPECT_EQ(m_boxes.Take(), QStringList{}) << "no error report expected";
    ViewerFixture::TearDown();
  }

  // As a choice would leave it, for a path the file dialog will not return (a directory).
  void MakePending(const std::string& path) {
    m_state.m_file.Close();
    m_state.m_strPath = path.c_str();
    m_dlg.GetDlgItem(IDC_PATH)->SetWindowText(path.c_str());
    m_state.m_bLoadDone = 0;
  }
  void Key(Qt::Key key) {
    QWidget* pTarget = QApplication::focusWidget();
    if (pTarget == nullptr || pTarget->window() != m_dlg.GetSafeHwnd()) {
      pTarget = m_dlg.GetSafeHwnd();
    }
    QTest::keyClick(pTarget, key);
  }

  // A key pressed in a control, as the user presses it there.
  static void KeyTo(const CWnd& control, Qt::Key key) { QTest::keyClick(control.GetSafeHwnd(), key); }

  [[nodiscard]] std::string Label(int nID) const {
    return m_dlg.GetDlgItem(nID)->GetWindowText().GetString();
  }
  [[nodiscard]] Snapshot State() const {
    return {Label(IDC_PATH),
            Label(IDC_LAST_ADDRESS),
            Items(),
            Address(),
            Chars(),
            m_state.m_strPath.GetString(),
            m_state.m_bLoadDone,
            m_state.m_bLoaded,
            m_state.m_file.IsOpen(),
            m_state.m_nPageStart};
  }
  void ExpectNoFile() const {
    EXPECT_EQ(Items(), 0);
    EXPECT_EQ(Address(), "");
    EXPECT_EQ(Chars(), "");
    EXPECT_EQ(Label(IDC_PATH), "");
    EXPECT_EQ(Label(IDC_LAST_ADDRESS), "");
    EXPECT_EQ(m_state.m_progress.GetPos(), 0);
    EXPECT_EQ(m_state.m_bLoaded, 0);
    EXPECT_EQ(m_state.m_bLoadDone, 1);
    EXPECT_FALSE(m_state.m_file.IsOpen());
  }
  // One report naming the path and the reason, the window empty, and nothing left to retry or page.
  void ExpectReportedOnceAndNoFile(const std::string& path, const char* pszReason) {
    const QStringList texts = m_boxes.Take();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front().contains(QString::fromStdString(path))) << texts.front().toStdString();
    EXPECT_TRUE(texts.front().contains(QString::fromUtf8(pszReason))) << texts.front().toStdString();
    ExpectNoFile();

    Tick();
    Click(IDC_NEXT);
    Click(IDC_PREV);
    EXPECT_EQ(m_boxes.Take(), QStringList{});
    ExpectNoFile();
  }

  MessageBoxes m_boxes;
};

TEST_F(ViewerOpen, ChoiceWaitsForTheTickThatOpensAtPageZero) {
  const std::string path = WriteFile(m_dir / "file", CountingBytes(1024));
  Choose(path);

  EXPECT_EQ(Label(IDC_PATH), path);
  EXPECT_EQ(m_state.m_bLoadDone, 0);
  EXPECT_EQ(m_state.m_bLoaded, 0);
  EXPECT_EQ(Items(), 0) << "nothing is opened before the tick";

  Tick();
  EXPECT_EQ(m_state.m_bLoadDone, 1);
  EXPECT_EQ(m_state.m_bLoaded, 1);
  EXPECT_EQ(Label(IDC_LAST_ADDRESS), "/ 3ff");
  EXPECT_EQ(Items(), 1024);
  EXPECT_EQ(Address(), "0");
  EXPECT_EQ(m_dlg.GetSafeHwnd()->focusWidget(), m_state.m_listDump.GetSafeHwnd());

  // Later ticks find nothing pending.
  m_state.m_listDump.SetCurSel(5);
  Tick();
  EXPECT_EQ(m_state.m_listDump.GetCurSel(), 5);
}

// The window asks for timer 1 every 300 ms as it starts; read off the timer, not the clock.
TEST(ViewerTimer, StartsTimerOneEveryThreeHundredMilliseconds) {
  CDumpDlg dlg;
  ASSERT_TRUE(qtport::ShowModeless(dlg));
  const QList<QTimer*> timers = dlg.GetSafeHwnd()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(timers.size(), 1);
  EXPECT_TRUE(timers.front()->isActive());
  EXPECT_FALSE(timers.front()->isSingleShot());
  EXPECT_EQ(timers.front()->interval(), 300);
  EXPECT_TRUE(dlg.KillTimer(1)) << "the timer's id is 1";
  dlg.DestroyWindow();
}

TEST_F(ViewerOpen, TheWindowsOwnTimerOpensTheChoice) {
  const std::string path = WriteFile(m_dir / "file", CountingBytes(100));
  m_dlg.SetTimer(DUMP_TIMER_ID, DUMP_TIMER_MS, nullptr);
  Choose(path);

  EXPECT_TRUE(QTest::qWaitFor([&] { return m_state.m_bLoadDone != 0; }, 5000));
  EXPECT_EQ(Items(), 100);
  EXPECT_EQ(Label(IDC_LAST_ADDRESS), "/ 63");
}

// The length is taken only at an open: a file that grows keeps its old length until it is chosen
// again, which reopens it at page 0.
TEST_F(ViewerOpen, ChoosingTheViewedFileAgainReopensItAtPageZeroWithItsNewLength) {
  const std::string path = WriteFile(m_dir / "grows", CountingBytes(12345));
  View(path);
  WriteFile(path, CountingBytes(20000));

  Click(IDC_NEXT);
  Click(IDC_NEXT);
  EXPECT_EQ(m_state.m_nPageStart, 10000);
  EXPECT_EQ(Items(), 2345);
  Click(IDC_NEXT);
  EXPECT_EQ(m_state.m_nPageStart, 10000) << "15000 is past the length taken at the open";
  EXPECT_EQ(Label(IDC_LAST_ADDRESS), "/ 3038");

  Choose(path);
  EXPECT_FALSE(m_state.m_file.IsOpen());
  EXPECT_EQ(Address(), "2710") << "the old page stays until the tick";

  Tick();
  EXPECT_TRUE(m_state.m_file.IsOpen());
  EXPECT_EQ(m_state.m_nPageStart, 0);
  EXPECT_EQ(Address(), "0");
  EXPECT_EQ(Items(), 5000);
  EXPECT_EQ(Label(IDC_LAST_ADDRESS), "/ 4e1f");
}

TEST_F(ViewerOpen, ChoosingTwiceBeforeTheTickOpensTheLast) {
  View(WriteFile(m_dir / "a", CountingBytes(12345)));
  Choose(WriteFile(m_dir / "b", CountingBytes(100)));
  const std::string last = WriteFile(m_dir / "c", CountingBytes(1024));
  Choose(last);

  EXPECT_EQ(Label(IDC_PATH), last);
  EXPECT_EQ(m_state.m_bLoaded, 1) << "stays 1 through the pending state";
  EXPECT_EQ(m_state.m_bLoadDone, 0);
  EXPECT_FALSE(m_state.m_file.IsOpen());

  Tick();
  EXPECT_EQ(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(m_state.m_file.m_hFile)), last)
      << "the file open is the last one chosen";
  EXPECT_EQ(Label(IDC_LAST_ADDRESS), "/ 3ff");
  EXPECT_EQ(Items(), 1024);
}

TEST_F(ViewerOpen, CancelledDialogChangesNothing) {
  const std::string path = WriteFile(m_dir / "file", CountingBytes(12345));
  const std::vector<std::pair<const char*, std::function<void()>>> states = {
      {"no file", [] {}},
      {"viewing page 5000",
       [&] {
         View(path);
         Click(IDC_NEXT);
       }},
      {"pending", [&] { Choose(path); }},
  };
  for (const auto& [name, reach] : states) {
    reach();
    const Snapshot before = State();
    {
      ModalScript script(ClickButton(QString::fromUtf8("キャンセル")));
      Click(IDC_SELECT_FILE);
      EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(State(), before) << name;
  }
}

TEST_F(ViewerOpen, NonexistentNameCreatesAnEmptyFile) {
  const std::string path = m_dir / "new.bin";
  Choose(path);
  EXPECT_FALSE(std::filesystem::exists(path)) << "only the open creates it";

  // Under the usual 022 a file made 0644 could not be told from one made 0666.
  const mode_t previousMask = ::umask(002);
  Tick();
  ::umask(previousMask);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  struct stat st = {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664U);

  EXPECT_EQ(Label(IDC_LAST_ADDRESS), "/ ffffffff");
  EXPECT_EQ(Items(), 0);
  EXPECT_EQ(Address(), "ffffffff");
  EXPECT_EQ(Chars(), "  ");
  EXPECT_EQ(m_state.m_progress.GetPos(), 0);
}

struct Step {
  int nButton;
  LONGLONG nPageStart;
  int nItems;
  const char* pszAddress;
};

struct PagingCase {
  const char* name;
  std::size_t nSize;
  std::vector<Step> steps;
};

TEST_F(ViewerOpen, PagingMovesByFiveThousandWithinTheLength) {
  const PagingCase cases[] = {
      {"12345 bytes",
       12345,
       {{IDC_PREV, 0, 5000, "0"},
        {IDC_NEXT, 5000, 5000, "1388"},
        {IDC_NEXT, 10000, 2345, "2710"},
        {IDC_NEXT, 10000, 2345, "2710"},
        {IDC_PREV, 5000, 5000, "1388"},
        {IDC_PREV, 0, 5000, "0"}}},
      // 10000 <= 10000 reaches the empty page at the end.
      {"10000 bytes",
       10000,
       {{IDC_NEXT, 5000, 5000, "1388"},
        {IDC_NEXT, 10000, 0, "270f"},
        {IDC_NEXT, 10000, 0, "270f"},
        {IDC_PREV, 5000, 5000, "1388"}}},
      {"empty", 0, {{IDC_NEXT, 0, 0, "ffffffff"}, {IDC_PREV, 0, 0, "ffffffff"}}},
  };
  for (const PagingCase& c : cases) {
    View(WriteFile(m_dir / "file", CountingBytes(c.nSize)));
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      Click(step.nButton);
      EXPECT_EQ(m_state.m_nPageStart, step.nPageStart) << c.name << ", step " << i;
      EXPECT_EQ(Items(), step.nItems) << c.name << ", step " << i;
      EXPECT_EQ(Address(), step.pszAddress) << c.name << ", step " << i;
    }
  }
}

TEST_F(ViewerOpen, PagingNearTheEndOfAFileBeyondFourGiB) {
  constexpr LONGLONG kLength = 4295000000LL + 1234;  // the last page starts at 0x100007fc0
  const std::string path = m_dir / "sparse";
  MakeSparse(path, kLength);
  {
    // Bytes of its own at the start of the last page, so the page shows it was read from there.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "XYZ", 3, 4295000000LL), 3);
    ::close(fd);
  }
  View(path);
  ASSERT_EQ(Label(IDC_LAST_ADDRESS), "/ " + Hex(kLength - 1));

  m_state.m_nPageStart = 4295000000LL - DUMP_PAGE_SIZE;
  Click(IDC_NEXT);
  EXPECT_EQ(m_state.m_nPageStart, 4295000000LL);
  EXPECT_EQ(Items(), 1234);
  EXPECT_EQ(m_state.m_listDump.GetText(2), CString("5a"));
  EXPECT_EQ(Address(), "100007fc0");
  EXPECT_EQ(Chars(), "  XYZ" + QString(37, u' '));
  KeyTo(m_state.m_listDump, Qt::Key_Down);
  KeyTo(m_state.m_listDump, Qt::Key_Down);
  EXPECT_EQ(Address(), "100007fc2");
  EXPECT_EQ(Chars(), "  Z" + QString(39, u' '));

  Click(IDC_NEXT);
  EXPECT_EQ(m_state.m_nPageStart, 4295000000LL);

  Click(IDC_PREV);
  EXPECT_EQ(m_state.m_nPageStart, 4295000000LL - DUMP_PAGE_SIZE);
  EXPECT_EQ(Items(), 5000);
  EXPECT_EQ(Address(), "100006c38");
}

TEST_F(ViewerOpen, PagingWithNoFileOpenDoesNothing) {
  // Before any choice.
  Click(IDC_NEXT);
  Click(IDC_PREV);
  EXPECT_EQ(Items(), 0);
  EXPECT_EQ(Address(), "");
  EXPECT_EQ(m_state.m_nPageStart, 0);

  // A second choice waits for its tick: the old file is closed, its page still shown.
  View(WriteFile(m_dir / "a", CountingBytes(12345)));
  Click(IDC_NEXT);
  Choose(WriteFile(m_dir / "b", CountingBytes(12345)));
  const Snapshot pending = State();
  Click(IDC_NEXT);
  Click(IDC_PREV);
  EXPECT_EQ(State(), pending);
}

struct RefusedCase {
  const char* name;
  // Makes the path; returns "" with *pSkip set where this machine offers no such path.
  std::function<std::string(const ScratchDir&, std::string* pSkip)> make;
  const char* reason;
  bool bThroughDialog;  // the file dialog opens a directory instead of returning it
};

const RefusedCase kRefused[] = {
    {"Unreadable",
     [](const ScratchDir& dir, std::string* pSkip) -> std::string {
       if (::geteuid() != 0) {
         const std::string path = WriteFile(dir / "secret", "x");
         ::chmod(path.c_str(), 0);
         return path;
       }
       // Root reads any file by its mode bits; a write-only kernel setting it cannot.
       const char* path = "/proc/sys/vm/drop_caches";
       const int fd = ::open(path, O_RDONLY | O_NONBLOCK);
       if (fd >= 0 || errno != EACCES) {
         if (fd >= 0) {
           ::close(fd);
         }
         *pSkip = "running as root, and no file here that root cannot read";
         return "";
       }
       return path;
     },
     "アクセスが拒否されました", true},
    {"Directory",
     [](const ScratchDir& dir, std::string*) -> std::string {
       std::filesystem::create_directory(dir / "folder");
       return dir / "folder";
     },
     "ディレクトリです", false},
    {"Fifo",
     [](const ScratchDir& dir, std::string*) -> std::string {
       const std::string path = dir / "fifo";
       EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
       return path;
     },
     "ファイルではなく FIFO です", true},
    {"Socket",
     [](const ScratchDir& dir, std::string*) -> std::string {
       const std::string path = dir / "socket";
       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un addr{};
       addr.sun_family = AF_UNIX;
       std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
       EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
       ::close(fd);  // the socket file stays
       return path;
     },
     "ファイルではなくソケットです", true},
    {"Device", [](const ScratchDir&, std::string*) -> std::string { return "/dev/zero"; },
     "ファイルではなくデバイスです", true},
    // Opening it would create its target.
    {"DanglingLink",
     [](const ScratchDir& dir, std::string*) -> std::string {
       const std::string path = dir / "link";
       EXPECT_EQ(::symlink((dir / "missing").c_str(), path.c_str()), 0);
       return path;
     },
     "へのシンボリック リンクです", true},
};

void PrintTo(const RefusedCase& c, std::ostream* pOut) {
  *pOut << c.name;
}

class ViewerRefuses : public ViewerOpen, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ViewerRefuses, ReportsOnceAndReturnsToTheNoFileState) {
  const RefusedCase& c = GetParam();
  std::string skip;
  const std::string path = c.make(m_dir, &skip);
  if (path.empty()) {
    GTEST_SKIP() << skip;
  }
  View(WriteFile(m_dir / "before", CountingBytes(12345)));
  Click(IDC_NEXT);

  if (c.bThroughDialog) {
    Choose(path);
  } else {
    MakePending(path);
  }
  // The window is empty already while the report is up, not only once it is closed.
  int nShown = 0;
  m_boxes.OnShow([&] {
    ExpectNoFile();
    ++nShown;
  });
  Tick();
  m_boxes.OnShow(nullptr);
  EXPECT_EQ(nShown, 1);
  ExpectReportedOnceAndNoFile(path, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Paths, ViewerRefuses, ::testing::ValuesIn(kRefused),
                         [](const auto& test) { return std::string(test.param.name); });

struct InactiveCase {
  const char* name;
  bool bOtherStaysUp;  // another window of the program is active; else none is
};

// A report raised by a tick belongs to the main window and shows centred on it, whichever window
// has the keyboard at that moment.
TEST_F(ViewerOpen, ARefusalIsShownOverTheMainWindowAlsoWhenItIsNotActive) {
  std::filesystem::create_directory(m_dir.Path() / "folder");
  const InactiveCase cases[] = {
      {"another window active", true},
      {"no window active", false},
  };
  QWidget* pMain = m_dlg.GetSafeHwnd();
  // Away from the screen's centre, where a box without an owner would go.
  pMain->move(pMain->screen()->availableGeometry().topLeft() + QPoint(8, 8));
  for (const InactiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.resize(120, 80);
    other.move(pMain->screen()->availableGeometry().bottomRight() - QPoint(140, 100));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    if (!c.bOtherStaysUp) {
      other.hide();
      ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 2000));
    }
    MakePending(m_dir / "folder");
    QWidget* pOwner = nullptr;
    QPoint offCentre(-1000, -1000);
    m_boxes.OnShow([&] {
      QWidget* pBox = QApplication::activeModalWidget();
      pOwner = pBox->parentWidget();
      const auto delta = [&] { return pBox->frameGeometry().center() - pMain->frameGeometry().center(); };
      static_cast<void>(QTest::qWaitFor([&] { return delta().manhattanLength() <= 2; }, 2000));
      offCentre = delta();
    });
    Tick();
    m_boxes.OnShow(nullptr);
    EXPECT_EQ(m_boxes.Take().size(), 1);
    EXPECT_EQ(pOwner, pMain);
    EXPECT_LE(offCentre.manhattanLength(), 2)
        << "the box's centre from the main window's: " << offCentre.x() << ", " << offCentre.y();
  }
}

struct FailureCase {
  const char* name;
  // Opens a file and makes the next step fail; returns the path the message must name.
  std::function<std::string()> reach;
  int nButton;  // the page turn that meets the failure, or 0 for the tick
  const char* reason;
};

TEST_F(ViewerOpen, AFailureAfterTheOpenClosesTheFileAndShowsNoFile) {
  // A descriptor opened write-only in place of the viewer's own: its length is known, no read works.
  const auto viewWriteOnly = [this](bool bSecondPage) {
    const std::string path = WriteFile(m_dir / "file", CountingBytes(12345));
    View(path);
    if (bSecondPage) {
      Click(IDC_NEXT);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(::dup3(fd, m_state.m_file.m_hFile, O_CLOEXEC), m_state.m_file.m_hFile);
    ::close(fd);
    return path;
  };
  const FailureCase cases[] = {
      // Counting the bytes of a pseudo-file reads the first page of the address space, never mapped.
      {"length on the tick",
       [this] {
         View(WriteFile(m_dir / "before", CountingBytes(12345)));
         MakePending("/proc/self/mem");
         return std::string("/proc/self/mem");
       },
       0, "入出力エラーです"},
      {"read on the next page", [&] { return viewWriteOnly(false); }, IDC_NEXT, "ファイル記述子が不正です"},
      {"read on the previous page", [&] { return viewWriteOnly(true); }, IDC_PREV,
       "ファイル記述子が不正です"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.reach();
    if (c.nButton == 0) {
      Tick();
    } else {
      Click(c.nButton);
    }
    ExpectReportedOnceAndNoFile(path, c.reason);
  }
}

// procfs gives a size of 0 and sysfs of one memory page; a single read there gives a few kilobytes.
TEST_F(ViewerOpen, APseudoFileListsEveryByteOfItsPage) {
  // Neither changes while the test runs.
  for (const char* path : {"/proc/crypto", "/sys/devices/system/cpu/online"}) {
    SCOPED_TRACE(path);
    // A build root may have no sysfs mounted (the last path, so procfs has been tried).
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    View(path);
    EXPECT_EQ(Label(IDC_LAST_ADDRESS), "/ " + Hex(bytes.size() - 1));
    const int nItems = static_cast<int>(std::min<std::size_t>(bytes.size(), DUMP_PAGE_SIZE));
    ASSERT_EQ(Items(), nItems);
    for (int i = 0; i < nItems; ++i) {
      char szHex[3];
      std::snprintf(szHex, sizeof szHex, "%02x", bytes[static_cast<std::size_t>(i)]);
      ASSERT_EQ(m_state.m_listDump.GetText(i), CString(szHex)) << "item " << i;
    }
  }
}

// Escape, the close box and the menu's Close all come as the cancel command; which key gives which
// command is the dialog's own.
TEST_F(ViewerOpen, CancelEndsTheWindowInEveryState) {
  const std::string path = WriteFile(m_dir / "file", CountingBytes(12345));
  const std::vector<std::pair<const char*, std::function<void()>>> states = {
      {"no file", [] {}},
      {"pending", [&] { Choose(path); }},
      {"viewing", [&] { View(path); }},
      {"pending after a second choice",
       [&] {
         View(path);
         Choose(path);
       }},
      {"after a failed open",
       [&] {
         std::filesystem::create_directory(m_dir / "folder");
         MakePending(m_dir / "folder");
         Tick();
         EXPECT_EQ(m_boxes.Take().size(), 1);
       }},
  };
  for (const auto& [name, reach] : states) {
    if (m_dlg.GetSafeHwnd() != nullptr) {
      m_dlg.DestroyWindow();
    }
    ASSERT_TRUE(qtport::ShowModeless(m_dlg));
    m_dlg.KillTimer(DUMP_TIMER_ID);
    reach();

    m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    EXPECT_EQ(DialogResult(m_dlg), IDCANCEL) << name;
    EXPECT_FALSE(m_state.m_file.IsOpen()) << name;
    EXPECT_EQ(m_boxes.Take(), QStringList{}) << name;
  }
}

TEST_F(ViewerOpen, EnterEndsTheWindowAndTheFileClosesWithIt) {
  auto* pDlg = new CDumpDlg;
  ASSERT_TRUE(qtport::ShowModeless(*pDlg));
  pDlg->KillTimer(DUMP_TIMER_ID);
  AfxGetApp()->m_pMainWnd = pDlg;
  {
    ModalScript script(ChooseFile(QString::fromStdString(WriteFile(m_dir / "file", CountingBytes(100)))));
    qobject_cast<QAbstractButton*>(pDlg->GetDlgItem(IDC_SELECT_FILE)->GetSafeHwnd())->click();
  }
  pDlg->SendMessage(WM_TIMER, DUMP_TIMER_ID);
  ViewerState state(*pDlg);
  ASSERT_TRUE(state.m_file.IsOpen());
  const int fd = state.m_file.m_hFile;

  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(state.m_listDump.GetSafeHwnd(), &enter);
  EXPECT_EQ(DialogResult(*pDlg), IDOK);

  AfxGetApp()->m_pMainWnd = &m_dlg;
  delete pDlg;
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the file is closed with the window object";
}

TEST_F(ViewerOpen, ViewingChangesNeitherBytesNorTimes) {
  const std::string path = WriteFile(m_dir / "file", CountingBytes(12345));
  const timespec times[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat before = {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  View(path);
  Click(IDC_NEXT);
  Click(IDC_NEXT);
  Click(IDC_PREV);
  View(path);
  Key(Qt::Key_Escape);

  struct stat after = {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(ReadFile(path), CountingBytes(12345));
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

TEST_F(ViewerOpen, TicksWhileTheDialogIsUpSeeTheOldState) {
  const std::string first = WriteFile(m_dir / "a", CountingBytes(12345));
  const std::string second = WriteFile(m_dir / "b", CountingBytes(100));
  View(first);
  Click(IDC_NEXT);
  const Snapshot before = State();

  Snapshot during{};
  ModalScript script([&](QWidget* pModal) {
    Tick();
    during = State();
    ChooseFile(QString::fromStdString(second))(pModal);
  });
  Click(IDC_SELECT_FILE);

  EXPECT_EQ(during, before);
  EXPECT_EQ(Label(IDC_PATH), second);
  EXPECT_EQ(m_state.m_bLoadDone, 0);
}

// The whole road as the program runs it: a modal window, its own timer, the file dialog over it.
TEST(ViewerModal, ChoosesViewsAndEndsOnEscape) {
  ScratchDir dir;
  const std::string path = WriteFile(dir / "file", CountingBytes(12345));
  CDumpDlg dlg;
  const ViewerState state(dlg);
  CWnd* pPreviousMain = AfxGetApp()->m_pMainWnd;
  AfxGetApp()->m_pMainWnd = &dlg;

  int nItems = -1;
  QString address;
  ModalScript script([&](QWidget* pModal) {
    EXPECT_EQ(pModal, dlg.GetSafeHwnd());
    {
      // A script of its own: this answer runs inside the outer script's poll.
      ModalScript choose(ChooseFile(QString::fromStdString(path)));
      qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_SELECT_FILE)->GetSafeHwnd())->click();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.m_bLoadDone != 0; }, 5000));
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_NEXT)->GetSafeHwnd())->click();
    nItems = state.m_listDump.GetCount();
    address = qobject_cast<QLineEdit*>(state.m_editAddress.GetSafeHwnd())->text();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(state.m_listDump.GetSafeHwnd(), &escape);
  });

  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(nItems, 5000);
  EXPECT_EQ(address, "1388");
  EXPECT_FALSE(state.m_file.IsOpen());
  AfxGetApp()->m_pMainWnd = pPreviousMain;
}

}  // namespace
