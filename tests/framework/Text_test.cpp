/*
 * Checks the conversion between byte strings and QString, with Shift-JIS decoding driven by a
 * table and UTF-8 tested in both directions. Bytes that form no character must each become one
 * U+FFFD, with decoding resuming at the next byte.
 */
#include "framework/qt/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name becomes part of the test's name, so it must be unique and made of characters GoogleTest
// accepts there.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string expected;
};

class Cp932Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(Cp932Test, DecodesEachByteThatFormsNoCharacterToOneReplacement) {
  const DecodeCase& c = GetParam();
  // For the unassigned pair 0x85 0x40, the lead gives U+FFFD and 0x40 is then read again as '@'.
  const QString decoded = qtport::ToQString(CString(std::string_view(c.bytes)), CP_SJIS);
  EXPECT_EQ(decoded, QString::fromStdU16String(c.expected))
      << "got " << decoded.toStdString() << " (" << decoded.size() << " units)";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cp932Test,
    testing::Values(DecodeCase{"Ascii", "  ABC xyz 0189 ~", u"  ABC xyz 0189 ~"},
                    DecodeCase{"BackslashStaysBackslash", "C:\\dir\\", u"C:\\dir\\"},
                    DecodeCase{"Kanji", "\x93\xfa\x96\x7b\x8c\xea", u"日本語"},
                    DecodeCase{"Hiragana", "\x82\xa0\x82\xa2\x82\xa4", u"あいう"},
                    DecodeCase{"HalfWidthKatakana", "\xb1\xb2\xdd\xde", u"ｱｲﾝﾞ"},
                    DecodeCase{"VendorRows", "\x87\x40\xfa\x40", u"①ⅰ"},
                    DecodeCase{"LoneLeadByteAtTheEnd", "AB\x82", u"AB\uFFFD"},
                    DecodeCase{"CharacterThenLoneLead", "\x82\xa0\x93", u"あ\uFFFD"},
                    DecodeCase{"UndefinedSingleBytes",
                               "\x80"
                               "a\xa0"
                               "b\xfd\xfe\xff",
                               u"\uFFFDa\uFFFDb\uFFFD\uFFFD\uFFFD"},
                    // The bad trail is itself a character: only the lead is replaced.
                    DecodeCase{"InvalidTrailResumesAtIt", "\x81\x20x\x82\x0a", u"\uFFFD x\uFFFD\n"},
                    DecodeCase{"UnassignedPair", "\x85\x40!", u"\uFFFD@!"},
                    DecodeCase{"ControlBytesPass", "a\nb\tc\rd\x01", u"a\nb\tc\rd\x01"},
                    DecodeCase{"Empty", "", u""}),
    [](const testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.name); });

TEST(TextTest, DecodesTheSameAgainAfterAnError) {
  // The converter is kept open between calls: an error must not leave state behind.
  EXPECT_EQ(qtport::ToQString(CString("\x82"), CP_SJIS), QString(QChar::ReplacementCharacter));
  // If the lone 0x82 from the call before were still pending, it would pair with this leading 0xa0
  // and give あ; U+FFFD must come first instead.
  EXPECT_EQ(qtport::ToQString(CString("\xa0\x82\xa0"), CP_SJIS), QString::fromUtf16(u"\uFFFDあ"));
  EXPECT_EQ(qtport::ToQString(CString("A"), CP_SJIS), QString("A"));
}

TEST(TextTest, Utf8RoundTripsAndIsTheDefault) {
  const CString path("/tmp/日本語 ﾌｧｲﾙ\\x.bin");
  // No code page is passed, so this exercises the default; the backslash must survive as itself.
  const QString q = qtport::ToQString(path);
  EXPECT_EQ(q, QString::fromUtf16(u"/tmp/日本語 ﾌｧｲﾙ\\x.bin"));
  EXPECT_EQ(qtport::FromQString(q), path);
  EXPECT_EQ(qtport::ToQString(CString("ﾍﾙﾌﾟ"), CP_UTF8), QString::fromUtf16(u"ﾍﾙﾌﾟ"));
}

}  // namespace
