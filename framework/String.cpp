#include "framework/String.h"

#include "framework/Resources.h"

// Made in place rather than assigned: a page makes thousands of two-character texts.
CString::CString(LPCTSTR lpsz) : m_str(lpsz != nullptr ? std::string_view(lpsz) : std::string_view()) {}

// The length decides, so zero bytes inside the range are kept, while the pointer-only constructor
// stops at the first.
CString::CString(const char* pch, int nLength) {
  ASSERT(nLength >= 0);
  if (pch != nullptr && nLength > 0) m_str.assign(pch, static_cast<std::size_t>(nLength));
}

CString::CString(std::string_view sv) : m_str(sv) {}

CString CString::Mid(int nFirst, int nCount) const {
  const int nLength = GetLength();
  if (nFirst < 0 || nFirst > nLength || nCount <= 0) return CString();
  // Compared with what remains, because nFirst + nCount could overflow. In a text of 5, Mid(3, 10)
  // takes 2.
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
  // A text of nothing but these characters gives npos and is erased whole; "ab \n" gives 1 and
  // keeps two bytes.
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
  // Copied first because lpsz may point into this text.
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

namespace {

// The length of the well-formed UTF-8 character at s[i] (1 to 4), or 0 where the byte begins none:
// a stray continuation, an overlong form, a surrogate, a code point past U+10FFFF, or a character
// cut short.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
  const auto at = [&s](std::size_t n) { return static_cast<unsigned char>(s[n]); };
  const unsigned char by = at(i);
  if (by < 0x80) return 1;
  std::size_t nLength = 0;
  unsigned char lo = 0x80;  // the range of the second byte
  unsigned char hi = 0xBF;
  if (by >= 0xC2 && by <= 0xDF) {
    nLength = 2;
  } else if (by >= 0xE0 && by <= 0xEF) {
    nLength = 3;
    lo = by == 0xE0 ? 0xA0 : 0x80;
    hi = by == 0xED ? 0x9F : 0xBF;
  } else if (by >= 0xF0 && by <= 0xF4) {
    nLength = 4;
    lo = by == 0xF0 ? 0x90 : 0x80;
    hi = by == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (i + nLength > s.size() || at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (std::size_t n = 2; n < nLength; ++n) {
    if ((at(i + n) & 0xC0) != 0x80) return 0;
  }
  return nLength;
}

// The code points of two or three UTF-8 bytes that AfxEscapeText writes out, or 0.
char32_t EscapedCodePoint(const std::string& s, std::size_t i, std::size_t* pLength) {
  // Unsigned, since a plain char may be negative and would then never equal 0xC2.
  const auto at = [&s](std::size_t n) { return static_cast<unsigned char>(s[n]); };
  if (at(i) == 0xC2 && i + 1 < s.size() && at(i + 1) >= 0x80 && at(i + 1) <= 0x9F) {
    *pLength = 2;
    return at(i + 1);  // C1 controls, U+0080 to U+009F
  }
  if (at(i) == 0xD8 && i + 1 < s.size() && at(i + 1) == 0x9C) {
    *pLength = 2;
    return 0x061C;  // the Arabic letter mark
  }
  if (at(i) == 0xE2 && i + 2 < s.size()) {
    // The lead byte E2 stands for 0x2000 and each following byte adds six bits: E2 80 AE gives
    // 0x2000 + 0 + 0x2E = U+202E.
    const char32_t cp = 0x2000 + ((at(i + 1) & 0x3F) << 6) + (at(i + 2) & 0x3F);
    // The masks above drop the top two bits, so without this test E2 00 2E would also count as
    // U+202E.
    const bool bContinued = (at(i + 1) & 0xC0) == 0x80 && (at(i + 2) & 0xC0) == 0x80;
    if (bContinued &&
        (cp == 0x200E || cp == 0x200F || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069))) {
      *pLength = 3;
      return cp;
    }
  }
  // *pLength keeps the caller's value here, so the caller moves on by a single byte.
  return 0;
}

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

CString AfxEscapeText(const CString& str) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string& s = str.GetString();
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto by = static_cast<unsigned char>(s[i]);
    std::size_t nLength = 1;
    if (by == '\\') {
      out += "\\\\";
    } else if (by == '\n') {
      out += "\\n";
    } else if (by == '\t') {
      out += "\\t";
    } else if (by == '\r') {
      out += "\\r";
    } else if (by < 0x20 || by == 0x7F || Utf8Length(s, i) == 0) {
      // A control, or a byte that forms no character (a name in another encoding): as itself.
      out += "\\x";
      out += kHex[by >> 4];
      out += kHex[by & 0xF];
    } else if (const char32_t cp = EscapedCodePoint(s, i, &nLength); cp != 0) {
      out += "\\u";
      for (int nShift = 12; nShift >= 0; nShift -= 4) {
        out += kHex[(cp >> nShift) & 0xF];
      }
    } else {
      nLength = Utf8Length(s, i);
      out.append(s, i, nLength);
    }
    i += nLength;
  }
  return CString(std::string_view(out));
}

CString AfxUnescapeText(const CString& str) {
  const std::string& s = str.GetString();
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (ch != '\\') {
      out += ch;
    } else if (next == '\\') {
      out += '\\';
      ++i;
    } else if (next == 'n' || next == 't' || next == 'r') {
      out += next == 'n' ? '\n' : next == 't' ? '\t' : '\r';
      ++i;
    } else if (next == 'x' && i + 3 < s.size() && HexValue(s[i + 2]) >= 0 && HexValue(s[i + 3]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 2]) * 16 + HexValue(s[i + 3]));
      i += 3;
    } else if (next == 'u' && i + 5 < s.size() && HexValue(s[i + 2]) >= 0 && HexValue(s[i + 3]) >= 0 &&
               HexValue(s[i + 4]) >= 0 && HexValue(s[i + 5]) >= 0) {
      const int cp = ((HexValue(s[i + 2]) * 16 + HexValue(s[i + 3])) * 16 + HexValue(s[i + 4])) * 16 +
                     HexValue(s[i + 5]);
      // Every code point AfxEscapeText writes so is below U+0800 or in the three-byte range.
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      }
      i += 5;
    } else {
      out += ch;  // a backslash that begins no escape is itself
    }
  }
  return CString(std::string_view(out));
}
