#include "framework/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace {
using Op = CFileException::Operation;

void FillError(CFileException* pError, const CFileException& e) {
  if (pError != nullptr) *pError = e;
}
}  // namespace

CFile::~CFile() {
  Close();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  Close();
  m_strFileName = lpszFileName;
  m_nPosition = 0;

  // This layer only ever reads; asking it to write is a mistake in the caller.
  if ((nOpenFlags & (modeWrite | modeReadWrite)) != 0) {
    ASSERT(!"CFile opens files for reading only");
    FillError(pError, CFileException(Op::open, EACCES, m_strFileName));
    return FALSE;
  }

  // Non-blocking, so that a FIFO without a writer is refused rather than waited on. Never O_TRUNC
  // or O_EXCL: an existing file is opened untouched, and an empty one made only where none is.
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if ((nOpenFlags & modeCreate) != 0) flags |= O_CREAT;
  const int fd = ::open(m_strFileName, flags, 0666);
  if (fd < 0) {
    FillError(pError, CFileException(Op::open, errno, m_strFileName));
    return FALSE;
  }

  auto refuse = [&](const CFileException& e) {
    ::close(fd);
    FillError(pError, e);
    return FALSE;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return refuse(CFileException(Op::open, errno, m_strFileName));
  if (S_ISDIR(st.st_mode)) return refuse(CFileException(Op::open, EISDIR, m_strFileName));
  if (S_ISFIFO(st.st_mode))
    return refuse(
        CFileException(Op::open, CFileException::invalidFile, "is a FIFO, not a file", m_strFileName));
  if (S_ISSOCK(st.st_mode))
    return refuse(
        CFileException(Op::open, CFileException::invalidFile, "is a socket, not a file", m_strFileName));

  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
    return refuse(CFileException(Op::open, errno, m_strFileName));

  m_hFile = fd;
  return TRUE;
}

ULONGLONG CFile::GetLength() const {
  if (!IsOpen()) ThrowErrno(Op::length, EBADF);
  struct stat st {};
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

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  if (!IsOpen()) ThrowErrno(Op::seek, EBADF);
  LONGLONG base = 0;
  switch (nFrom) {
    case begin:
      break;
    case current:
      base = static_cast<LONGLONG>(m_nPosition);
      break;
    case end: {
      const ULONGLONG nLength = [&] {
        try {
          return GetLength();
        } catch (const CFileException& e) {
          ThrowErrno(Op::seek, static_cast<int>(e.m_lOsError));
        }
      }();
      base = static_cast<LONGLONG>(nLength);
      break;
    }
    default:
      ThrowErrno(Op::seek, EINVAL);
  }
  LONGLONG target = 0;
  if (__builtin_add_overflow(base, lOff, &target) || target < 0 ||
      target > static_cast<LONGLONG>(std::numeric_limits<off_t>::max()))
    ThrowErrno(Op::seek, EINVAL);
  m_nPosition = static_cast<ULONGLONG>(target);
  return m_nPosition;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (!IsOpen()) ThrowErrno(Op::read, EBADF);
  if (nCount == 0) return 0;
  ASSERT(lpBuf != nullptr);
  auto* pb = static_cast<unsigned char*>(lpBuf);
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
}

void CFile::ThrowErrno(CFileException::Operation op, int nErrno) const {
  throw CFileException(op, nErrno, m_strFileName);
}
