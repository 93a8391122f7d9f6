/*
 * Forks a child that runs the file system's program, and learns over a pipe whether the mount came
 * up. The constructor returns early on failure instead of throwing, so a caller has to ask
 * Mounted() before using Path(). The child writes its log in the scratch folder beside the mount
 * point, and StatCounts() reads it back from there. The destructor goes through Abort(), so the
 * child is killed and reaped before the folder is removed.
 */
#include "support/SlowFileSystem.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#ifndef VEMO_SLOW_FS
#error "VEMO_SLOW_FS names the file system's program"
#endif

bool SlowFileSystem::Available(std::string* pWhy) {
  const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *pWhy = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
    return false;
  }
  ::close(fd);
  if (::access("/usr/bin/fusermount3", X_OK) != 0 && ::access("/bin/fusermount3", X_OK) != 0) {
    *pWhy = "fusermount3 is not installed (Debian's fuse3)";
    return false;
  }
  return true;
}

SlowFileSystem::SlowFileSystem(int nFiles, int nStatDelayMs, const std::string& strSlowName, int nSlowDelayMs,
                               int nReadDelayMs) {
  std::string templ = (std::filesystem::temp_directory_path() / "vemo-slow-fs-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) {
    return;
  }
  m_scratch = templ;
  m_mount = m_scratch / "mnt";
  m_log = m_scratch / "log";
  std::filesystem::create_directory(m_mount);
  std::ofstream(m_log).close();

  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    return;
  }
  std::vector<std::string> args = {VEMO_SLOW_FS, m_mount.string(), m_log.string(), std::to_string(nFiles),
                                   std::to_string(nStatDelayMs)};
  // The arguments are positional: a read delay alone still needs the slow name before it, even an
  // empty one.
  if (!strSlowName.empty() || nReadDelayMs != 0) {
    args.push_back(strSlowName);
    args.push_back(std::to_string(nSlowDelayMs));
    args.push_back(std::to_string(nReadDelayMs));
  }
  // These pointers lead into the strings of args, which must not change from here until the exec.
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  // Taken before the fork: if the parent dies before prctl takes effect, no signal comes, but
  // getppid() then differs.
  const pid_t parent = ::getpid();
  m_pid = ::fork();
  if (m_pid == 0) {
    // Ends, and so unmounts, when the test process goes, however it goes.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) {
      ::_exit(1);
    }
    ::dup2(ready[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ready[1]);
  // Waits at most 10 seconds. A child that exits early closes the last write end, so read returns
  // 0 at once and m_bMounted stays false.
  pollfd pfd{ready[0], POLLIN, 0};
  char buf[16] = {};
  if (m_pid > 0 && ::poll(&pfd, 1, 10000) == 1 && ::read(ready[0], buf, sizeof buf - 1) > 0) {
    m_bMounted = std::strncmp(buf, "ready", 5) == 0;
  }
  ::close(ready[0]);
}

SlowFileSystem::~SlowFileSystem() {
  Abort();
  // Nothing of it stays mounted, also when a program still waits on it.
  if (!m_mount.empty()) {
    ::umount2(m_mount.c_str(), MNT_DETACH);
  }
  // With the error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_scratch, ec);
}

void SlowFileSystem::Abort() {
  if (m_pid <= 0) {
    return;
  }
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
  // Makes a second call, such as the destructor's after a test's own, return before it signals a
  // reaped pid.
  m_pid = -1;
  // Its helper unmounts it; a lazy unmount here makes sure, while a stat in flight still fails.
  ::umount2(m_mount.c_str(), MNT_DETACH);
}

std::map<std::string, int> SlowFileSystem::StatCounts() const {
  std::map<std::string, int> counts;
  std::ifstream log(m_log);
  for (std::string line; std::getline(log, line);) {
    // The prefix is 8 characters long, so "getattr f00001" counts for "f00001"; other lines are
    // skipped.
    if (line.rfind("getattr ", 0) == 0) {
      ++counts[line.substr(8)];
    }
  }
  return counts;
}
