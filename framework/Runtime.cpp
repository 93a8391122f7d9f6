/*
 * Writes integers as text into the caller's buffer. Both public functions hand their type and its
 * unsigned twin to ToText, which sends radix 16 to ToHex and the others to std::to_chars.
 */
#include "framework/Runtime.h"

#include <charconv>

namespace {

// Hexadecimal digits written directly: a page writes five thousand of them, and the general
// conversion's dispatch costs more than the digits.
template <class Unsigned>
char* ToHex(Unsigned value, char* buffer) {
  static constexpr char kDigits[] = "0123456789abcdef";
  int nDigits = 1;
  // Counting first lets the digits be filled in from the right: 0x1a3 gives 3, and 0 keeps the
  // initial 1.
  for (Unsigned rest = value >> 4; rest != 0; rest >>= 4) {
    ++nDigits;
  }
  buffer[nDigits] = '\0';
  for (int i = nDigits - 1; i >= 0; --i) {
    buffer[i] = kDigits[value & 0xF];
    value >>= 4;
  }
  return buffer;
}

template <class Signed, class Unsigned>
char* ToText(Signed value, char* buffer, int radix) {
  ASSERT(radix >= 2 && radix <= 36);
  if (radix == 16) {
    return ToHex(static_cast<Unsigned>(value), buffer);
  }
  // Radix 10 keeps the minus sign. The end pointer is needed because to_chars writes no
  // terminator.
  const auto end = (radix == 10 || value >= 0)
                       ? std::to_chars(buffer, buffer + 65, value, radix).ptr
                       : std::to_chars(buffer, buffer + 65, static_cast<Unsigned>(value), radix).ptr;
  *end = '\0';
  return buffer;
}

}  // namespace

char* AfxIntToText(int value, char* buffer, int radix) {
  return ToText<int, unsigned int>(value, buffer, radix);
}

char* _i64toa(LONGLONG value, char* buffer, int radix) {
  return ToText<LONGLONG, ULONGLONG>(value, buffer, radix);
}
