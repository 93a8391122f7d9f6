#pragma once

#include "framework/AfxTypes.h"

#include <string>
#include <string_view>

// 8-bit text. Its bytes are kept as they are: texts from the resources and paths are UTF-8, a
// file's bytes are whatever the file holds. The window that shows a text decides how to decode it.
class CString {
public:
  CString() = default;
  CString(LPCTSTR lpsz);  // NOLINT: converts like the platform's string
  CString(const char* pch, int nLength);
  explicit CString(std::string_view sv);

  [[nodiscard]] int GetLength() const { return static_cast<int>(m_str.size()); }
  [[nodiscard]] BOOL IsEmpty() const { return m_str.empty() ? TRUE : FALSE; }
  void Empty() { m_str.clear(); }

  // nCount characters from nFirst on, fewer at the end; a start outside the text gives "".
  [[nodiscard]] CString Mid(int nFirst, int nCount) const;
  [[nodiscard]] CString Mid(int nFirst) const;
  // Replaces the character at nIndex, which must lie in the text.
  void SetAt(int nIndex, char ch);
  // Removes spaces, tabs and line ends from the end.
  void TrimRight();

  // Replaces the text with string nID of the resources; FALSE, and an empty text, if there is none.
  BOOL LoadString(UINT nID);

  CString& operator=(LPCTSTR lpsz);
  CString& operator+=(const CString& str);
  CString& operator+=(LPCTSTR lpsz);
  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCTSTR b);
  friend CString operator+(LPCTSTR a, const CString& b);
  friend bool operator==(const CString& a, const CString& b) = default;

  operator LPCTSTR() const { return m_str.c_str(); }  // NOLINT: the platform's implicit conversion
  [[nodiscard]] const std::string& GetString() const { return m_str; }

private:
  std::string m_str;
};

// A text of UTF-8 bytes, or of bytes that are not, with what could hide, break or reorder its characters
// written out visibly, so that no text can pass for another when it is shown: control characters as C escapes
// ("\n", "\t",
// "\x1b"), the C1 controls, the bidirectional controls and the line and paragraph separators as
// "\u202e", a byte that forms no UTF-8 character (a name in another encoding) as "\x83", and a
// backslash as "\\". Everything else stays as it is.
[[nodiscard]] CString AfxEscapeText(const CString& str);
// The bytes a text written so stands for: AfxUnescapeText(AfxEscapeText(s)) is s. A backslash that
// begins no escape stands for itself.
[[nodiscard]] CString AfxUnescapeText(const CString& str);
