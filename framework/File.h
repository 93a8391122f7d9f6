#pragma once

#include "framework/Exception.h"
#include "framework/String.h"

// A file opened for reading. Offsets and lengths are 64-bit, so files of any size are reachable.
// The layer offers no way to write: the program only reads.
class CFile {
public:
  // How a file is opened: for reading, others free to read and write it, made empty where nothing
  // is, never truncated, its bytes as they are.
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    shareDenyNone = 0x0040,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0 };  // offsets count from the beginning
  static constexpr int hFileNull = -1;

  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  virtual ~CFile();

  // Every call that asks the system waits on a thread of its own while the windows go on answering
  // (framework/Wait.h): a file on a network mount gone stale may never answer. Should the window a
  // call was made for end first, the call raises CUserException and is left to the system.
  //
  // FALSE on failure, with the cause in *pError when given; raises nothing else. modeCreate makes an empty
  // file only where nothing exists, at the path itself: a symbolic link to nothing is refused (with
  // modeNoTruncate nothing is ever truncated). Files and block devices open; a directory, a FIFO, a
  // socket or a character device is refused before it is opened, not waited on.
  virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  // The rest raise CFileException with the path and the system's reason.
  // In procfs and sysfs, whose files give sizes that say nothing and make up their bytes anew at
  // each read, the first length taken reads the file to its end, up to 64 MiB (a longer one is
  // taken as its first 64 MiB), and keeps those bytes: the length and every read after it are of
  // that one snapshot, which Close gives back.
  [[nodiscard]] ULONGLONG GetLength() const;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
  // Reads up to nCount bytes at the current position; fewer only at the end of the file.
  UINT Read(void* lpBuf, UINT nCount);
  // Does nothing when no file is open.
  void Close();

  [[nodiscard]] BOOL IsOpen() const { return m_hFile != hFileNull ? TRUE : FALSE; }

  int m_hFile = hFileNull;

private:
  [[noreturn]] void ThrowErrno(CFileException::Operation op, int nErrno) const;
  // Reads a pseudo-file to its end (or the bound) into m_snapshot, once.
  void TakeSnapshot(CFileException::Operation op) const;

  CString m_strFileName;
  ULONGLONG m_nPosition = 0;
  bool m_bPseudoFile = false;  // in procfs or sysfs
  // A pseudo-file's bytes as taken once, at the first length or read: room for the bound is set
  // aside in the address space, and only what the file fills takes memory.
  mutable unsigned char* m_pSnapshot = nullptr;
  mutable ULONGLONG m_nSnapshot = 0;
};
