// Drives the main window for a peak-memory measure (run it under /usr/bin/time -v):
//
//   memory_driver small   views a 5000-byte file
//   memory_driver huge    views a sparse 5 GiB file and pages through 200 pages near its end
//
// The file is made in a fresh temporary directory and removed afterwards. Exits non-zero when the
// window does not show what it should.

#include "framework/WinApp.h"
#include "viewer/DumpDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr LONGLONG kHugeLength = 5LL << 30;
constexpr int kPages = 200;

class DriverDlg : public CDumpDlg {
public:
  using CDumpDlg::OnNextPage;

  // Lets the window draw what the last handler changed, the bar's last position included.
  void Settle() {
    auto* pBar = qobject_cast<QProgressBar*>(m_progress.GetSafeHwnd());
    QElapsedTimer waited;
    waited.start();
    do {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (pBar != nullptr && pBar->value() != m_progress.GetPos() && waited.elapsed() < 2000);
  }
};

bool MakeFile(const std::string& path, LONGLONG nLength) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    return false;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(std::min<LONGLONG>(nLength, DUMP_PAGE_SIZE)));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(i);
  }
  bool ok = ::ftruncate(fd, nLength) == 0;
  ok = ok && ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && ok;
}

int Drive(const std::string& path, bool bHuge) {
  DriverDlg dlg;
  if (!dlg.Create(IDD_DUMP_DIALOG)) {
    std::fprintf(stderr, "memory_driver: cannot create the main window\n");
    return 1;
  }
  dlg.KillTimer(DUMP_TIMER_ID);
  dlg.Settle();

  // The choice, then the tick that takes it up.
  dlg.m_strPath = path.c_str();
  dlg.m_bLoadDone = 0;
  dlg.SendMessage(WM_TIMER, DUMP_TIMER_ID, 0);
  dlg.Settle();
  bool ok = dlg.m_listDump.GetCount() == DUMP_PAGE_SIZE;

  if (bHuge) {
    const LONGLONG nLastFull = (kHugeLength / DUMP_PAGE_SIZE - 1) * DUMP_PAGE_SIZE;
    dlg.m_nPageStart = nLastFull - LONGLONG{kPages} * DUMP_PAGE_SIZE;
    dlg.LoadPage();
    dlg.Settle();
    for (int i = 0; i < kPages; ++i) {
      dlg.OnNextPage();
      dlg.Settle();
    }
    ok = ok && dlg.m_nPageStart == nLastFull && dlg.m_listDump.GetCount() == DUMP_PAGE_SIZE;
  }
  dlg.m_file.Close();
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

  std::string dir = (std::filesystem::temp_directory_path() / "vemo-memory-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("memory_driver: mkdtemp");
    return 2;
  }
  const std::string path = dir + "/file";
  int result = 2;
  if (MakeFile(path, bHuge ? kHugeLength : DUMP_PAGE_SIZE)) {
    int nArgs = 1;
    AfxWinInit(nArgs, argv);
    result = Drive(path, bHuge);
    AfxWinTerm();
  } else {
    std::fprintf(stderr, "memory_driver: cannot make the file\n");
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return result;
}
