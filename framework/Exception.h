#pragma once

#include "framework/String.h"

// Errors the framework raises. They travel as exceptions out of the handler that met them and are
// shown in a message box where the layer dispatches window messages.
class CException {
public:
  virtual ~CException() = default;

  // The sentence shown to the user.
  [[nodiscard]] virtual CString GetErrorMessage() const = 0;
  // Shows GetErrorMessage() in a message box owned by the active window. Defined by the port
  // (qt/ReportError.cpp), as the box is; the rest of the exceptions are its core.
  void ReportError() const;
};

// An operation given up because what it was for has ended, such as a read still in flight when its
// window closed: there is nothing to tell, so the layer reports nothing.
class CUserException final : public CException {
public:
  [[nodiscard]] CString GetErrorMessage() const override { return {}; }
};

class CMemoryException final : public CException {
public:
  [[nodiscard]] CString GetErrorMessage() const override;
};

class CFileException final : public CException {
public:
  // What was being done when the error happened; picks the message's lead.
  enum class Operation { open, seek, read, length };

  CFileException() = default;
  // With the system's reason for an errno value, in Japanese as the rest of the message.
  CFileException(Operation op, int nErrno, const CString& strFileName);
  // For a refusal that has no errno of its own, such as a path that names a FIFO.
  CFileException(Operation op, const CString& strReason, const CString& strFileName);

  [[nodiscard]] CString GetErrorMessage() const override;

  LONG m_lOsError = 0;  // the errno, 0 for a refusal of the layer's own
  Operation m_operation = Operation::open;
  CString m_strReason;  // in the message's language, Japanese, such as "アクセスが拒否されました"
  CString m_strFileName;
};
