#include "framework/File.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The flags the viewer opens with: read, share, create, never truncate, binary.
constexpr UINT kViewerFlags =
    CFile::modeRead | CFile::shareDenyNone | CFile::modeCreate | CFile::modeNoTruncate | CFile::typeBinary;
static_assert(kViewerFlags == 0xB040);

class CFileTest : public testing::Test {
protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "vemo-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    m_dir = templ;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  std::string PathOf(const char* name) const { return (m_dir / name).string(); }
  std::string Write(const char* name, const std::string& bytes) const {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path m_dir;
};

std::string Digits(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

TEST_F(CFileTest, ReadsAndSeeks) {
  const std::string path = Write("digits", Digits(100));
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kViewerFlags));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.GetLength(), 100u);

  char buf[8] = {};
  EXPECT_EQ(file.Read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(file.Read(buf, 2), 2u);  // the position moved on
  EXPECT_EQ(std::string(buf, 2), "45");

  EXPECT_EQ(file.Seek(37, CFile::begin), 37u);
  EXPECT_EQ(file.Read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(file.Seek(30, CFile::begin), 30u);
  EXPECT_EQ(file.Read(buf, 1), 1u);
  EXPECT_EQ(buf[0], '0');
  EXPECT_EQ(file.Seek(98, CFile::begin), 98u);
  EXPECT_EQ(file.Read(buf, 0), 0u);  // nothing read, nothing moved
  EXPECT_EQ(file.Read(buf, 8), 2u);  // short only at the end
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(file.Read(buf, 8), 0u);

  EXPECT_EQ(file.Seek(500, CFile::begin), 500u);  // past the end is a position, and reads nothing
  EXPECT_EQ(file.Read(buf, 8), 0u);
}

TEST_F(CFileTest, ReadsALargeCountInOneCall) {
  const std::string content = Digits(5000) + "tail";
  const std::string path = Write("page", content);
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kViewerFlags));
  std::vector<char> buf(6000);
  file.Seek(0, CFile::begin);
  ASSERT_EQ(file.Read(buf.data(), 6000), 5004u);
  EXPECT_EQ(std::string(buf.data(), 5004), content);
}

TEST_F(CFileTest, CreatesAnEmptyFileOnlyWhereNoneExists) {
  const std::string missing = PathOf("missing");
  {
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(missing.c_str(), CFile::modeRead, &error));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(error.m_lOsError, ENOENT);
    EXPECT_EQ(error.m_strReason, CString("そのようなファイルやディレクトリはありません"));
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
  {
    CFile file;
    ASSERT_TRUE(file.Open(missing.c_str(), kViewerFlags));
    EXPECT_EQ(file.GetLength(), 0u);
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 0u);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(missing));
  EXPECT_EQ(std::filesystem::file_size(missing), 0u);
}

TEST_F(CFileTest, NeverChangesAnExistingFile) {
  const std::string path = Write("keep", "keep me");
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  {
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kViewerFlags));
    char buf[16];
    EXPECT_EQ(file.Read(buf, sizeof buf), 7u);
    ASSERT_TRUE(file.Open(path.c_str(), kViewerFlags));  // reopening closes the first one
  }
  struct stat st = {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 7);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
}

// Each of these must be refused at once, not waited on.
TEST_F(CFileTest, RefusesWhatIsNotAFile) {
  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  const std::string sock = PathOf("sock");
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {m_dir.string(), "ディレクトリです"},
      {fifo, "ファイルではなく FIFO です"},
      {sock, "ファイルではなくソケットです"},
      // Opening a device can act by itself (a new pseudo-terminal here), and an endless one shows as
      // an empty file.
      {"/dev/ptmx", "ファイルではなくデバイスです"},
      {"/dev/zero", "ファイルではなくデバイスです"},
      {"/dev/null", "ファイルではなくデバイスです"},
  };
  for (const Case& c : cases) {
    for (UINT flags : {UINT{CFile::modeRead}, kViewerFlags}) {
      SCOPED_TRACE(c.path + " flags " + std::to_string(flags));
      CFile file;
      CFileException error;
      EXPECT_FALSE(file.Open(c.path.c_str(), flags, &error));
      EXPECT_FALSE(file.IsOpen());
      EXPECT_EQ(file.m_hFile, CFile::hFileNull);
      EXPECT_EQ(error.m_strReason, CString(c.reason));
      EXPECT_EQ(error.m_strFileName, CString(c.path.c_str()));
    }
  }
  ::close(s);
}

// A device is refused by its kind before it is opened: its own node of /dev/zero, which root may
// make, is watched for opens.
TEST_F(CFileTest, LooksAtADevicesKindBeforeOpeningIt) {
  const std::string node = PathOf("zero");
  if (::mknod(node.c_str(), S_IFCHR | 0644, ::makedev(1, 5)) != 0) {
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  }
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, node.c_str(), IN_OPEN), 0);

  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(node.c_str(), kViewerFlags, &error));
  EXPECT_EQ(error.m_strReason, CString("ファイルではなくデバイスです"));
  char events[256];
  EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the device was opened";
  ::close(watch);
}

// Only the path itself is ever created: a link whose target is missing, in this folder or any other,
// is refused and its target not made; a link to a file opens that file.
TEST_F(CFileTest, CreatesNothingThroughALink) {
  const std::filesystem::path elsewhere = m_dir / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  const std::string target = (elsewhere / "target").string();
  const std::string dangling = PathOf("dangling");
  ASSERT_EQ(::symlink(target.c_str(), dangling.c_str()), 0);

  for (UINT flags : {UINT{CFile::modeRead}, kViewerFlags}) {
    SCOPED_TRACE("flags " + std::to_string(flags));
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(dangling.c_str(), flags, &error));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(error.m_strFileName, CString(dangling.c_str()));
    EXPECT_EQ(
        error.m_strReason,
        CString(flags == kViewerFlags ? ("存在しない \"" + target + "\" へのシンボリック リンクです").c_str()
                                      : "そのようなファイルやディレクトリはありません"));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  }

  const std::string real = Write("real", "linked bytes");
  const std::string link = PathOf("link");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  CFile file;
  ASSERT_TRUE(file.Open(link.c_str(), kViewerFlags));
  char buf[32];
  ASSERT_EQ(file.Read(buf, sizeof buf), 12u);
  EXPECT_EQ(std::string(buf, 12), "linked bytes");
}

// A loop device over a file of the test's own, as root may make one; it goes when its last user
// closes it, also when the test dies.
class LoopDevice {
public:
  explicit LoopDevice(const std::string& backing) {
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int n = control >= 0 ? ::ioctl(control, LOOP_CTL_GET_FREE) : -1;
    if (control >= 0) ::close(control);
    if (n < 0) return;
    const std::string path = "/dev/loop" + std::to_string(n);
    const int file = ::open(backing.c_str(), O_RDONLY | O_CLOEXEC);
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    loop_config config{};
    config.fd = static_cast<__u32>(file);
    config.info.lo_flags = LO_FLAGS_READ_ONLY | LO_FLAGS_AUTOCLEAR;
    if (file >= 0 && m_fd >= 0 && ::ioctl(m_fd, LOOP_CONFIGURE, &config) == 0) m_path = path;
    if (file >= 0) ::close(file);
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;
  ~LoopDevice() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // Empty when no loop device could be made.
  [[nodiscard]] const std::string& Path() const { return m_path; }

private:
  int m_fd = -1;
  std::string m_path;
};

// A disk has its bytes and a length that a seek to its end finds, unlike other devices.
TEST_F(CFileTest, ReadsABlockDevice) {
  std::string bytes;
  for (int i = 0; i < 3 * 4096; ++i) bytes += static_cast<char>(i % 251);
  const LoopDevice disk(Write("disk", bytes));
  if (disk.Path().empty()) GTEST_SKIP() << "no loop device here";

  CFile file;
  CFileException error;
  ASSERT_TRUE(file.Open(disk.Path().c_str(), kViewerFlags, &error)) << error.GetErrorMessage().GetString();
  EXPECT_EQ(file.GetLength(), 12288u);
  file.Seek(5000, CFile::begin);
  char buf[8];
  ASSERT_EQ(file.Read(buf, sizeof buf), sizeof buf);
  EXPECT_EQ(std::string(buf, 8), bytes.substr(5000, 8));
}

// Root reads anything, so the refusal is checked in a child that has given up root.
TEST_F(CFileTest, RefusesAnUnreadableFile) {
  const std::string path = Write("secret", "secret");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    CFile file;
    CFileException error;
    const BOOL opened = file.Open(path.c_str(), kViewerFlags, &error);
    const bool ok =
        !opened && !file.IsOpen() && error.m_lOsError == EACCES &&
        error.m_strReason == CString("アクセスが拒否されました") &&
        error.GetErrorMessage() ==
            CString(("ファイル \"" + path + "\" を開けません。\n理由: アクセスが拒否されました").c_str());
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot give up root to check permissions";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(CFileTest, ReachesBeyondFourGibibytes) {
  const std::string path = PathOf("sparse");
  constexpr off_t kLength = (off_t{5} << 30) + 123;
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kLength), 0);
    ASSERT_EQ(::pwrite(fd, "tail!", 5, kLength - 5), 5);
    ::close(fd);
  }
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kViewerFlags));
  EXPECT_EQ(file.GetLength(), static_cast<ULONGLONG>(kLength));
  EXPECT_EQ(file.Seek(kLength - 7, CFile::begin), static_cast<ULONGLONG>(kLength - 7));
  char buf[16] = {1, 1};
  ASSERT_EQ(file.Read(buf, sizeof buf), 7u);
  EXPECT_EQ(std::string(buf, 7), std::string("\0\0tail!", 7));
}

TEST_F(CFileTest, FailuresAfterOpenRaiseWithPathAndReason) {
  const std::string path = Write("small", "abc");
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kViewerFlags));
  file.Seek(1, CFile::begin);
  try {
    file.Seek(-1, CFile::begin);
    FAIL() << "a negative position must raise";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_lOsError, EINVAL);
    EXPECT_EQ(e.m_operation, CFileException::Operation::seek);
    EXPECT_EQ(e.m_strFileName, CString(path.c_str()));
    EXPECT_EQ(e.GetErrorMessage(), CString(("ファイル \"" + path +
                                            "\" の位置を移動できません。\n理由: " + e.m_strReason.GetString())
                                               .c_str()));
  }
  char c = 0;
  EXPECT_EQ(file.Read(&c, 1), 1u);  // the failed seek left the position alone
  EXPECT_EQ(c, 'b');

  file.Close();
  file.Close();  // closing a closed file does nothing
  EXPECT_FALSE(file.IsOpen());

  const auto expectBadFile = [&](auto op, CFileException::Operation operation, const char* lead) {
    try {
      op();
      ADD_FAILURE() << "an operation on a closed file must raise";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_operation, operation);
      EXPECT_EQ(e.m_lOsError, EBADF);
      EXPECT_EQ(e.GetErrorMessage(),
                CString(("ファイル \"" + path + "\" " + lead + "\n理由: ファイル記述子が不正です").c_str()));
    }
  };
  expectBadFile([&] { (void)file.GetLength(); }, CFileException::Operation::length,
                "の長さを取得できません。");
  expectBadFile([&] { file.Seek(0, CFile::begin); }, CFileException::Operation::seek,
                "の位置を移動できません。");
  expectBadFile([&] { file.Read(&c, 1); }, CFileException::Operation::read, "を読み込めません。");
}

// Everything a read to its end gives, read by the test itself.
std::string ReadToTheEnd(const char* path) {
  std::string bytes;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buf[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

// procfs says 0 and sysfs one memory page for the size of a file, and a read there gives fewer bytes
// than asked: the length is what a read to the end gives, and a read gives every byte asked for.
TEST(CFilePseudoFileTest, LengthIsWhatAReadToTheEndGives) {
  // Neither changes while the test runs; one read of the first gives a few kilobytes of it.
  for (const char* path : {"/proc/crypto", "/sys/devices/system/cpu/online"}) {
    SCOPED_TRACE(path);
    // A build root may have no sysfs mounted (the last path, so procfs has been tried).
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
    const std::string expected = ReadToTheEnd(path);
    if (expected.empty()) {
      ADD_FAILURE() << "nothing to read here";
      continue;
    }
    CFile file;
    ASSERT_TRUE(file.Open(path, kViewerFlags));
    EXPECT_EQ(file.GetLength(), expected.size());
    std::string bytes(expected.size() + 10, '\0');
    ASSERT_EQ(file.Read(bytes.data(), static_cast<UINT>(bytes.size())), expected.size());
    bytes.resize(expected.size());
    EXPECT_EQ(bytes, expected);
  }
}

TEST(CFilePseudoFileTest, LengthStopsAtSixtyFourMebibytes) {
  // Eight bytes for each page of the address space: far more than the bound.
  CFile file;
  ASSERT_TRUE(file.Open("/proc/self/pagemap", kViewerFlags));
  EXPECT_EQ(file.GetLength(), 0x4000000u);
}

// The resident memory of this process, in bytes.
long long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long nPages = 0;
  long long nResident = 0;
  statm >> nPages >> nResident;
  return nResident * ::sysconf(_SC_PAGESIZE);
}

// A pseudo-file is made anew at each read: this process's own I/O counters change with every read it
// makes. Its bytes are taken once, with the length: every later read, near the end too, is of those,
// and closing the file gives their memory back.
TEST(CFilePseudoFileTest, BytesAreTakenOnceWithTheLengthAndGivenBackOnClose) {
  const char* path = "/proc/self/io";
  if (ReadToTheEnd(path).empty()) GTEST_SKIP() << "cannot read " << path;
  CFile file;
  ASSERT_TRUE(file.Open(path, kViewerFlags));
  const ULONGLONG nLength = file.GetLength();
  ASSERT_GT(nLength, 0u);
  std::string taken(nLength + 10, '\0');
  ASSERT_EQ(file.Read(taken.data(), static_cast<UINT>(taken.size())), nLength);
  taken.resize(nLength);
  EXPECT_NE(ReadToTheEnd(path), taken) << "the file itself has changed since";
  EXPECT_EQ(file.GetLength(), nLength);
  std::string tail(10, '\0');
  file.Seek(static_cast<LONGLONG>(nLength) - 10, CFile::begin);
  ASSERT_EQ(file.Read(tail.data(), 10), 10u);
  EXPECT_EQ(tail, taken.substr(nLength - 10));

  // 64 MiB of page-table entries, far more than the program holds otherwise.
  CFile big;
  ASSERT_TRUE(big.Open("/proc/self/pagemap", kViewerFlags));
  const long long nBefore = ResidentBytes();
  ASSERT_EQ(big.GetLength(), 0x4000000u);
  EXPECT_GT(ResidentBytes() - nBefore, 60LL << 20) << "the bytes are held";
  big.Close();
  EXPECT_LT(ResidentBytes() - nBefore, 4LL << 20) << "and given back";
}

TEST(CFilePseudoFileTest, AFailedReadWhileCountingRaisesWithTheLength) {
  // The first page of the address space is never mapped: reading it fails.
  CFile file;
  ASSERT_TRUE(file.Open("/proc/self/mem", kViewerFlags));
  try {
    (void)file.GetLength();
    FAIL() << "reading unmapped memory must fail";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_operation, CFileException::Operation::length);
    EXPECT_EQ(e.m_strReason, CString("入出力エラーです"));
    EXPECT_EQ(e.m_strFileName, CString("/proc/self/mem"));
  }
}

// The message is Japanese, and so is its reason, under the C locale as under a Japanese one, where
// the C library would give its own words in either's language.
TEST(CFileExceptionTest, ReasonIsInTheMessagesLanguageWhateverTheLocale) {
  for (const char* pszLocale : {"C", "ja_JP.UTF-8"}) {
    if (std::setlocale(LC_ALL, pszLocale) == nullptr) continue;
    SCOPED_TRACE(pszLocale);
    const CFileException e(CFileException::Operation::open, EACCES, "/x/y");
    EXPECT_EQ(e.m_lOsError, EACCES);
    EXPECT_EQ(e.GetErrorMessage(),
              CString("ファイル \"/x/y\" を開けません。\n理由: アクセスが拒否されました"));
    EXPECT_EQ(CFileException(CFileException::Operation::read, ENOTCONN, "/m/f").m_strReason,
              CString("接続されていません"));
    // A reason without Japanese words of its own keeps the system's, with its number.
    EXPECT_EQ(CFileException(CFileException::Operation::read, EPROTO, "/m/f").m_strReason,
              CString("システムのエラーです (71: Protocol error)"));

    CFile file;
    CFileException refusal;
    EXPECT_FALSE(file.Open("/dev/null", CFile::modeRead, &refusal));
    EXPECT_EQ(refusal.m_lOsError, 0);
    EXPECT_EQ(refusal.GetErrorMessage(),
              CString("ファイル \"/dev/null\" を開けません。\n理由: ファイルではなくデバイスです"));
  }
  std::setlocale(LC_ALL, "C");

  EXPECT_EQ(CMemoryException().GetErrorMessage(), CString("メモリが不足しています。"));

  // A name's line break and direction control are shown, never obeyed: the message keeps its lines.
  const CFileException odd(CFileException::Operation::read, EIO, "/x/a\nb\xE2\x80\xAEgnp.exe");
  EXPECT_EQ(odd.GetErrorMessage(),
            CString("ファイル \"/x/a\\nb\\u202egnp.exe\" を読み込めません。\n理由: 入出力エラーです"));
  // A name in another encoding is named byte for byte, as the path label shows it.
  const CFileException latin1(CFileException::Operation::read, EIO, "/x/caf\xE9.bin");
  EXPECT_EQ(latin1.GetErrorMessage(),
            CString("ファイル \"/x/caf\\xe9.bin\" を読み込めません。\n理由: 入出力エラーです"));
}

}  // namespace
