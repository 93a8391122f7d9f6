// The viewer's page load, readout, page turn and open on the real window of template 102, each beside
// its reference in the same run: the straightforward fill of a QListWidget and a QProgressBar, and
// formatting the items alone as the floor.
//
// Every figure is the handler plus one pass of the event loop, which lays out and paints what the
// handler changed. Between iterations the window is left to settle (untimed), so each one starts from
// a drawn window. The bar draws at most once a frame: its last position of a load is drawn in the
// next frame, after the timed work. Besides the mean, each benchmark reports the median and the slowest
// iteration (median_ms, max_ms).

#include "framework/Runtime.h"
#include "framework/WinApp.h"
#include "viewer/DumpDlg.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr LONGLONG kHugeLength = 5LL << 30;  // 5 GiB
// The last full page that "＞" reaches in the huge file, and the page before it.
constexpr LONGLONG kHugeLastFull = (kHugeLength / DUMP_PAGE_SIZE - 1) * DUMP_PAGE_SIZE;
constexpr LONGLONG kHugeNearEnd = kHugeLastFull - DUMP_PAGE_SIZE;

// Runs the event loop until nothing is left to do now: queued model updates, layouts, paints.
void Drain() {
  QApplication::sendPostedEvents();
  QApplication::processEvents(QEventLoop::AllEvents);
}

// Counts the paints of the widgets it watches while it is on, to show that a measure includes the
// drawing (reported per iteration as list_paints, bar_paints and so on).
class PaintCounter : public QObject {
public:
  void Watch(QWidget* pWidget) {
    // A list draws its items on its viewport.
    if (auto* pArea = qobject_cast<QAbstractScrollArea*>(pWidget)) {
      pWidget = pArea->viewport();
    }
    pWidget->installEventFilter(this);
  }
  bool eventFilter(QObject* /*pWatched*/, QEvent* pEvent) override {
    if (m_bOn && pEvent->type() == QEvent::Paint) {
      ++m_nPaints;
    }
    return false;
  }
  bool m_bOn = false;
  int m_nPaints = 0;
};

// Collects one time per iteration for the median and the maximum, and counts the paints of the
// watched widgets during the timed work. Its counters are named with the prefix; a series with a
// prefix leaves the iteration's time to the caller, who may time more than one series in it.
class Samples {
public:
  explicit Samples(benchmark::State& state, std::string prefix = {})
      : m_state(state), m_prefix(std::move(prefix)) {}
  Samples(const Samples&) = delete;
  Samples& operator=(const Samples&) = delete;
  ~Samples() {
    for (const auto& [name, pCounter] : m_counters) {
      m_state.counters[m_prefix + name] =
          benchmark::Counter(pCounter->m_nPaints, benchmark::Counter::kAvgIterations);
    }
    if (m_ms.empty()) {
      return;
    }
    std::sort(m_ms.begin(), m_ms.end());
    m_state.counters[m_prefix + "median_ms"] = m_ms[m_ms.size() / 2];
    m_state.counters[m_prefix + "max_ms"] = m_ms.back();
  }

  void Watch(const std::string& name, QWidget* pWidget) {
    m_counters.emplace_back(name, std::make_unique<PaintCounter>());
    m_counters.back().second->Watch(pWidget);
  }

  // Returns the time taken, in seconds.
  template <typename F>
  double Time(F&& work) {
    SetCounting(true);
    const auto start = Clock::now();
    work();
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    SetCounting(false);
    if (m_prefix.empty()) {
      m_state.SetIterationTime(elapsed.count());
    }
    m_ms.push_back(elapsed.count() * 1e3);
    return elapsed.count();
  }

private:
  void SetCounting(bool bOn) {
    for (const auto& counter : m_counters) {
      counter.second->m_bOn = bOn;
    }
  }

  benchmark::State& m_state;
  std::string m_prefix;
  std::vector<double> m_ms;
  std::vector<std::pair<std::string, std::unique_ptr<PaintCounter>>> m_counters;
};

// Waits (bounded) until a window is on the screen, so paints go to a real surface.
bool WaitExposed(QWidget* pWidget) {
  QElapsedTimer waited;
  waited.start();
  while ((pWidget->windowHandle() == nullptr || !pWidget->windowHandle()->isExposed()) &&
         waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  Drain();
  return pWidget->windowHandle() != nullptr && pWidget->windowHandle()->isExposed();
}

// A directory of its own under the temporary directory, removed with its files.
class ScratchDir {
public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vemo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      m_path = pattern;
    }
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  [[nodiscard]] std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
  std::filesystem::path m_path;
};

// Bytes that differ from their neighbours, so every item of a page is drawn with other digits.
std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  }
  return bytes;
}

// A file of nLength bytes holding the pattern at each of the offsets, sparse elsewhere.
bool MakeFile(const std::string& path, LONGLONG nLength, const std::vector<LONGLONG>& offsets) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    return false;
  }
  bool ok = ::ftruncate(fd, nLength) == 0;
  const std::vector<std::uint8_t> bytes = Pattern(2 * DUMP_PAGE_SIZE);
  for (const LONGLONG offset : offsets) {
    const auto nBytes = static_cast<std::size_t>(std::min<LONGLONG>(2 * DUMP_PAGE_SIZE, nLength - offset));
    ok = ok && ::pwrite(fd, bytes.data(), nBytes, offset) == static_cast<ssize_t>(nBytes);
  }
  return ::close(fd) == 0 && ok;
}

// The main window with its protected handlers in reach; ticks are sent by the benchmarks themselves.
class BenchDlg : public CDumpDlg {
public:
  using CDumpDlg::OnNextPage;
  using CDumpDlg::OnSelchangeDump;
  using CDumpDlg::OnTimer;

  BenchDlg() {
    m_bCreated = Create(IDD_DUMP_DIALOG) != FALSE;
    if (m_bCreated) {
      KillTimer(DUMP_TIMER_ID);
      m_bReady = WaitExposed(m_hWnd);
    }
  }
  BenchDlg(const BenchDlg&) = delete;
  BenchDlg& operator=(const BenchDlg&) = delete;
  ~BenchDlg() override {
    if (m_bCreated) {
      DestroyWindow();
    }
  }

  // What the tick after a choice leaves: the file open, its length taken, the page start set.
  bool Open(const std::string& path) {
    if (m_file.IsOpen()) {
      m_file.Close();
    }
    if (!m_file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
      return false;
    }
    m_nFileLength = static_cast<LONGLONG>(m_file.GetLength());
    m_bLoaded = 1;
    return true;
  }

  // Lets the bar draw the last position it was given (it draws at most once a frame).
  void Settle() {
    auto* pBar = qobject_cast<QProgressBar*>(m_progress.GetSafeHwnd());
    QElapsedTimer waited;
    waited.start();
    Drain();
    while (pBar != nullptr && pBar->value() != m_progress.GetPos() && waited.elapsed() < 2000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // A load follows a click, long after the bar last drew, so its first position draws at once:
    // wait out more than a frame for the same here.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 25) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    Drain();
  }

  [[nodiscard]] QString Address() const {
    auto* pEdit = qobject_cast<QLineEdit*>(m_editAddress.GetSafeHwnd());
    return pEdit != nullptr ? pEdit->text() : QString();
  }

  bool m_bCreated = false;
  bool m_bReady = false;  // created and on the screen
};

// Checks that the window shows a full page starting at nPageStart, or fails the benchmark.
bool ShowsFullPage(benchmark::State& state, const BenchDlg& dlg, LONGLONG nPageStart) {
  char szAddress[65];
  _i64toa(nPageStart, szAddress, 16);
  if (dlg.m_nPageStart != nPageStart || dlg.m_listDump.GetCount() != DUMP_PAGE_SIZE ||
      dlg.m_listDump.GetCurSel() != 0 || dlg.Address() != QString::fromLatin1(szAddress) ||
      dlg.m_progress.GetPos() != 100) {
    state.SkipWithError("the window does not show the expected full page");
    return false;
  }
  return true;
}

// Holds one full-page file for the page benchmarks.
struct PageFile {
  ScratchDir dir;
  std::string path = dir / "page";
  bool ok = MakeFile(path, 3 * DUMP_PAGE_SIZE, {0});
};

void BM_PageLoad(benchmark::State& state) {
  PageFile file;
  BenchDlg dlg;
  if (!file.ok || !dlg.m_bReady || !dlg.Open(file.path)) {
    state.SkipWithError("cannot open the page file in the window");
    return;
  }
  dlg.m_nPageStart = 0;
  {
    Samples samples(state);
    samples.Watch("list_paints", dlg.m_listDump.GetSafeHwnd());
    samples.Watch("bar_paints", dlg.m_progress.GetSafeHwnd());
    for (auto _ : state) {
      samples.Time([&] {
        dlg.LoadPage();
        Drain();
      });
      dlg.Settle();
    }
  }
  ShowsFullPage(state, dlg, 0);
}

// The straightforward fill: one widget item per byte and the bar set after each, in a window of the
// main window's size with the list and the bar where the main window has them.
void BM_ReferenceFill(benchmark::State& state) {
  QRect windowRect;
  QRect listRect;
  QRect barRect;
  {
    BenchDlg dlg;
    if (!dlg.m_bReady) {
      state.SkipWithError("cannot create the main window");
      return;
    }
    windowRect = dlg.m_hWnd->geometry();
    listRect = dlg.m_listDump.GetSafeHwnd()->geometry();
    barRect = dlg.m_progress.GetSafeHwnd()->geometry();
  }

  QWidget window;
  window.setWindowTitle(QStringLiteral("reference fill"));
  window.resize(windowRect.size());
  auto* pList = new QListWidget(&window);
  pList->setGeometry(listRect);
  // A plain single-column list: laying items out in columns would only make the reference slower.
  auto* pBar = new QProgressBar(&window);
  pBar->setGeometry(barRect);
  pBar->setRange(0, 100);
  window.show();
  if (!WaitExposed(&window)) {
    state.SkipWithError("the reference window does not come on the screen");
    return;
  }

  const std::vector<std::uint8_t> bytes = Pattern(DUMP_PAGE_SIZE);
  {
    Samples samples(state);
    samples.Watch("list_paints", pList);
    samples.Watch("bar_paints", pBar);
    for (auto _ : state) {
      samples.Time([&] {
        pList->clear();
        pBar->setValue(0);
        for (int i = 0; i < DUMP_PAGE_SIZE; ++i) {
          pList->addItem(QString::asprintf("%02x", bytes[static_cast<std::size_t>(i)]));
          pBar->setValue((i + 1) * 100 / DUMP_PAGE_SIZE);
        }
        pList->setCurrentRow(0);
        Drain();
      });
      Drain();
    }
  }
  if (pList->count() != DUMP_PAGE_SIZE || pBar->value() != 100) {
    state.SkipWithError("the reference list is not full");
  }
}

// The floor: the page's items formatted as the load formats them, and nothing shown.
void BM_FormatItems(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = Pattern(DUMP_PAGE_SIZE);
  std::vector<CString> items(DUMP_PAGE_SIZE);
  {
    Samples samples(state);
    for (auto _ : state) {
      samples.Time([&] {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          char szHex[33];
          _itoa(bytes[i], szHex, 16);
          CString strItem = szHex;
          if (strItem.GetLength() < 2) {
            strItem = CString("0") + strItem;
          }
          items[i] = strItem;
        }
        benchmark::DoNotOptimize(items.data());
        benchmark::ClobberMemory();
      });
    }
  }
  if (items[0] != CString("00") || items[1] != CString("07")) {
    state.SkipWithError("the items are formatted wrongly");
  }
}

// The readout of a newly selected byte; the selection moves over the whole page.
void BM_Readout(benchmark::State& state) {
  PageFile file;
  BenchDlg dlg;
  if (!file.ok || !dlg.m_bReady || !dlg.Open(file.path)) {
    state.SkipWithError("cannot open the page file in the window");
    return;
  }
  dlg.m_nPageStart = 0;
  dlg.LoadPage();
  dlg.Settle();
  int nSel = 0;
  {
    Samples samples(state);
    samples.Watch("address_paints", dlg.m_editAddress.GetSafeHwnd());
    samples.Watch("chars_paints", dlg.m_editChars.GetSafeHwnd());
    for (auto _ : state) {
      nSel = (nSel + 997) % DUMP_PAGE_SIZE;
      dlg.m_listDump.SetCurSel(nSel);
      Drain();
      samples.Time([&] {
        dlg.OnSelchangeDump();
        Drain();
      });
    }
  }
  char szAddress[33];
  _itoa(nSel, szAddress, 16);
  if (dlg.Address() != QString::fromLatin1(szAddress)) {
    state.SkipWithError("the readout does not show the selected byte");
  }
}

// "＞" from the page at the start and from the page near the end of a sparse 5 GiB file, taking
// turns, so that both see the same machine; both pages hold the same bytes. The iteration's time is
// the two turns together; start_median_ms and end_median_ms compare them.
void BM_PageTurn(benchmark::State& state) {
  ScratchDir dir;
  const std::string path = dir / "huge";
  BenchDlg dlg;
  if (!MakeFile(path, kHugeLength, {0, kHugeNearEnd}) || !dlg.m_bReady || !dlg.Open(path)) {
    state.SkipWithError("cannot make or open the sparse 5 GiB file");
    return;
  }
  bool ok = true;
  {
    Samples atStart(state, "start_");
    Samples nearEnd(state, "end_");
    for (Samples* pSamples : {&atStart, &nearEnd}) {
      pSamples->Watch("list_paints", dlg.m_listDump.GetSafeHwnd());
      pSamples->Watch("bar_paints", dlg.m_progress.GetSafeHwnd());
    }
    const auto turn = [&] {
      dlg.OnNextPage();
      Drain();
    };
    for (auto _ : state) {
      dlg.m_nPageStart = 0;
      double seconds = atStart.Time(turn);
      dlg.Settle();
      ok = ok && ShowsFullPage(state, dlg, DUMP_PAGE_SIZE);
      dlg.m_nPageStart = kHugeNearEnd;
      seconds += nearEnd.Time(turn);
      dlg.Settle();
      ok = ok && ShowsFullPage(state, dlg, kHugeNearEnd + DUMP_PAGE_SIZE);
      state.SetIterationTime(seconds);
      if (!ok) {
        break;
      }
    }
  }
  // Closed before the directory goes, so the space is given back at once.
  dlg.m_file.Close();
}

// From the tick that takes up a chosen file to its page 0 listed and read out.
void BM_Open(benchmark::State& state) {
  PageFile file;
  BenchDlg dlg;
  if (!file.ok || !dlg.m_bReady) {
    state.SkipWithError("cannot make the page file or the window");
    return;
  }
  const CString strPath = file.path.c_str();
  {
    Samples samples(state);
    samples.Watch("list_paints", dlg.m_listDump.GetSafeHwnd());
    samples.Watch("bar_paints", dlg.m_progress.GetSafeHwnd());
    for (auto _ : state) {
      // What the choice leaves: the previous file closed, the path recorded, the open pending.
      if (dlg.m_file.IsOpen()) {
        dlg.m_file.Close();
      }
      dlg.m_strPath = strPath;
      dlg.m_bLoadDone = 0;
      samples.Time([&] {
        dlg.SendMessage(WM_TIMER, DUMP_TIMER_ID, 0);
        Drain();
      });
      dlg.Settle();
    }
  }
  ShowsFullPage(state, dlg, 0);
}

// The console's report, remembering whether any benchmark failed, so that the run's exit code says so.
class FailureNotingReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      m_bFailed = m_bFailed || run.error_occurred;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool m_bFailed = false;
};

}  // namespace

BENCHMARK(BM_FormatItems)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFill)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLoad)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Readout)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageTurn)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  AfxWinInit(argc, argv);
  benchmark::AddCustomContext("qt_platform", QGuiApplication::platformName().toStdString());
  FailureNotingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  AfxWinTerm();
  return reporter.m_bFailed ? 1 : 0;
}
