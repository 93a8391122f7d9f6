// Drives the main window for a peak-memory measure (run it under /usr/bin/time -v), taking the file
// as a user does: "ﾌｧｲﾙを選択" clicked, the name typed into the file dialog, the tick that opens it.
//
//   memory_driver small   views a 5000-byte file
//   memory_driver huge    views a sparse 5 GiB file and pages with "＞" through 200 pages near its end
//
// The file is made in a fresh temporary directory, which is the dialog's directory, and removed
// afterwards. Exits non-zero when the window does not show what it should.

#include "button_click.h"
#include "file_choice.h"

#include "framework/WinApp.h"
#include "framework/qt/Modeless.h"
#include "support/ViewerState.h"
#include "viewer/DumpDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr LONGLONG kHugeLength = 5LL << 30;
constexpr int kPages = 200;

class DriverDlg : public CDumpDlg {
public:
  // Lets the window draw what the last handler changed, the bar's last position included.
  void Settle() {
    auto* pBar = qobject_cast<QProgressBar*>(m_state.m_progress.GetSafeHwnd());
    QElapsedTimer waited;
    waited.start();
    do {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (pBar != nullptr && pBar->value() != m_state.m_progress.GetPos() && waited.elapsed() < 2000);
  }

  bool Click(int nID) { return ClickButton(*this, nID); }

  // Waits (bounded) for the window's own timer to take up the chosen file.
  bool WaitForOpen() {
    QElapsedTimer waited;
    waited.start();
    while (m_state.m_bLoadDone == 0 && waited.elapsed() < 2000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    Settle();
    return m_state.m_bLoadDone != 0 && m_state.m_file.IsOpen();
  }

  ViewerState m_state{*this};
};

int Drive(bool bHuge) {
  DriverDlg dlg;
  if (!qtport::ShowModeless(dlg)) {
    std::fprintf(stderr, "memory_driver: cannot create the main window\n");
    return 1;
  }
  AfxGetApp()->m_pMainWnd = &dlg;
  dlg.Settle();

  bool ok = false;
  {
    const FileDialogAnswer answer(QStringLiteral("file"), kFileDialogLookMs);
    ok = dlg.Click(IDC_SELECT_FILE) && answer.Answered();
  }
  ok = ok && dlg.WaitForOpen() && dlg.m_state.m_listDump.GetCount() == DUMP_PAGE_SIZE;

  if (ok && bHuge) {
    const LONGLONG nLastFull = (kHugeLength / DUMP_PAGE_SIZE - 1) * DUMP_PAGE_SIZE;
    // Near the end at once: a user gets there by the same page turns, a million of them.
    dlg.m_state.m_nPageStart = nLastFull - LONGLONG{kPages} * DUMP_PAGE_SIZE;
    dlg.m_state.LoadPage();
    dlg.Settle();
    for (int i = 0; i < kPages && ok; ++i) {
      ok = dlg.Click(IDC_NEXT);
      dlg.Settle();
    }
    ok = ok && dlg.m_state.m_nPageStart == nLastFull && dlg.m_state.m_listDump.GetCount() == DUMP_PAGE_SIZE;
  }
  dlg.m_state.m_file.Close();
  AfxGetApp()->m_pMainWnd = nullptr;
  dlg.DestroyWindow();
  if (!ok) {
    std::fprintf(stderr, "memory_driver: the window does not show the expected page\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "small") != 0 && std::strcmp(argv[1], "huge") != 0)) {
    std::fprintf(stderr, "usage: memory_driver small|huge\n");
    return 2;
  }
  const bool bHuge = std::strcmp(argv[1], "huge") == 0;

  const ScratchDir dir;
  if (!dir.IsValid() || !MakeSampleFile(dir / "file", bHuge ? kHugeLength : DUMP_PAGE_SIZE)) {
    std::fprintf(stderr, "memory_driver: cannot make the file\n");
    return 2;
  }
  int nArgs = 1;
  AfxWinInit(nArgs, argv);
  // The file dialog opens in the current directory.
  int result = 2;
  if (QDir::setCurrent(QString::fromStdString(dir.Path()))) {
    result = Drive(bHuge);
  } else {
    std::fprintf(stderr, "memory_driver: cannot enter the file's directory\n");
  }
  AfxWinTerm();
  return result;
}
