// A file on a mount whose reads stall, as a network mount's do once it has gone stale: the window
// keeps answering while a page read is in flight, ends at once when asked to, and shows the page
// when its bytes come. The stalls are the test's own FUSE file system's.

#include "support/ModalGuard.h"
#include "support/SlowFileSystem.h"
#include "support/Widgets.h"
#include "viewer/ViewerFixture.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long long MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// Counts the paint events a widget gets.
class PaintCount final : public QObject {
public:
  explicit PaintCount(QWidget* pWidget) { pWidget->installEventFilter(this); }
  bool eventFilter(QObject* /*pWatched*/, QEvent* pEvent) override {
    if (pEvent->type() == QEvent::Paint) ++m_nPaints;
    return false;
  }
  [[nodiscard]] int Paints() const { return m_nPaints; }

private:
  int m_nPaints = 0;
};

// Steps handed to the window's thread from a thread of its own at set times, as input from the
// window system arrives whatever the window's thread is doing; each step's time is when it was
// handed over. A file system still stalled when the test has had its time is ended, so that a
// window that waits on it fails the test instead of hanging it.
class Timeline {
public:
  struct Step {
    int nAtMs;
    std::function<void()> run;
  };

  Timeline(QObject* pContext, std::vector<Step> steps, SlowFileSystem& fs)
      : m_thread([this, pContext, steps = std::move(steps), &fs] {
          const Clock::time_point start = Clock::now();
          std::unique_lock lock(m_mutex);
          for (const Step& step : steps) {
            if (m_cv.wait_until(lock, start + std::chrono::milliseconds(step.nAtMs),
                                [this] { return m_bStop; }))
              return;
            m_handedOver.push_back(Clock::now());
            QMetaObject::invokeMethod(pContext, step.run, Qt::QueuedConnection);
          }
          if (!m_cv.wait_until(lock, start + std::chrono::milliseconds(kGiveUpMs),
                               [this] { return m_bStop; }))
            fs.Abort();
        }) {}
  Timeline(const Timeline&) = delete;
  Timeline& operator=(const Timeline&) = delete;
  ~Timeline() {
    {
      std::lock_guard lock(m_mutex);
      m_bStop = true;
    }
    m_cv.notify_all();
    m_thread.join();
  }

  // When step n was handed to the window's thread.
  [[nodiscard]] Clock::time_point HandedOver(std::size_t n) {
    std::lock_guard lock(m_mutex);
    return n < m_handedOver.size() ? m_handedOver[n] : Clock::time_point::max();
  }

private:
  static constexpr int kGiveUpMs = 4000;

  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bStop = false;
  std::vector<Clock::time_point> m_handedOver;
  std::thread m_thread;  // last: it uses the members above
};

class ViewerStall : public ViewerFixture {
protected:
  static void SetUpTestSuite() {
    std::string why;
    if (!SlowFileSystem::Available(&why)) {
      std::fprintf(stderr, "SKIPPED: no FUSE file system can be mounted here: %s\n", why.c_str());
      std::fflush(stderr);
      std::_Exit(77);
    }
  }

  [[nodiscard]] QWidget* Window() const { return m_dlg.GetSafeHwnd(); }
  [[nodiscard]] std::string Label(int nID) const {
    return m_dlg.GetDlgItem(nID)->GetWindowText().GetString();
  }
  [[nodiscard]] static std::string FileOn(const SlowFileSystem& fs) {
    return (fs.Path() / "f00000").string();
  }
};

struct EndCase {
  const char* pszName;
  void (*end)(CDumpDlg& dlg);
};

void PrintTo(const EndCase& end, std::ostream* pOut) {
  *pOut << end.pszName;
}

const EndCase kEnds[] = {
    {"Escape",
     [](CDumpDlg& dlg) {
       QWidget* pTarget =
           dlg.GetSafeHwnd()->focusWidget() != nullptr ? dlg.GetSafeHwnd()->focusWidget() : dlg.GetSafeHwnd();
       QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
       QApplication::sendEvent(pTarget, &press);
     }},
    {"the close box", [](CDumpDlg& dlg) { dlg.GetSafeHwnd()->close(); }},
    {"the system menu's Close", [](CDumpDlg& dlg) { dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

class ViewerStallEnds : public ViewerStall, public ::testing::WithParamInterface<EndCase> {
protected:
  // Ticks with the file on fs pending, and ends the window one way while the tick waits on the file
  // system: the window repaints meanwhile, and ending it takes no longer than any other command,
  // leaving the call in flight to the system.
  void EndWhileStalled(SlowFileSystem& fs, void (*end)(CDumpDlg& dlg), const char* pszWhat) {
    PaintCount paints(Window());
    int nPaintsAsked = -1;
    int nPaintsAtEnd = -1;
    Clock::time_point ended = Clock::time_point::max();
    {
      Timeline timeline(Window(),
                        {{200,
                          [&] {
                            nPaintsAsked = paints.Paints();
                            Window()->update();
                          }},
                         {400,
                          [&] {
                            nPaintsAtEnd = paints.Paints();
                            ended = Clock::now();
                            end(m_dlg);
                          }}},
                        fs);
      Tick();
      const Clock::time_point returned = Clock::now();
      ASSERT_NE(ended, Clock::time_point::max()) << "the window took nothing while " << pszWhat;
      EXPECT_LT(MsBetween(timeline.HandedOver(1), returned), 100)
          << "the window took the end " << MsBetween(timeline.HandedOver(1), ended)
          << " ms after it came, while " << pszWhat;
    }
    EXPECT_GT(nPaintsAtEnd, nPaintsAsked) << "the window repainted while " << pszWhat;
    EXPECT_EQ(DialogResult(m_dlg), IDCANCEL);
    EXPECT_FALSE(m_state.m_file.IsOpen());
  }
};

TEST_P(ViewerStallEnds, EndsTheWindowAtOnceWhileAReadNeverReturns) {
  SlowFileSystem fs(1, 0, {}, 0, SlowFileSystem::kNever);
  ASSERT_TRUE(fs.Mounted());
  Choose(FileOn(fs));
  EndWhileStalled(fs, GetParam().end, "a read was in flight");
}

// The same where the open itself waits: the file's attributes never come.
TEST_P(ViewerStallEnds, EndsTheWindowAtOnceWhileAnOpenNeverReturns) {
  SlowFileSystem fs(1, 0, "stale", SlowFileSystem::kNever);
  ASSERT_TRUE(fs.Mounted());
  // Set as a choice, since the file dialog would ask for the attributes too.
  m_state.m_strPath = (fs.Path() / "stale").c_str();
  m_state.m_bLoadDone = 0;
  EndWhileStalled(fs, GetParam().end, "an open was in flight");
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewerStallEnds, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<EndCase>& param) {
                           std::string name;
                           for (const char* p = param.param.pszName; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// A read that answers late: the window repaints meanwhile but starts no other command, a click on
// the select button included, and the page, its readout and the focus come as from any file once
// the bytes are there.
TEST_F(ViewerStall, ShowsThePageWhenALateReadAnswers) {
  SlowFileSystem fs(1, 0, {}, 0, 800);
  ASSERT_TRUE(fs.Mounted());
  Choose(FileOn(fs));

  PaintCount paints(Window());
  int nPaintsAsked = -1;
  bool bAnsweredInFlight = false;
  std::string strOpenedMeanwhile;
  {
    Timeline timeline(Window(),
                      {{200,
                        [&] {
                          bAnsweredInFlight = Items() == 0;
                          nPaintsAsked = paints.Paints();
                          Window()->update();
                          QTest::mouseClick(m_dlg.GetDlgItem(IDC_SELECT_FILE)->GetSafeHwnd(), Qt::LeftButton);
                        }},
                       {300,
                        [&] {
                          if (QWidget* pModal = QApplication::activeModalWidget()) {
                            strOpenedMeanwhile = DescribeWindow(pModal);
                            ForceClose(pModal);
                          }
                        }}},
                      fs);
    Tick();
  }
  EXPECT_TRUE(bAnsweredInFlight) << "the window took an event while the read was in flight";
  EXPECT_GT(paints.Paints(), nPaintsAsked);
  EXPECT_EQ(strOpenedMeanwhile, "") << "a click during the read started a command";
  EXPECT_EQ(Label(IDC_PATH), FileOn(fs));
  EXPECT_EQ(Label(IDC_LAST_ADDRESS), "/ 3");
  ASSERT_EQ(Items(), 4);
  EXPECT_EQ(std::string(m_state.m_listDump.GetText(0).GetString()), "61");
  EXPECT_EQ(std::string(m_state.m_listDump.GetText(3).GetString()), "64");
  EXPECT_EQ(Address(), "0");
  EXPECT_EQ(Chars(), "  abcd");
  EXPECT_EQ(m_state.m_progress.GetPos(), 100);
  EXPECT_EQ(Window()->focusWidget(), m_state.m_listDump.GetSafeHwnd());
  EXPECT_EQ(DialogResult(m_dlg), -1) << "the window is still up";
}

}  // namespace
