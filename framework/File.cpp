#include "framework/File.h"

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
#include <optional>
#include <string>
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
  const char* pszReason = "is not a file";
  if (S_ISFIFO(st.st_mode)) pszReason = "is a FIFO, not a file";
  if (S_ISSOCK(st.st_mode)) pszReason = "is a socket, not a file";
  if (S_ISCHR(st.st_mode)) pszReason = "is a device, not a file";
  return CFileException(Op::open, pszReason, strFileName);
}

// procfs and sysfs make up a file's bytes as it is read; its size says nothing of them.
bool IsPseudoFileSystem(int fd) {
  struct statfs fs = {};
  return ::fstatfs(fd, &fs) == 0 && (fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC);
}
}  // namespace

CFile::~CFile() {
  Close();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  Close();
  m_strFileName = lpszFileName;
  m_nPosition = 0;
  auto fail = [&](const CFileException& e) {
    FillError(pError, e);
    return FALSE;
  };

  // The kind is looked at before the open, since opening a device can act by itself: a new
  // pseudo-terminal, a controlling terminal. Should something else take the path's place meanwhile,
  // it is refused on the open descriptor: a FIFO is not waited on, a terminal is not taken as ours.
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = -1;
  struct stat st = {};
  if (::stat(m_strFileName, &st) == 0) {
    if (auto refusal = Refusal(st, m_strFileName)) return fail(*refusal);
    fd = ::open(m_strFileName, kFlags);
  } else if (errno == ENOENT && (nOpenFlags & modeCreate) != 0) {
    // An empty file is made at the path itself and nowhere else: a link whose target is missing is
    // refused, not followed to create its target, and O_EXCL never follows one that appears meanwhile.
    if (::lstat(m_strFileName, &st) == 0 && S_ISLNK(st.st_mode)) {
      std::string target(PATH_MAX, '\0');
      const ssize_t n = ::readlink(m_strFileName, target.data(), target.size());
      target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      const std::string reason = "is a symbolic link to \"" + target + "\", which does not exist";
      return fail(CFileException(Op::open, reason.c_str(), m_strFileName));
    }
    fd = ::open(m_strFileName, kFlags | O_CREAT | O_EXCL, 0666);
  } else {
    return fail(CFileException(Op::open, errno, m_strFileName));
  }
  if (fd < 0) return fail(CFileException(Op::open, errno, m_strFileName));

  auto refuse = [&](const CFileException& e) {
    ::close(fd);
    return fail(e);
  };
  if (::fstat(fd, &st) != 0) return refuse(CFileException(Op::open, errno, m_strFileName));
  if (auto refusal = Refusal(st, m_strFileName)) return refuse(*refusal);

  // A pseudo-file may be a stream that never ends, such as the kernel's log: a read there that has
  // nothing to give fails at once instead of waiting. Elsewhere reads wait as on any file.
  m_bPseudoFile = IsPseudoFileSystem(fd);
  if (!m_bPseudoFile) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
      return refuse(CFileException(Op::open, errno, m_strFileName));
  }

  m_hFile = fd;
  return TRUE;
}

ULONGLONG CFile::GetLength() const {
  if (!IsOpen()) ThrowErrno(Op::length, EBADF);
  if (m_bPseudoFile) {
    TakeSnapshot(Op::length);
    return m_nSnapshot;
  }
  struct stat st = {};
  if (::fstat(m_hFile, &st) != 0) ThrowErrno(Op::length, errno);
  if (S_ISREG(st.st_mode)) return static_cast<ULONGLONG>(st.st_size);
  // A device knows its size only by seeking; reads use the kept position, so the descriptor's own
  // offset is free to move, but it is put back all the same.
  const off_t here = ::lseek(m_hFile, 0, SEEK_CUR);
  const off_t nEnd = ::lseek(m_hFile, 0, SEEK_END);
  if (nEnd < 0) ThrowErrno(Op::length, errno);
  if (here >= 0) ::lseek(m_hFile, here, SEEK_SET);
  return static_cast<ULONGLONG>(nEnd);
}

void CFile::TakeSnapshot(CFileException::Operation op) const {
  if (m_pSnapshot != nullptr) return;
  void* pRoom = ::mmap(nullptr, kPseudoFileLengthMax, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pRoom == MAP_FAILED) ThrowErrno(op, errno);
  auto* pb = static_cast<unsigned char*>(pRoom);
  ULONGLONG nLength = 0;
  while (nLength < kPseudoFileLengthMax) {
    const std::size_t nWant = std::min<ULONGLONG>(64 * 1024, kPseudoFileLengthMax - nLength);
    const ssize_t n = ::pread(m_hFile, pb + nLength, nWant, static_cast<off_t>(nLength));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::munmap(pRoom, kPseudoFileLengthMax);
      ThrowErrno(op, err);
    }
    if (n == 0) break;
    nLength += static_cast<ULONGLONG>(n);
  }
  m_pSnapshot = pb;
  m_nSnapshot = nLength;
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
  UINT nDone = 0;
  while (nDone < nCount) {
    const ssize_t n = ::pread(m_hFile, pb + nDone, nCount - nDone, static_cast<off_t>(m_nPosition + nDone));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      m_nPosition += nDone;
      ThrowErrno(Op::read, err);
    }
    if (n == 0) break;
    nDone += static_cast<UINT>(n);
  }
  m_nPosition += nDone;
  return nDone;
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
