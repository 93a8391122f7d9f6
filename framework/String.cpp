#include "framework/String.h"

#include "framework/Resources.h"

CString::CString(LPCTSTR lpsz) {
  if (lpsz != nullptr) m_str = lpsz;
}

CString::CString(const char* pch, int nLength) {
  ASSERT(nLength >= 0);
  if (pch != nullptr && nLength > 0) m_str.assign(pch, static_cast<std::size_t>(nLength));
}

CString::CString(std::string_view sv) : m_str(sv) {}

CString CString::Mid(int nFirst, int nCount) const {
  const int nLength = GetLength();
  if (nFirst < 0 || nFirst > nLength || nCount <= 0) return CString();
  const int nTake = nCount < nLength - nFirst ? nCount : nLength - nFirst;
  return CString(
      std::string_view(m_str).substr(static_cast<std::size_t>(nFirst), static_cast<std::size_t>(nTake)));
}

CString CString::Mid(int nFirst) const {
  if (nFirst < 0 || nFirst > GetLength()) return CString();
  return CString(std::string_view(m_str).substr(static_cast<std::size_t>(nFirst)));
}

void CString::SetAt(int nIndex, char ch) {
  ASSERT(nIndex >= 0 && nIndex < GetLength());
  m_str[static_cast<std::size_t>(nIndex)] = ch;
}

void CString::TrimRight() {
  const std::size_t nEnd = m_str.find_last_not_of(" \t\r\n");
  m_str.erase(nEnd == std::string::npos ? 0 : nEnd + 1);
}

BOOL CString::LoadString(UINT nID) {
  LPCTSTR lpsz = AfxFindString(nID);
  if (lpsz == nullptr) {
    m_str.clear();
    return FALSE;
  }
  m_str = lpsz;
  return TRUE;
}

CString& CString::operator=(LPCTSTR lpsz) {
  // Through a temporary, so that assigning a pointer into this very text is safe.
  m_str = std::string(lpsz != nullptr ? lpsz : "");
  return *this;
}

CString& CString::operator+=(const CString& str) {
  m_str += str.m_str;
  return *this;
}

CString& CString::operator+=(LPCTSTR lpsz) {
  if (lpsz != nullptr) m_str += std::string(lpsz);
  return *this;
}

CString operator+(const CString& a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, LPCTSTR b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(LPCTSTR a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}
