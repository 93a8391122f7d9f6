#include "framework/qt/Text.h"

#include "framework/Wnd.h"

#include <QSysInfo>

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace qtport {

namespace {
// Opened once: the excerpt is decoded again on every change of the selection. glibc's "CP932" is
// the Windows code page; its "SHIFT_JIS" would turn 0x5C into a yen sign and lacks the vendor rows.
class Cp932Decoder {
public:
  Cp932Decoder()
      : m_cd(::iconv_open(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE", "CP932")) {
  }
  Cp932Decoder(const Cp932Decoder&) = delete;
  Cp932Decoder& operator=(const Cp932Decoder&) = delete;
  ~Cp932Decoder() {
    if (m_cd != Invalid()) ::iconv_close(m_cd);
  }

  QString Decode(const std::string& bytes) {
    QString out;
    if (bytes.empty()) return out;
    // CP932 maps every character into the BMP, one byte or two to one UTF-16 unit, and a byte that
    // forms no character to one U+FFFD: the output never has more units than the input has bytes.
    out.resize(static_cast<qsizetype>(bytes.size()));
    char* in = const_cast<char*>(bytes.data());  // iconv's signature; the input is not written
    std::size_t inLeft = bytes.size();
    char* outStart = reinterpret_cast<char*>(out.data());
    char* outPtr = outStart;
    std::size_t outLeft = bytes.size() * sizeof(char16_t);

    if (m_cd == Invalid()) {
      // Without the converter only ASCII is certain.
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[static_cast<qsizetype>(i)] = b < 0x80 ? QChar(b) : QChar(QChar::ReplacementCharacter);
      }
      return out;
    }

    ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      if (::iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
      if (errno != EILSEQ && errno != EINVAL) break;  // E2BIG cannot happen with the size above
      // A lone lead byte, an undefined byte or a bad trail: one replacement for the one byte, then
      // go on with the next byte, which may well start a character of its own.
      const char16_t replacement = QChar::ReplacementCharacter;
      std::memcpy(outPtr, &replacement, sizeof replacement);
      outPtr += sizeof replacement;
      outLeft -= sizeof replacement;
      ++in;
      --inLeft;
      ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<qsizetype>((outPtr - outStart) / static_cast<std::ptrdiff_t>(sizeof(char16_t))));
    return out;
  }

private:
  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

  iconv_t m_cd;
};
}  // namespace

QString ToQString(const CString& str, UINT nCodePage) {
  if (nCodePage == CP_SJIS) {
    thread_local Cp932Decoder decoder;
    return decoder.Decode(str.GetString());
  }
  const std::string& s = str.GetString();
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

CString FromQString(const QString& str) {
  const QByteArray utf8 = str.toUtf8();
  return CString(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace qtport

BOOL AfxTextToCodePage(const CString& strText, UINT nCodePage, CString& rOut) {
  if (nCodePage != CP_SJIS) {
    rOut = strText;
    return TRUE;
  }
  iconv_t cd = ::iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return FALSE;
  }
  const std::string& in = strText.GetString();
  // A character takes at most two bytes in CP932 and at least one in UTF-8.
  std::string out(in.size() * 2, '\0');
  char* pIn = const_cast<char*>(in.data());  // iconv's signature; the input is not written
  std::size_t nInLeft = in.size();
  char* pOut = out.data();
  std::size_t nOutLeft = out.size();
  const std::size_t nResult = ::iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft);
  ::iconv_close(cd);
  if (nResult == static_cast<std::size_t>(-1) || nInLeft != 0) {
    return FALSE;
  }
  out.resize(out.size() - nOutLeft);
  rOut = CString(std::string_view(out));
  return TRUE;
}
