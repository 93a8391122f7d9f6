#pragma once

#include "framework/AfxTypes.h"

// The run-time library's number-to-text conversions. For any radix but 10 a negative value is
// written as its two's-complement pattern of the type's width, so _itoa(-1, buf, 16) is "ffffffff".
// Digits are lower-case; buffer must hold 33 characters (65 for _i64toa).
char* _itoa(int value, char* buffer, int radix);
char* _i64toa(LONGLONG value, char* buffer, int radix);
