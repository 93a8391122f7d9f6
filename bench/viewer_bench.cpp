// The viewer's page load, readout, page turn and open on the real window of template 102, on the
// path a user takes: the page load beside references that take turns with it in each round (a
// model/view list, a widget that paints only the visible cells, item widgets, and the repaint floor:
// one prepared image of the window), the page turn from a click on "＞", the open from the tick after
// the file was chosen in the file dialog; and formatting the items alone as the floor.
//
// Every figure is the handler plus one pass of the event loop, which lays out and paints what the
// handler changed. Between iterations the window is left to settle (untimed), so each one starts from
// a drawn window. The bar draws at most once a frame: a load's last position is drawn in the frame
// that shows the page, inside the timed work. Besides the mean, each benchmark reports the median and
// the slowest iteration (median_ms, max_ms).

#include "button_click.h"
#include "file_choice.h"
#include "page_references.h"

#include "framework/Runtime.h"
#include "framework/WinApp.h"
#include "framework/qt/Modeless.h"
#include "support/ViewerState.h"
#include "viewer/DumpDlg.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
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

// A load follows a click, long after anything last drew: wait out more than a frame for the same.
void Idle() {
  QElapsedTimer idle;
  idle.start();
  while (idle.elapsed() < 25) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  Drain();
}

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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
// watched widgets during the timed work; its counters are named with the prefix. The iteration's
// time is the caller's to set, who may time more than one series in it.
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
    m_state.counters[m_prefix + "median_ms"] = Median(m_ms);
    m_state.counters[m_prefix + "max_ms"] = *std::max_element(m_ms.begin(), m_ms.end());
  }

  void Watch(const std::string& name, QWidget* pWidget) {
    m_counters.emplace_back(name, std::make_unique<PaintCounter>());
    m_counters.back().second->Watch(pWidget);
  }

  // Returns the time taken, in seconds. Never inlined, so that a profile can be cut to the timed work
  // by this function's name.
  template <typename F>
  [[gnu::noinline]] double Time(F&& work) {
    SetCounting(true);
    const auto start = Clock::now();
    work();
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    SetCounting(false);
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
  using CDumpDlg::OnSelchangeDump;

  BenchDlg() {
    m_bCreated = qtport::ShowModeless(*this) != FALSE;
    if (m_bCreated) {
      KillTimer(DUMP_TIMER_ID);
      m_bReady = WaitExposed(m_hWnd);
      // The main window of the program, as the file dialog expects to open over.
      AfxGetApp()->m_pMainWnd = this;
    }
  }
  BenchDlg(const BenchDlg&) = delete;
  BenchDlg& operator=(const BenchDlg&) = delete;
  ~BenchDlg() override {
    if (m_bCreated) {
      AfxGetApp()->m_pMainWnd = nullptr;
      DestroyWindow();
    }
  }

  // Chosen in the file dialog, by its whole path typed into it (the dialog may open in the folder of
  // an earlier choice, which may be gone), and opened by the tick, as a user opens a file. No tick
  // when the dialog did not take it: a failed open would wait on its message box.
  bool Open(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    const QString previousDir = QDir::currentPath();
    bool bChosen = false;
    if (QDir::setCurrent(info.absolutePath())) {
      const FileDialogAnswer answer(info.absoluteFilePath(), 0);
      bChosen = Click(IDC_SELECT_FILE) && answer.Answered();
      QDir::setCurrent(previousDir);
    }
    if (bChosen) {
      SendMessage(WM_TIMER, DUMP_TIMER_ID, 0);
      Settle();
    }
    return bChosen && m_state.m_file.IsOpen();
  }

  bool Click(int nID) { return ClickButton(*this, nID); }

  // Lets the bar draw the last position it was given (it draws at most once a frame), then idles.
  void Settle() {
    auto* pBar = qobject_cast<QProgressBar*>(m_state.m_progress.GetSafeHwnd());
    QElapsedTimer waited;
    waited.start();
    Drain();
    while (pBar != nullptr && pBar->value() != m_state.m_progress.GetPos() && waited.elapsed() < 2000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    Idle();
  }

  [[nodiscard]] QString Address() const {
    auto* pEdit = qobject_cast<QLineEdit*>(m_state.m_editAddress.GetSafeHwnd());
    return pEdit != nullptr ? pEdit->text() : QString();
  }

  ViewerState m_state{*this};
  bool m_bCreated = false;
  bool m_bReady = false;  // created and on the screen
};

// Checks that the window shows a full page starting at nPageStart, or fails the benchmark.
bool ShowsFullPage(benchmark::State& state, const BenchDlg& dlg, LONGLONG nPageStart) {
  char szAddress[65];
  _i64toa(nPageStart, szAddress, 16);
  if (dlg.m_state.m_nPageStart != nPageStart || dlg.m_state.m_listDump.GetCount() != DUMP_PAGE_SIZE ||
      dlg.m_state.m_listDump.GetCurSel() != 0 || dlg.Address() != QString::fromLatin1(szAddress) ||
      dlg.m_state.m_progress.GetPos() != 100) {
    state.SkipWithError("the window does not show the expected full page");
    return false;
  }
  return true;
}

// Holds one full-page file for the page benchmarks.
struct PageFile {
  ScratchDir dir;
  std::string path = dir / "page";
  bool ok = dir.IsValid() && MakeFile(path, 3 * DUMP_PAGE_SIZE, {0});
};

// Where the main window has its list, bar and readout boxes, for the references to match.
PageWindowShape ShapeOf(const BenchDlg& dlg) {
  PageWindowShape shape;
  shape.size = dlg.m_hWnd->size();
  shape.font = dlg.m_hWnd->font();
  shape.listFont = dlg.m_state.m_listDump.GetSafeHwnd()->font();
  shape.list = dlg.m_state.m_listDump.GetSafeHwnd()->geometry();
  shape.bar = dlg.m_state.m_progress.GetSafeHwnd()->geometry();
  shape.address = dlg.m_state.m_editAddress.GetSafeHwnd()->geometry();
  shape.chars = dlg.m_state.m_editChars.GetSafeHwnd()->geometry();
  shape.cxColumn = DUMP_COLUMN_WIDTH;
  return shape;
}

// Each round's ratio of one series to another: the median, the lowest and the highest.
void ReportRatios(benchmark::State& state, const std::string& name, const std::vector<double>& ratios) {
  if (!ratios.empty()) {
    state.counters[name + "_ratio"] = Median(ratios);
    state.counters[name + "_ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[name + "_ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  }
}

// The page load beside the references in turns: each round loads a page in the main window, then
// fills each reference with the same page and pushes the floor's image, every turn after the same
// idle time, so that all see the same machine. The rounds take pages 0 and 1 in turns, so that every
// load shows a new address and excerpt as a page turn does. A reference's ratio is its time over the
// page load's in the same round; the floor's is the page load's time over the floor's.
void BM_PageLoad(benchmark::State& state) {
  PageFile file;
  BenchDlg dlg;
  if (!file.ok || !dlg.m_bReady || !dlg.Open(file.path)) {
    state.SkipWithError("cannot open the page file in the window");
    return;
  }
  // Side by side with the main window, so no window covers another.
  const QRect frame = dlg.m_hWnd->frameGeometry();
  const PageWindowShape shape = ShapeOf(dlg);
  ModelViewReference modelView(shape, QPoint(frame.right() + 1, frame.top()));
  CellsReference cells(shape, QPoint(frame.left(), frame.bottom() + 1));
  ItemWidgetReference itemWidget(shape, QPoint(frame.right() + 1, frame.bottom() + 1));
  // The floor pushes the main window's own picture, a full page listed.
  ImageReference floor(dlg.m_hWnd->grab().toImage(), QPoint(2 * frame.right() + 2, frame.top()));
  PageReference* const references[] = {&modelView, &cells, &itemWidget};
  const char* const names[] = {"model_view", "cells", "item_widget"};
  for (PageReference* pRef : references) {
    if (!pRef->Show()) {
      state.SkipWithError("a reference window does not come on the screen");
      return;
    }
  }
  if (!floor.Show()) {
    state.SkipWithError("the floor's window does not come on the screen");
    return;
  }
  // Pages 0 and 1 in turns, as the file holds them: each load shows another page, with a new address
  // and excerpt, as a turn of the page does.
  const std::vector<std::uint8_t> pattern = Pattern(2 * DUMP_PAGE_SIZE);
  const std::vector<std::uint8_t> pages[] = {
      std::vector<std::uint8_t>(pattern.begin(), pattern.begin() + DUMP_PAGE_SIZE),
      std::vector<std::uint8_t>(pattern.begin() + DUMP_PAGE_SIZE, pattern.end())};
  int nPage = 0;
  std::vector<double> ratios[std::size(references)];
  std::vector<double> floorRatios;
  {
    Samples ours(state);
    ours.Watch("list_paints", dlg.m_state.m_listDump.GetSafeHwnd());
    ours.Watch("bar_paints", dlg.m_state.m_progress.GetSafeHwnd());
    ours.Watch("address_paints", dlg.m_state.m_editAddress.GetSafeHwnd());
    ours.Watch("chars_paints", dlg.m_state.m_editChars.GetSafeHwnd());
    std::vector<std::unique_ptr<Samples>> samples;
    for (std::size_t i = 0; i < std::size(references); ++i) {
      samples.push_back(std::make_unique<Samples>(state, std::string(names[i]) + "_"));
      samples.back()->Watch("list_paints", references[i]->List());
      samples.back()->Watch("bar_paints", references[i]->Bar());
      samples.back()->Watch("address_paints", references[i]->Address());
      samples.back()->Watch("chars_paints", references[i]->Chars());
    }
    Samples floorSamples(state, "floor_");
    floorSamples.Watch("window_paints", floor.Window());
    for (auto _ : state) {
      nPage = 1 - nPage;
      const LONGLONG nPageStart = nPage * LONGLONG{DUMP_PAGE_SIZE};
      dlg.m_state.m_nPageStart = nPageStart;
      const double seconds = ours.Time([&] {
        dlg.m_state.LoadPage();
        Drain();
      });
      dlg.Settle();
      double total = seconds;
      for (std::size_t i = 0; i < std::size(references); ++i) {
        references[i]->Rewind();
        Idle();
        const double refSeconds = samples[i]->Time([&] {
          references[i]->Fill(pages[nPage], nPageStart);
          Drain();
        });
        ratios[i].push_back(refSeconds / seconds);
        total += refSeconds;
      }
      Idle();
      const double floorSeconds = floorSamples.Time([&] {
        floor.Push();
        Drain();
      });
      floorRatios.push_back(seconds / floorSeconds);
      state.SetIterationTime(total + floorSeconds);
      Idle();
    }
  }
  for (std::size_t i = 0; i < std::size(references); ++i) {
    ReportRatios(state, names[i], ratios[i]);
  }
  ReportRatios(state, "floor", floorRatios);
  if (!ShowsFullPage(state, dlg, nPage * LONGLONG{DUMP_PAGE_SIZE})) {
    return;
  }
  for (const PageReference* pRef : references) {
    if (!pRef->ShowsPage(pages[nPage], nPage * LONGLONG{DUMP_PAGE_SIZE})) {
      state.SkipWithError("a reference does not show the page");
      return;
    }
  }
}

// The floor: the page's items formatted as the load formats them, and nothing shown.
void BM_FormatItems(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = Pattern(DUMP_PAGE_SIZE);
  std::vector<CString> items(DUMP_PAGE_SIZE);
  {
    Samples samples(state);
    for (auto _ : state) {
      state.SetIterationTime(samples.Time([&] {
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
      }));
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
  int nSel = 0;
  {
    Samples samples(state);
    samples.Watch("address_paints", dlg.m_state.m_editAddress.GetSafeHwnd());
    samples.Watch("chars_paints", dlg.m_state.m_editChars.GetSafeHwnd());
    for (auto _ : state) {
      nSel = (nSel + 997) % DUMP_PAGE_SIZE;
      dlg.m_state.m_listDump.SetCurSel(nSel);
      Drain();
      state.SetIterationTime(samples.Time([&] {
        dlg.OnSelchangeDump();
        Drain();
      }));
    }
  }
  char szAddress[33];
  _itoa(nSel, szAddress, 16);
  if (dlg.Address() != QString::fromLatin1(szAddress)) {
    state.SkipWithError("the readout does not show the selected byte");
  }
}

// The largest pseudo-file of the kernel's that this machine has, for a page turn near its end.
const char* const kProcFile = "/proc/kallsyms";

// A click on "＞" from the page at the start and from the page near the end of a sparse 5 GiB file,
// and from the page near the end of a pseudo-file of some megabytes in a second window, taking turns,
// so that all see the same machine; the file's two pages hold the same bytes. The iteration's time
// is the turns together; start_median_ms, end_median_ms and proc_median_ms compare them, and the
// end_ and proc_ ratios are each round's turn over the one at the start in the same round.
void BM_PageTurn(benchmark::State& state) {
  ScratchDir dir;
  const std::string path = dir / "huge";
  BenchDlg dlg;
  if (!dir.IsValid() || !MakeFile(path, kHugeLength, {0, kHugeNearEnd}) || !dlg.m_bReady || !dlg.Open(path)) {
    state.SkipWithError("cannot make or open the sparse 5 GiB file");
    return;
  }
  const QRect frame = dlg.m_hWnd->frameGeometry();
  BenchDlg procDlg;
  procDlg.m_hWnd->move(frame.right() + 1, frame.top());
  if (!procDlg.m_bReady || !procDlg.Open(kProcFile) || procDlg.m_state.m_nFileLength < 4 * DUMP_PAGE_SIZE) {
    state.SkipWithError("cannot open the pseudo-file, or it is shorter than four pages");
    return;
  }
  const LONGLONG nProcNearEnd = (procDlg.m_state.m_nFileLength / DUMP_PAGE_SIZE - 2) * DUMP_PAGE_SIZE;
  bool ok = true;
  std::vector<double> endRatios;
  std::vector<double> procRatios;
  {
    Samples atStart(state, "start_");
    Samples nearEnd(state, "end_");
    Samples procEnd(state, "proc_");
    for (Samples* pSamples : {&atStart, &nearEnd}) {
      pSamples->Watch("list_paints", dlg.m_state.m_listDump.GetSafeHwnd());
      pSamples->Watch("bar_paints", dlg.m_state.m_progress.GetSafeHwnd());
    }
    procEnd.Watch("list_paints", procDlg.m_state.m_listDump.GetSafeHwnd());
    procEnd.Watch("bar_paints", procDlg.m_state.m_progress.GetSafeHwnd());
    const auto turn = [&](BenchDlg& window) {
      return [&] {
        ok = ok && window.Click(IDC_NEXT);
        Drain();
      };
    };
    for (auto _ : state) {
      dlg.m_state.m_nPageStart = 0;
      const double startSeconds = atStart.Time(turn(dlg));
      dlg.Settle();
      ok = ok && ShowsFullPage(state, dlg, DUMP_PAGE_SIZE);
      dlg.m_state.m_nPageStart = kHugeNearEnd;
      const double endSeconds = nearEnd.Time(turn(dlg));
      dlg.Settle();
      ok = ok && ShowsFullPage(state, dlg, kHugeNearEnd + DUMP_PAGE_SIZE);
      procDlg.m_state.m_nPageStart = nProcNearEnd;
      const double procSeconds = procEnd.Time(turn(procDlg));
      procDlg.Settle();
      ok = ok && ShowsFullPage(state, procDlg, nProcNearEnd + DUMP_PAGE_SIZE);
      endRatios.push_back(endSeconds / startSeconds);
      procRatios.push_back(procSeconds / startSeconds);
      state.SetIterationTime(startSeconds + endSeconds + procSeconds);
      if (!ok) {
        break;
      }
    }
  }
  ReportRatios(state, "end", endRatios);
  ReportRatios(state, "proc", procRatios);
  // Closed before the directory goes, so the space is given back at once.
  dlg.m_state.m_file.Close();
}

// From the tick that takes up a file chosen in the file dialog to its page 0 listed and read out.
// The choice itself ("ﾌｧｲﾙを選択", the name typed, Enter) is made afresh before each tick, untimed.
void BM_Open(benchmark::State& state) {
  PageFile file;
  BenchDlg dlg;
  const QString previousDir = QDir::currentPath();
  if (!file.ok || !dlg.m_bReady || !QDir::setCurrent(QString::fromStdString(file.dir.Path()))) {
    state.SkipWithError("cannot make the page file or the window");
    return;
  }
  {
    Samples samples(state);
    samples.Watch("list_paints", dlg.m_state.m_listDump.GetSafeHwnd());
    samples.Watch("bar_paints", dlg.m_state.m_progress.GetSafeHwnd());
    for (auto _ : state) {
      bool bChosen = false;
      {
        const FileDialogAnswer answer(QStringLiteral("page"), 0);
        bChosen = dlg.Click(IDC_SELECT_FILE) && answer.Answered() && dlg.m_state.m_bLoadDone == 0;
      }
      dlg.Settle();
      if (!bChosen) {
        state.SkipWithError("the file dialog did not take the file");
        break;
      }
      state.SetIterationTime(samples.Time([&] {
        dlg.SendMessage(WM_TIMER, DUMP_TIMER_ID, 0);
        Drain();
      }));
      dlg.Settle();
    }
  }
  QDir::setCurrent(previousDir);
  ShowsFullPage(state, dlg, 0);
}

// The console's report, remembering whether any benchmark failed, so that the run's exit code says so.
class FailureNotingReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      m_bFailed = m_bFailed || Failed(run);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool m_bFailed = false;

private:
  // Google Benchmark 1.8 turned a run's error flag into a kind of skip.
  template <class R>
  static bool Failed(const R& run) {
    if constexpr (requires { run.skipped; }) {
      return run.skipped == decltype(run.skipped)::SkippedWithError;
    } else {
      return run.error_occurred;
    }
  }
};

// The number of rounds of a benchmark whose untimed part (the references, the file dialog) costs
// far more than its timed part, so that a minimum time would not bound it: from the environment
// variable, or the default.
int Rounds(const char* pszVariable, int nDefault) {
  const char* pszValue = std::getenv(pszVariable);
  const int nRounds = pszValue != nullptr ? std::atoi(pszValue) : nDefault;
  return nRounds > 0 ? nRounds : nDefault;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  const auto add = [](const char* pszName, void (*pBenchmark)(benchmark::State&)) {
    return benchmark::RegisterBenchmark(pszName, pBenchmark)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  add("BM_FormatItems", BM_FormatItems);
  add("BM_PageLoad", BM_PageLoad)->Iterations(Rounds("BENCH_LOAD_ROUNDS", 300));
  add("BM_Readout", BM_Readout);
  add("BM_PageTurn", BM_PageTurn);
  add("BM_Open", BM_Open)->Iterations(Rounds("BENCH_OPEN_ROUNDS", 40));
  AfxWinInit(argc, argv);
  benchmark::AddCustomContext("qt_platform", QGuiApplication::platformName().toStdString());
  FailureNotingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  AfxWinTerm();
  return reporter.m_bFailed ? 1 : 0;
}
