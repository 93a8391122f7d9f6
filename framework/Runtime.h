#pragma once

#include "framework/AfxTypes.h"

// The run-time library's number-to-text conversions. For any radix but 10 a negative value is
// written as its two's-complement pattern of the type's width, so _itoa(-1, buf, 16) is "ffffffff".
// Digits are lower-case; buffer must hold 33 characters (65 for _i64toa).
char* _i64toa(LONGLONG value, char* buffer, int radix);

// Any value in any radix; _itoa's own work past its inline byte.
char* AfxIntToText(int value, char* buffer, int radix);

// A byte in hexadecimal, which a page writes five thousand times, is written inline.
inline char* _itoa(int value, char* buffer, int radix) {
  if (radix == 16 && static_cast<unsigned int>(value) < 0x100U) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto by = static_cast<unsigned int>(value);
    if (by < 0x10U) {
      buffer[0] = kDigits[by];
      buffer[1] = '\0';
    } else {
      buffer[0] = kDigits[by >> 4];
      buffer[1] = kDigits[by & 0xFU];
      buffer[2] = '\0';
    }
    return buffer;
  }
  return AfxIntToText(value, buffer, radix);
}
