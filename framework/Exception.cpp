#include "framework/Exception.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {
// The system's reason in English whatever the locale, so a report reads the same everywhere.
CString ReasonOf(int nErrno) {
  if (const char* psz = strerrordesc_np(nErrno)) return CString(psz);
  return CString(("Unknown error " + std::to_string(nErrno)).c_str());
}

LPCTSTR LeadOf(CFileException::Operation op) {
  switch (op) {
    case CFileException::Operation::open:
      return "を開けません。";
    case CFileException::Operation::seek:
      return "の位置を移動できません。";
    case CFileException::Operation::read:
      return "を読み込めません。";
    case CFileException::Operation::length:
      return "の長さを取得できません。";
  }
  return "を扱えません。";
}
}  // namespace

CFileException::CFileException(Operation op, int nErrno, const CString& strFileName)
    : m_lOsError(nErrno), m_operation(op), m_strReason(ReasonOf(nErrno)), m_strFileName(strFileName) {}

CFileException::CFileException(Operation op, const CString& strReason, const CString& strFileName)
    : m_operation(op), m_strReason(strReason), m_strFileName(strFileName) {}

CString CFileException::GetErrorMessage() const {
  CString str = "ファイル \"";
  // A name may hold line breaks or direction controls: it is shown as the characters it is made of.
  str += AfxEscapeText(m_strFileName);
  str += "\" ";
  str += LeadOf(m_operation);
  if (!m_strReason.IsEmpty()) {
    str += "\n理由: ";
    str += m_strReason;
  }
  return str;
}

CString CMemoryException::GetErrorMessage() const {
  return CString("メモリが不足しています。");
}
