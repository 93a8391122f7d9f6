// The viewer's page load, readout, page turn and open on the real window of template 102, on the
// path a user takes: the page load beside two references that take turns with it in each round (the
// fill a literal port of the window would do, and the one a competent Qt programmer would write),
// the page turn from a click on "＞", the open from the tick after the file was chosen in the file
// dialog; and formatting the items alone as the floor.
//
// Every figure is the handler plus one pass of the event loop, which lays out and paints what the
// handler changed. Between iterations the window is left to settle (untimed), so each one starts from
// a drawn window. The bar draws at most once a frame: its last position of a load is drawn in the
// next frame, after the timed work. Besides the mean, each benchmark reports the median and the slowest
// iteration (median_ms, max_ms).

#include "button_click.h"
#include "file_choice.h"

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
#include <QListWidget>
#include <QProgressBar>
#include <QStringList>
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

  // Returns the time taken, in seconds.
  template <typename F>
  double Time(F&& work) {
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

  // Chosen in the file dialog, by its name in its own folder, and opened by the tick, as a user
  // opens a file.
  bool Open(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    const QString previousDir = QDir::currentPath();
    bool bChosen = false;
    if (QDir::setCurrent(info.absolutePath())) {
      const FileDialogAnswer answer(info.fileName(), 0);
      bChosen = Click(IDC_SELECT_FILE) && answer.Answered();
      QDir::setCurrent(previousDir);
    }
    SendMessage(WM_TIMER, DUMP_TIMER_ID, 0);
    Settle();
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

// A window of the main window's size with a Qt list and bar where the main window has its own, in
// the same font, beside the main window on the screen: the references fill it.
class ReferenceWindow {
public:
  ReferenceWindow(const BenchDlg& dlg, const QString& strTitle, QPoint origin) {
    QWidget* pList = dlg.m_state.m_listDump.GetSafeHwnd();
    QWidget* pBar = dlg.m_state.m_progress.GetSafeHwnd();
    m_window.setWindowTitle(strTitle);
    m_window.setFont(dlg.m_hWnd->font());
    m_window.resize(dlg.m_hWnd->size());
    m_window.move(origin);
    m_pList = new QListWidget(&m_window);
    m_pList->setFont(pList->font());
    m_pList->setGeometry(pList->geometry());
    m_pBar = new QProgressBar(&m_window);
    m_pBar->setGeometry(pBar->geometry());
    m_pBar->setRange(0, 100);
    m_pBar->setTextVisible(false);
  }

  bool Show() {
    m_window.show();
    return WaitExposed(&m_window);
  }

  QWidget m_window;
  QListWidget* m_pList;
  QProgressBar* m_pBar;
};

// The fill a literal port of the window does: one widget item per byte appended to a plain
// single-column list (laying the items out in columns only made it slower), the bar set after each.
void LiteralFill(ReferenceWindow& ref, const std::vector<std::uint8_t>& bytes) {
  ref.m_pList->clear();
  ref.m_pBar->setValue(0);
  const int nCount = static_cast<int>(bytes.size());
  for (int i = 0; i < nCount; ++i) {
    ref.m_pList->addItem(QString::asprintf("%02x", bytes[static_cast<std::size_t>(i)]));
    ref.m_pBar->setValue((i + 1) * 100 / nCount);
  }
  ref.m_pList->setCurrentRow(0);
}

// The list a competent Qt programmer would make of it: columns top to bottom, wrapping, items of one
// size on the same grid as the main window's, unelided, filled in one call, the bar set once at the
// end.
void SetUpCompetent(ReferenceWindow& ref) {
  QListWidget* pList = ref.m_pList;
  pList->setViewMode(QListView::ListMode);
  pList->setFlow(QListView::TopToBottom);
  pList->setWrapping(true);
  pList->setResizeMode(QListView::Adjust);
  pList->setUniformItemSizes(true);
  pList->setGridSize(QSize(DUMP_COLUMN_WIDTH, pList->fontMetrics().height()));
  // Two digits fill most of a 20-pixel column: the default would show "…" for most items.
  pList->setTextElideMode(Qt::ElideNone);
  pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CompetentFill(ReferenceWindow& ref, const std::vector<std::uint8_t>& bytes) {
  QStringList items;
  items.reserve(static_cast<qsizetype>(bytes.size()));
  for (const std::uint8_t byte : bytes) {
    items << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
  }
  ref.m_pList->clear();
  ref.m_pList->addItems(items);
  ref.m_pBar->setValue(100);
  ref.m_pList->setCurrentRow(0);
}

// The page load beside both references in turns: each round loads the page in the main window, then
// fills the competent reference, then the literal one, so that all three see the same machine. The
// ratios are the medians of each round's ratio.
void BM_PageLoad(benchmark::State& state) {
  PageFile file;
  BenchDlg dlg;
  if (!file.ok || !dlg.m_bReady || !dlg.Open(file.path)) {
    state.SkipWithError("cannot open the page file in the window");
    return;
  }
  // Side by side with the main window, so no window covers another.
  const QRect frame = dlg.m_hWnd->frameGeometry();
  ReferenceWindow competent(dlg, QStringLiteral("competent reference"),
                            QPoint(frame.right() + 1, frame.top()));
  ReferenceWindow literal(dlg, QStringLiteral("literal reference"), QPoint(frame.left(), frame.bottom() + 1));
  SetUpCompetent(competent);
  if (!competent.Show() || !literal.Show()) {
    state.SkipWithError("a reference window does not come on the screen");
    return;
  }
  const std::vector<std::uint8_t> bytes = Pattern(DUMP_PAGE_SIZE);
  std::vector<double> competentRatios;
  std::vector<double> literalRatios;
  {
    Samples ours(state);
    Samples competentSamples(state, "competent_");
    Samples literalSamples(state, "literal_");
    ours.Watch("list_paints", dlg.m_state.m_listDump.GetSafeHwnd());
    ours.Watch("bar_paints", dlg.m_state.m_progress.GetSafeHwnd());
    competentSamples.Watch("list_paints", competent.m_pList);
    competentSamples.Watch("bar_paints", competent.m_pBar);
    literalSamples.Watch("list_paints", literal.m_pList);
    literalSamples.Watch("bar_paints", literal.m_pBar);
    for (auto _ : state) {
      const double seconds = ours.Time([&] {
        dlg.m_state.LoadPage();
        Drain();
      });
      dlg.Settle();
      // The bar stands at 0 before the fill that sets it once, so that it draws as ours does.
      competent.m_pBar->setValue(0);
      Idle();
      const double competentSeconds = competentSamples.Time([&] {
        CompetentFill(competent, bytes);
        Drain();
      });
      Idle();
      const double literalSeconds = literalSamples.Time([&] {
        LiteralFill(literal, bytes);
        Drain();
      });
      Idle();
      competentRatios.push_back(competentSeconds / seconds);
      literalRatios.push_back(literalSeconds / seconds);
      state.SetIterationTime(seconds + competentSeconds + literalSeconds);
    }
  }
  for (const auto& [name, ratios] :
       {std::pair{"competent_ratio", &competentRatios}, {"literal_ratio", &literalRatios}}) {
    if (!ratios->empty()) {
      state.counters[name] = Median(*ratios);
      state.counters[std::string(name) + "_min"] = *std::min_element(ratios->begin(), ratios->end());
      state.counters[std::string(name) + "_max"] = *std::max_element(ratios->begin(), ratios->end());
    }
  }
  if (!ShowsFullPage(state, dlg, 0)) {
    return;
  }
  for (const ReferenceWindow* pRef : {&competent, &literal}) {
    if (pRef->m_pList->count() != DUMP_PAGE_SIZE || pRef->m_pList->currentRow() != 0 ||
        pRef->m_pList->item(1)->text() != QStringLiteral("07") || pRef->m_pBar->value() != 100) {
      state.SkipWithError("a reference list is not full");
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

// A click on "＞" from the page at the start and from the page near the end of a sparse 5 GiB file,
// taking turns, so that both see the same machine; both pages hold the same bytes. The iteration's
// time is the two turns together; start_median_ms and end_median_ms compare them.
void BM_PageTurn(benchmark::State& state) {
  ScratchDir dir;
  const std::string path = dir / "huge";
  BenchDlg dlg;
  if (!dir.IsValid() || !MakeFile(path, kHugeLength, {0, kHugeNearEnd}) || !dlg.m_bReady || !dlg.Open(path)) {
    state.SkipWithError("cannot make or open the sparse 5 GiB file");
    return;
  }
  bool ok = true;
  {
    Samples atStart(state, "start_");
    Samples nearEnd(state, "end_");
    for (Samples* pSamples : {&atStart, &nearEnd}) {
      pSamples->Watch("list_paints", dlg.m_state.m_listDump.GetSafeHwnd());
      pSamples->Watch("bar_paints", dlg.m_state.m_progress.GetSafeHwnd());
    }
    const auto turn = [&] {
      ok = ok && dlg.Click(IDC_NEXT);
      Drain();
    };
    for (auto _ : state) {
      dlg.m_state.m_nPageStart = 0;
      double seconds = atStart.Time(turn);
      dlg.Settle();
      ok = ok && ShowsFullPage(state, dlg, DUMP_PAGE_SIZE);
      dlg.m_state.m_nPageStart = kHugeNearEnd;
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
      m_bFailed = m_bFailed || run.error_occurred;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool m_bFailed = false;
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
  add("BM_PageLoad", BM_PageLoad)->Iterations(Rounds("BENCH_LOAD_ROUNDS", 60));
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
