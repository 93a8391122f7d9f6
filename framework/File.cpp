#include "framework/File.h"

#include "framework/Wait.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {
using Op = CFileException::Operation;

// The most a pseudo-file is counted to when its length is taken, so that this stays quick.
constexpr ULONGLONG kPseudoFileLengthMax = ULONGLONG{64} << 20;

void FillError(CFileException* pError, const CFileException& e) {
  if (pError != nullptr) *pError = e;
}

// Why something of this kind is not opened: only files and block devices (disks) have bytes a page
// can show. A directory is refused with the system's own reason.
std::optional<CFileException> Refusal(const struct stat& st, const CString& strFileName) {
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return CFileException(Op::open, EISDIR, strFileName);
  const char* pszReason = "ファイルではありません";
  if (S_ISFIFO(st.st_mode)) pszReason = "ファイルではなく FIFO です";
  if (S_ISSOCK(st.st_mode)) pszReason = "ファイルではなくソケットです";
  if (S_ISCHR(st.st_mode)) pszReason = "ファイルではなくデバイスです";
  return CFileException(Op::open, pszReason, strFileName);
}

// procfs and sysfs make up a file's bytes as it is read; its size says nothing of them.
bool IsPseudoFileSystem(int fd) {
  struct statfs fs = {};
  return ::fstatfs(fd, &fs) == 0 && (fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC);
}

// Runs call, which asks the system something that may never be answered (a file on a network mount
// gone stale), off the window's thread (framework/Wait.h), and returns its result. When the window
// it was made for ends first, the result is given up: drop releases it (a descriptor, a mapping) on
// whichever thread holds it last, and CUserException leaves the handler without a report.
template <class Result, class Call, class Drop>
Result Outside(Call call, Drop drop) {
  struct Flight {
    std::mutex mutex;
    std::optional<Result> result;
    bool bGivenUp = false;
  };
  auto pFlight = std::make_shared<Flight>();
  const bool bReturned = AfxWaitOutside([pFlight, call = std::move(call), drop]() mutable {
    Result result = call();
    const std::lock_guard lock(pFlight->mutex);
    if (pFlight->bGivenUp) {
      drop(result);
    } else {
      pFlight->result = std::move(result);
    }
  });
  const std::lock_guard lock(pFlight->mutex);
  if (!bReturned || !pFlight->result) {
    pFlight->bGivenUp = true;
    if (pFlight->result) drop(*pFlight->result);
    throw CUserException();
  }
  return std::move(*pFlight->result);
}

// A descriptor of the work's own for the open file: the file may be closed on the window's thread
// while a call is in flight, and the number must not come to name another file meanwhile.
int OwnDescriptor(int fd) {
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

// What an open found: the descriptor, or why there is none.
struct Opened {
  int fd = -1;
  bool bPseudoFile = false;
  int nErrno = 0;
  std::string strReason;  // a refusal's own words, when nErrno is 0
};

Opened Refused(const std::optional<CFileException>& refusal) {
  Opened opened;
  opened.nErrno = static_cast<int>(refusal->m_lOsError);
  opened.strReason = refusal->m_strReason.GetString();
  return opened;
}

Opened OpenPath(const std::string& strPath, bool bCreate) {
  const CString strFileName(strPath.c_str());
  Opened opened;
  auto failed = [&](int nErrno) {
    opened.nErrno = nErrno;
    return opened;
  };

  // The kind is looked at before the open, since opening a device can act by itself: a new
  // pseudo-terminal, a controlling terminal. Should something else take the path's place meanwhile,
  // it is refused on the open descriptor: a FIFO is not waited on, a terminal is not taken as ours.
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = -1;
  struct stat st = {};
  if (::stat(strPath.c_str(), &st) == 0) {
    if (auto refusal = Refusal(st, strFileName)) return Refused(refusal);
    fd = ::open(strPath.c_str(), kFlags);
  } else if (errno == ENOENT && bCreate) {
    // An empty file is made at the path itself and nowhere else: a link whose target is missing is
    // refused, not followed to create its target, and O_EXCL never follows one that appears meanwhile.
    if (::lstat(strPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      std::string target(PATH_MAX, '\0');
      const ssize_t n = ::readlink(strPath.c_str(), target.data(), target.size());
      target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      opened.strReason = "存在しない \"" + target + "\" へのシンボリック リンクです";
      return opened;
    }
    fd = ::open(strPath.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  } else {
    return failed(errno);
  }
  if (fd < 0) return failed(errno);

  auto refuse = [&](Opened refused) {
    ::close(fd);
    return refused;
  };
  if (::fstat(fd, &st) != 0) return refuse(failed(errno));
  if (auto refusal = Refusal(st, strFileName)) return refuse(Refused(refusal));

  // A pseudo-file may be a stream that never ends, such as the kernel's log: a read there that has
  // nothing to give fails at once instead of waiting. Elsewhere reads wait as on any file.
  opened.bPseudoFile = IsPseudoFileSystem(fd);
  if (!opened.bPseudoFile) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) return refuse(failed(errno));
  }
  opened.fd = fd;
  return opened;
}
}  // namespace

CFile::~CFile() {
  Close();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  Close();
  m_strFileName = lpszFileName;
  m_nPosition = 0;
  const bool bCreate = (nOpenFlags & modeCreate) != 0;
  const Opened opened =
      Outside<Opened>([strPath = std::string(lpszFileName), bCreate] { return OpenPath(strPath, bCreate); },
                      [](Opened& late) {
                        if (late.fd >= 0) ::close(late.fd);
                      });
  if (opened.fd < 0) {
    if (opened.nErrno != 0) {
      FillError(pError, CFileException(Op::open, opened.nErrno, m_strFileName));
    } else {
      FillError(pError, CFileException(Op::open, CString(opened.strReason.c_str()), m_strFileName));
    }
    return FALSE;
  }
  m_bPseudoFile = opened.bPseudoFile;
  m_hFile = opened.fd;
  return TRUE;
}

ULONGLONG CFile::GetLength() const {
  if (!IsOpen()) ThrowErrno(Op::length, EBADF);
  if (m_bPseudoFile) {
    TakeSnapshot(Op::length);
    return m_nSnapshot;
  }
  struct Length {
    ULONGLONG nLength = 0;
    int nErrno = 0;
  };
  const int fd = OwnDescriptor(m_hFile);
  if (fd < 0) ThrowErrno(Op::length, errno);
  const Length length = Outside<Length>(
      [fd] {
        Length result;
        struct stat st = {};
        if (::fstat(fd, &st) != 0) {
          result.nErrno = errno;
        } else if (S_ISREG(st.st_mode)) {
          result.nLength = static_cast<ULONGLONG>(st.st_size);
        } else {
          // A device knows its size only by seeking; reads use the kept position, so the offset the
          // descriptors share is free to move, but it is put back all the same.
          const off_t here = ::lseek(fd, 0, SEEK_CUR);
          const off_t nEnd = ::lseek(fd, 0, SEEK_END);
          if (nEnd < 0) {
            result.nErrno = errno;
          } else {
            result.nLength = static_cast<ULONGLONG>(nEnd);
          }
          if (here >= 0) ::lseek(fd, here, SEEK_SET);
        }
        ::close(fd);
        return result;
      },
      [](Length&) {});
  if (length.nErrno != 0) ThrowErrno(Op::length, length.nErrno);
  return length.nLength;
}

void CFile::TakeSnapshot(CFileException::Operation op) const {
  if (m_pSnapshot != nullptr) return;
  struct Snapshot {
    unsigned char* pb = nullptr;
    ULONGLONG nLength = 0;
    int nErrno = 0;
  };
  const int fd = OwnDescriptor(m_hFile);
  if (fd < 0) ThrowErrno(op, errno);
  const Snapshot snapshot = Outside<Snapshot>(
      [fd] {
        Snapshot result;
        void* pRoom = ::mmap(nullptr, kPseudoFileLengthMax, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (pRoom == MAP_FAILED) {
          result.nErrno = errno;
          ::close(fd);
          return result;
        }
        auto* pb = static_cast<unsigned char*>(pRoom);
        while (result.nLength < kPseudoFileLengthMax) {
          const std::size_t nWant = std::min<ULONGLONG>(64 * 1024, kPseudoFileLengthMax - result.nLength);
          const ssize_t n = ::pread(fd, pb + result.nLength, nWant, static_cast<off_t>(result.nLength));
          if (n < 0) {
            if (errno == EINTR) continue;
            result.nErrno = errno;
            ::munmap(pRoom, kPseudoFileLengthMax);
            ::close(fd);
            return Snapshot{nullptr, 0, result.nErrno};
          }
          if (n == 0) break;
          result.nLength += static_cast<ULONGLONG>(n);
        }
        result.pb = pb;
        ::close(fd);
        return result;
      },
      [](Snapshot& late) {
        if (late.pb != nullptr) ::munmap(late.pb, kPseudoFileLengthMax);
      });
  if (snapshot.nErrno != 0) ThrowErrno(op, snapshot.nErrno);
  m_pSnapshot = snapshot.pb;
  m_nSnapshot = snapshot.nLength;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  if (!IsOpen()) ThrowErrno(Op::seek, EBADF);
  if (nFrom != begin || lOff < 0 || lOff > static_cast<LONGLONG>(std::numeric_limits<off_t>::max()))
    ThrowErrno(Op::seek, EINVAL);
  m_nPosition = static_cast<ULONGLONG>(lOff);
  return m_nPosition;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (!IsOpen()) ThrowErrno(Op::read, EBADF);
  if (nCount == 0) return 0;
  ASSERT(lpBuf != nullptr);
  auto* pb = static_cast<unsigned char*>(lpBuf);
  if (m_bPseudoFile) {
    TakeSnapshot(Op::read);
    const UINT nGot = m_nPosition >= m_nSnapshot
                          ? 0
                          : static_cast<UINT>(std::min<ULONGLONG>(nCount, m_nSnapshot - m_nPosition));
    std::copy_n(m_pSnapshot + m_nPosition, nGot, pb);
    m_nPosition += nGot;
    return nGot;
  }
  struct Bytes {
    std::vector<unsigned char> bytes;
    int nErrno = 0;
  };
  const int fd = OwnDescriptor(m_hFile);
  if (fd < 0) ThrowErrno(Op::read, errno);
  const Bytes got = Outside<Bytes>(
      [fd, nAt = m_nPosition, nCount] {
        Bytes result;
        result.bytes.resize(nCount);
        UINT nDone = 0;
        while (nDone < nCount) {
          const ssize_t n =
              ::pread(fd, result.bytes.data() + nDone, nCount - nDone, static_cast<off_t>(nAt + nDone));
          if (n < 0) {
            if (errno == EINTR) continue;
            result.nErrno = errno;
            break;
          }
          if (n == 0) break;
          nDone += static_cast<UINT>(n);
        }
        result.bytes.resize(nDone);
        ::close(fd);
        return result;
      },
      [](Bytes&) {});
  std::copy(got.bytes.begin(), got.bytes.end(), pb);
  m_nPosition += got.bytes.size();
  if (got.nErrno != 0) ThrowErrno(Op::read, got.nErrno);
  return static_cast<UINT>(got.bytes.size());
}

void CFile::Close() {
  if (!IsOpen()) return;
  // Read-only: nothing is lost if close reports an error, so it is not raised.
  ::close(m_hFile);
  m_hFile = hFileNull;
  m_nPosition = 0;
  m_bPseudoFile = false;
  // The snapshot's memory goes back now, not when the next one is taken.
  if (m_pSnapshot != nullptr) ::munmap(m_pSnapshot, kPseudoFileLengthMax);
  m_pSnapshot = nullptr;
  m_nSnapshot = 0;
}

void CFile::ThrowErrno(CFileException::Operation op, int nErrno) const {
  throw CFileException(op, nErrno, m_strFileName);
}
