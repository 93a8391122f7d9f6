#include "framework/Runtime.h"

#include <charconv>

namespace {

template <class Signed, class Unsigned>
char* ToText(Signed value, char* buffer, int radix) {
  ASSERT(radix >= 2 && radix <= 36);
  const auto end = (radix == 10 || value >= 0)
                       ? std::to_chars(buffer, buffer + 65, value, radix).ptr
                       : std::to_chars(buffer, buffer + 65, static_cast<Unsigned>(value), radix).ptr;
  *end = '\0';
  return buffer;
}

}  // namespace

char* _itoa(int value, char* buffer, int radix) {
  return ToText<int, unsigned int>(value, buffer, radix);
}

char* _i64toa(LONGLONG value, char* buffer, int radix) {
  return ToText<LONGLONG, ULONGLONG>(value, buffer, radix);
}
