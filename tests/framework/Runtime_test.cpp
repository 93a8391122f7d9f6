/*
 * Checks integer-to-text conversion at 32 and 64 bits from one table, where a negative number in a
 * radix other than ten shows its two's complement bits at the width converted.
 */
#include "framework/Runtime.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(RuntimeTest, NumbersAreWrittenInTheirRadixWithNegativesAsTheirPatternOutsideDecimal) {
  struct Case {
    long long nValue;
    int nRadix;
    const char* pszInt;    // _itoa, of the value taken as an int
    const char* pszInt64;  // _i64toa
  };
  const Case cases[] = {
      {0, 16, "0", "0"},
      {0xf, 16, "f", "f"},
      {0x10, 16, "10", "10"},
      {0xff, 16, "ff", "ff"},
      {0x100, 16, "100", "100"},
      {5000, 16, "1388", "1388"},
      {INT_MAX, 16, "7fffffff", "7fffffff"},
      {-1, 16, "ffffffff", "ffffffffffffffff"},
      {INT_MIN, 16, "80000000", "ffffffff80000000"},
      {-1, 10, "-1", "-1"},
      {12345, 10, "12345", "12345"},
      {5, 2, "101", "101"},
      {-1, 8, "37777777777", "1777777777777777777777"},
  };
  for (const Case& c : cases) {
    // Radix 2 sets the sizes: 32 or 64 digits plus the terminating NUL.
    char szInt[33];
    char szInt64[65];
    EXPECT_EQ(std::string(_itoa(static_cast<int>(c.nValue), szInt, c.nRadix)), c.pszInt)
        << c.nValue << " in radix " << c.nRadix;
    EXPECT_EQ(std::string(_i64toa(c.nValue, szInt64, c.nRadix)), c.pszInt64)
        << c.nValue << " in radix " << c.nRadix;
  }
  char szLarge[65];
  // 5 * 2^30 is 0x140000000, which needs 33 bits, so a conversion narrowed to int would lose the
  // leading 1.
  EXPECT_EQ(std::string(_i64toa(5LL << 30, szLarge, 16)), "140000000");
  EXPECT_EQ(std::string(_i64toa(LLONG_MIN, szLarge, 16)), "8000000000000000");
}

}  // namespace
