// The file dialog in a big folder and over many runs, through the main window's own button, as a
// user meets it. Prints one line of JSON.
//
//   file_dialog_bench list N     a folder of N files: the time until all are listed, the longest
//                                time the user-interface thread went without answering meanwhile,
//                                and the resident memory (with its anonymous part) before the
//                                dialog, while it shows the listed folder, and after it closed
//   file_dialog_bench cycles N   N runs of the dialog cancelled with Escape, then N files chosen
//                                and opened: resident memory after the first and after the last
//                                of each
#include "button_click.h"
#include "file_choice.h"
#include "framework/WinApp.h"
#include "framework/qt/Modeless.h"
#include "support/ViewerState.h"
#include "viewer/DumpDlg.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The resident set and its anonymous part (the heap, thread stacks and other memory of the process's
// own), apart from file-backed pages: code and fonts paged in, which the system can drop and read again.
struct Resident {
  double dMiB = 0;
  double dAnonymousMiB = 0;
};

Resident ResidentNow() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string field;
  std::getline(rollup, field);  // the range the figures sum up
  Resident resident;
  double dKiB = 0;
  std::string unit;
  while (rollup >> field >> dKiB >> unit) {
    if (field == "Rss:") {
      resident.dMiB = dKiB / 1024.0;
    } else if (field == "Anonymous:") {
      resident.dAnonymousMiB = dKiB / 1024.0;
    }
  }
  return resident;
}

void Settle(int nMs) {
  QElapsedTimer waited;
  waited.start();
  do {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (waited.elapsed() < nMs);
}

// The file dialog on the screen, once it is there.
QDialog* ShownFileDialog() {
  auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  return pDialog != nullptr && pDialog->isVisible() &&
                 pDialog->findChild<QListView*>(QStringLiteral("listView"))
             ? pDialog
             : nullptr;
}

int ListedRows(QDialog* pDialog) {
  auto* pView = pDialog->findChild<QListView*>(QStringLiteral("listView"));
  return pView != nullptr && pView->model() != nullptr ? pView->model()->rowCount(pView->rootIndex()) : 0;
}

void PressEscape(QDialog* pDialog) {
  QWidget* pTarget = pDialog->focusWidget() != nullptr ? pDialog->focusWidget() : pDialog;
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(pTarget, &down);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(pTarget, &up);
}

// Waits for the dialog to list nRows, lets it settle for nSettleMs, then presses Escape; meanwhile
// the longest stretch between two ticks of a 1 ms timer, the user-interface thread's longest block.
class CancelAnswer {
public:
  CancelAnswer(int nRows, int nSettleMs) : m_nRows(nRows), m_nSettleMs(nSettleMs) {
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(1);
    QObject::connect(&m_tick, &QTimer::timeout, [this] { Tick(); });
    m_clock.start();
    m_sinceTick.start();
    m_tick.start();
  }

  qint64 m_nListMs = -1;
  qint64 m_nLongestBlockMs = 0;
  Resident m_during;
  bool m_bCancelled = false;

  // The tick after the dialog closed counts too: a close that waits shows there.
  void Stop() {
    Tick();
    m_tick.stop();
  }

private:
  void Tick() {
    m_nLongestBlockMs = std::max(m_nLongestBlockMs, m_sinceTick.restart() - 1);
    QDialog* pDialog = m_pDialog != nullptr ? m_pDialog.data() : ShownFileDialog();
    if (pDialog == nullptr || m_bCancelled || !pDialog->isVisible()) {
      return;
    }
    m_pDialog = pDialog;
    if (m_nListMs < 0 && ListedRows(pDialog) >= m_nRows) {
      m_nListMs = m_clock.elapsed();
      m_listed.start();
    }
    if (m_nListMs >= 0 && m_listed.elapsed() >= m_nSettleMs) {
      m_during = ResidentNow();
      m_bCancelled = true;
      PressEscape(pDialog);
    }
  }

  int m_nRows;
  int m_nSettleMs;
  QTimer m_tick;
  QElapsedTimer m_clock;
  QElapsedTimer m_sinceTick;
  QElapsedTimer m_listed;
  QPointer<QDialog> m_pDialog;
};

class DriverDlg : public CDumpDlg {
public:
  bool Click(int nID) { return ClickButton(*this, nID); }
  bool WaitForOpen() {
    QElapsedTimer waited;
    waited.start();
    while (m_state.m_bLoadDone == 0 && waited.elapsed() < 2000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return m_state.m_bLoadDone != 0 && m_state.m_file.IsOpen();
  }
  ViewerState m_state{*this};
};

bool MakeFolder(const ScratchDir& dir, int nFiles) {
  char name[32];
  for (int i = 0; i < nFiles; ++i) {
    std::snprintf(name, sizeof name, "f%06d.bin", i);
    const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      return false;
    }
    ::close(fd);
  }
  return true;
}

int List(DriverDlg& dlg, int nFiles) {
  const ScratchDir empty;
  const ScratchDir dir;
  if (!empty.IsValid() || !dir.IsValid() || !MakeFolder(dir, nFiles) || ::chdir(empty.Path().c_str()) != 0) {
    std::fprintf(stderr, "file_dialog_bench: cannot make the folder\n");
    return 1;
  }
  Settle(300);
  const Resident before = ResidentNow();
  // Once in an empty folder first, so that what the toolkit loads for any first dialog (its code,
  // the dialog's glyphs) is told apart from what the big folder leaves behind.
  {
    CancelAnswer warm(0, 0);
    dlg.Click(IDC_SELECT_FILE);
    warm.Stop();
  }
  Settle(300);
  const Resident warm = ResidentNow();
  if (::chdir(dir.Path().c_str()) != 0) {
    return 1;
  }
  CancelAnswer answer(nFiles, 500);
  const bool bClicked = dlg.Click(IDC_SELECT_FILE);
  answer.Stop();
  Settle(500);
  const Resident after = ResidentNow();
  if (!bClicked || !answer.m_bCancelled) {
    std::fprintf(stderr, "file_dialog_bench: the dialog did not list %d entries\n", nFiles);
    return 1;
  }
  std::printf(
      "{\"entries\": %d, \"list_ms\": %lld, \"longest_block_ms\": %lld, \"rss_before_mib\": %.2f, "
      "\"rss_warm_mib\": %.2f, \"rss_during_mib\": %.2f, \"rss_after_mib\": %.2f, \"anon_before_mib\": %.2f, "
      "\"anon_warm_mib\": %.2f, \"anon_during_mib\": %.2f, \"anon_after_mib\": %.2f}\n",
      nFiles, static_cast<long long>(answer.m_nListMs), static_cast<long long>(answer.m_nLongestBlockMs),
      before.dMiB, warm.dMiB, answer.m_during.dMiB, after.dMiB, before.dAnonymousMiB, warm.dAnonymousMiB,
      answer.m_during.dAnonymousMiB, after.dAnonymousMiB);
  return ::chdir("/") == 0 ? 0 : 1;
}

int Cycles(DriverDlg& dlg, int nRuns) {
  const ScratchDir dir;
  if (!dir.IsValid() || !MakeSampleFile(dir / "file", 5000) || ::chdir(dir.Path().c_str()) != 0) {
    std::fprintf(stderr, "file_dialog_bench: cannot make the file\n");
    return 1;
  }
  Settle(300);
  const Resident start = ResidentNow();
  Resident cancelFirst;
  for (int i = 0; i < nRuns; ++i) {
    CancelAnswer answer(1, 0);
    if (!dlg.Click(IDC_SELECT_FILE) || !answer.m_bCancelled) {
      std::fprintf(stderr, "file_dialog_bench: run %d was not cancelled\n", i);
      return 1;
    }
    answer.Stop();
    Settle(i == 0 || i == nRuns - 1 ? 300 : 5);
    if (i == 0) {
      cancelFirst = ResidentNow();
    }
  }
  const Resident cancelLast = ResidentNow();
  Resident chooseFirst;
  for (int i = 0; i < nRuns; ++i) {
    bool bAnswered = false;
    {
      const FileDialogAnswer answer(QStringLiteral("file"), 0);
      bAnswered = dlg.Click(IDC_SELECT_FILE) && answer.Answered();
    }
    if (!bAnswered || !dlg.WaitForOpen()) {
      std::fprintf(stderr, "file_dialog_bench: choice %d did not open the file\n", i);
      return 1;
    }
    Settle(i == 0 || i == nRuns - 1 ? 300 : 5);
    if (i == 0) {
      chooseFirst = ResidentNow();
    }
  }
  const Resident chooseLast = ResidentNow();
  std::printf(
      "{\"runs\": %d, \"rss_start_mib\": %.2f, \"cancel_first_mib\": %.2f, \"cancel_last_mib\": %.2f, "
      "\"choose_first_mib\": %.2f, \"choose_last_mib\": %.2f, \"cancel_first_anon_mib\": %.2f, "
      "\"cancel_last_anon_mib\": %.2f, \"choose_first_anon_mib\": %.2f, \"choose_last_anon_mib\": %.2f}\n",
      nRuns, start.dMiB, cancelFirst.dMiB, cancelLast.dMiB, chooseFirst.dMiB, chooseLast.dMiB,
      cancelFirst.dAnonymousMiB, cancelLast.dAnonymousMiB, chooseFirst.dAnonymousMiB,
      chooseLast.dAnonymousMiB);
  dlg.m_state.m_file.Close();
  return ::chdir("/") == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool bList = argc == 3 && std::strcmp(argv[1], "list") == 0;
  const bool bCycles = argc == 3 && std::strcmp(argv[1], "cycles") == 0;
  const int n = argc == 3 ? std::atoi(argv[2]) : 0;
  if ((!bList && !bCycles) || n <= 0) {
    std::fprintf(stderr, "usage: file_dialog_bench list N | cycles N\n");
    return 2;
  }
  AfxWinInit(argc, argv);
  int result = 1;
  {
    DriverDlg dlg;
    if (qtport::ShowModeless(dlg)) {
      AfxGetApp()->m_pMainWnd = &dlg;
      result = bList ? List(dlg, n) : Cycles(dlg, n);
      AfxGetApp()->m_pMainWnd = nullptr;
      dlg.DestroyWindow();
    }
  }
  AfxWinTerm();
  return result;
}
