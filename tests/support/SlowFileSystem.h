#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

// The test's own FUSE file system (slow_fs.c), mounted in a scratch folder for the object's life:
// FILES regular files "f00000", ... whose attributes each take nStatDelayMs, and optionally one entry
// strSlowName, listed first, whose attributes take nSlowDelayMs, or never come (kNever); each read of
// a file's bytes ("abcd") takes nReadDelayMs, or never comes (kNever). It is
// unmounted, lazily if need be, when the object goes, and by itself when the test process is killed.
class SlowFileSystem {
public:
  static constexpr int kNever = -1;

  // Whether FUSE can be mounted here; why not in *pWhy.
  [[nodiscard]] static bool Available(std::string* pWhy);

  SlowFileSystem(int nFiles, int nStatDelayMs, const std::string& strSlowName = {}, int nSlowDelayMs = 0,
                 int nReadDelayMs = 0);
  SlowFileSystem(const SlowFileSystem&) = delete;
  SlowFileSystem& operator=(const SlowFileSystem&) = delete;
  ~SlowFileSystem();

  [[nodiscard]] bool Mounted() const { return m_bMounted; }
  [[nodiscard]] const std::filesystem::path& Path() const { return m_mount; }
  // How often each name's attributes were asked for so far.
  [[nodiscard]] std::map<std::string, int> StatCounts() const;
  // Ends the file system at once: every request in flight fails, as when a server goes away.
  void Abort();

private:
  std::filesystem::path m_scratch;
  std::filesystem::path m_mount;
  std::filesystem::path m_log;
  pid_t m_pid = -1;
  bool m_bMounted = false;
};
