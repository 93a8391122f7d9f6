#include "framework/String.h"
#include "framework/Resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Resources of the test's own, registered as a program registers its own.
constexpr UINT kDialogId = 7;
constexpr UINT kStringId = 8;
constexpr UINT kIconId = 9;
constexpr AFX_DLGITEM kItems[] = {
    {.nID = 1, .lpszClass = "Static", .lpszText = "x", .x = 0, .y = 0, .cx = 8, .cy = 8, .dwStyle = WS_CHILD},
};
constexpr AFX_DLGTEMPLATE kDialog{.nID = kDialogId,
                                  .lpszCaption = "t",
                                  .lpszFaceName = nullptr,
                                  .nPointSize = 9,
                                  .x = 0,
                                  .y = 0,
                                  .cx = 20,
                                  .cy = 20,
                                  .dwStyle = WS_POPUP,
                                  .dwExStyle = 0,
                                  .items = kItems};
const AFX_DLGTEMPLATE* const kDialogs[] = {&kDialog};
// Mixes multi-byte characters with ASCII, so the load test notices if any byte is altered or
// dropped.
constexpr AFX_STRINGRES kStrings[] = {{kStringId, "ﾊﾞｰｼﾞｮﾝ情報(&A)..."}};
const char* const kIconXpm[] = {"1 1 1 1", "  c None", " "};
const AFX_ICONRES kIcons[] = {{kIconId, kIconXpm}};
// Left zeroed because the test compares its address, not its contents.
constexpr AFX_VERSIONINFO kVersion{};
const AFX_RESOURCES kResources{kDialogs, kStrings, kIcons, &kVersion};
// The variable exists to make the call run at start-up. The tables must have static lifetime, as
// the lookups hand back pointers to these very objects.
[[maybe_unused]] const BOOL registered = AfxSetResources(&kResources);

// One call of Mid and its result. A negative start selects nothing instead of being moved to 0:
// with start -5 and count 8, clamping would leave \"ABC\", but the expected text is empty.
struct MidCase {
  const char* text;
  int nFirst;
  int nCount;
  const char* expected;
};

class MidTest : public testing::TestWithParam<MidCase> {};

TEST_P(MidTest, TakesAtMostCountCharactersAndNothingOutsideTheText) {
  const MidCase& c = GetParam();
  EXPECT_EQ(CString(c.text).Mid(c.nFirst, c.nCount).GetString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MidTest,
                         testing::Values(MidCase{"ABCDEFGHIJ", 3, 40, "DEFGHIJ"},  // fewer at the end
                                         MidCase{"ABCDEFGHIJ", 0, 3, "ABC"},
                                         MidCase{"ABCDEFGHIJ", 9, 40, "J"},
                                         MidCase{"ABCDEFGHIJ", 10, 40, ""},  // just past the end
                                         MidCase{"ABCDEFGHIJ", 11, 40, ""},  // beyond it
                                         MidCase{"ABCDEFGHIJ", -1, 40, ""},  // nothing selected
                                         MidCase{"ABCDEFGHIJ", -5, 8, ""}, MidCase{"ABCDEFGHIJ", 2, 0, ""},
                                         MidCase{"ABCDEFGHIJ", 2, -1, ""}, MidCase{"", -1, 40, ""},
                                         MidCase{"", 0, 40, ""}));

TEST(CStringTest, EscapedTextShowsWhatCouldHideOrReorderCharacters) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"/home/user/日本語.txt", "/home/user/日本語.txt"},
      {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {"esc\x1b[31m del\x7f", "esc\\x1b[31m del\\x7f"},
      {"back\\slash", "back\\\\slash"},
      // Right-to-left override, isolates and marks, the line and paragraph separators, a C1 control.
      {"\xE2\x80\xAEgnp.exe", "\\u202egnp.exe"},
      {"\xE2\x81\xA6x\xE2\x81\xA9 \xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u2066x\\u2069 \\u200e\\u200f\\u061c"},
      {"1\xE2\x80\xA8"
       "2\xE2\x80\xA9"
       "3\xC2\x85",
       "1\\u20282\\u20293\\u0085"},
      // Neighbours of those that stay: an en dash, a no-break space, a character of four bytes.
      {"\xE2\x80\x93 \xC2\xA0 \xF0\x9F\x98\x80", "\xE2\x80\x93 \xC2\xA0 \xF0\x9F\x98\x80"},
      // Bytes that form no UTF-8 character, each as itself: a name in code page 932 ("テスト"), one
      // in Latin-1, a character cut short, an overlong '/', a surrogate, a stray continuation.
      {"\x83\x65\x83\x58\x83\x67.txt", "\\x83e\\x83X\\x83g.txt"},
      {"caf\xE9.bin", "caf\\xe9.bin"},
      {"\xE2\x80", "\\xe2\\x80"},
      {"\xC0\xAF \xED\xA0\x80 \x80", "\\xc0\\xaf \\xed\\xa0\\x80 \\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AfxEscapeText(c.text).GetString(), c.expected) << c.text;
  }
}

// A name shown written out and typed back as shown is the same bytes, so a name in any encoding
// can be picked and opened by what the user sees.
TEST(CStringTest, UnescapedTextGivesBackTheBytesThatWereWrittenOut) {
  for (const char* text : {"caf\xE9.bin", "\x83\x65\x83\x58\x83\x67.txt", "a\nb\t\r\x1b\x7f",
                           "back\\slash\\x41", "\xE2\x80\xAEgnp.exe \xC2\x85 \xD8\x9C", "日本語"}) {
    EXPECT_EQ(AfxUnescapeText(AfxEscapeText(text)).GetString(), text) << text;
  }
  // As a user types them: hexadecimal digits in either case, and backslashes that begin no escape.
  EXPECT_EQ(AfxUnescapeText("caf\\xE9 \\u00e9").GetString(), "caf\xE9 \xC3\xA9");
  EXPECT_EQ(AfxUnescapeText("a\\b \\x4 \\u12 end\\").GetString(), "a\\b \\x4 \\u12 end\\");
}

TEST(CStringTest, SetAtAndTrimRight) {
  CString s("ab \t\r\n");
  s.SetAt(0, 'x');
  // Strips the space, tab, carriage return and newline in one call; the blank string below shows
  // that trimming may consume the whole text.
  s.TrimRight();
  EXPECT_EQ(s.GetString(), "xb");
  CString blank("  ");
  blank.TrimRight();
  EXPECT_EQ(blank.GetString(), "");
}

TEST(CStringTest, MidWithoutCountTakesTheRest) {
  const CString s("ABCDEFGHIJ");
  // From index 7 of 10 characters, three remain. An index equal to the length is still accepted
  // and gives an empty string.
  EXPECT_EQ(s.Mid(7).GetString(), "HIJ");
  EXPECT_EQ(s.Mid(10).GetString(), "");
  EXPECT_EQ(s.Mid(-1).GetString(), "");
  EXPECT_EQ(s.Mid(11).GetString(), "");
}

TEST(CStringTest, KeepsEveryByteIncludingHighAndNul) {
  // Starts with a NUL, so the explicit length is needed: taken as a C string, this array would be
  // empty.
  const char bytes[] = {'\x00', '\x0a', 'A', '\x80', '\xff', '\x82', '\xa0'};
  const CString s(bytes, 7);
  ASSERT_EQ(s.GetLength(), 7);
  // Building the expected value with a length keeps the leading NUL in the comparison.
  EXPECT_EQ(s.GetString(), std::string(bytes, 7));
  EXPECT_EQ(s.Mid(3, 2).GetString(), std::string("\x80\xff"));
  EXPECT_EQ(s[4], '\xff');

  CString t("\x93\xfa\x96\x7b");  // not UTF-8: still kept as it is
  // Mid(5) yields the last two bytes, 0x82 and 0xa0, which are appended without conversion.
  t += s.Mid(5);
  EXPECT_EQ(t.GetString(), "\x93\xfa\x96\x7b\x82\xa0");
}

TEST(CStringTest, TakesTheWholeTextOfAPointerWhateverItsLength) {
  // Around the length a string holds in itself, where the text is taken in two steps.
  for (const std::size_t nLength : {0U, 1U, 2U, 14U, 15U, 16U, 17U, 40U, 5000U}) {
    std::string text(nLength, '\0');
    for (std::size_t i = 0; i < nLength; ++i) {
      // The repeating alphabet makes a shifted or wrongly joined piece visible, which a run of one
      // letter would not.
      text[i] = static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(CString(text.c_str()).GetString(), text) << nLength;
  }
  // The cast gives the null its pointer type and so selects the constructor under test; null
  // counts as empty text.
  EXPECT_TRUE(CString(static_cast<LPCTSTR>(nullptr)).IsEmpty());
}

TEST(CStringTest, ConcatenatesAndAssigns) {
  CString s;
  EXPECT_TRUE(s.IsEmpty());
  s = "/ ";
  s += CString("3ff");
  s += "!";
  EXPECT_EQ(s.GetString(), "/ 3ff!");
  EXPECT_EQ((CString("  ") + CString("AB")).GetString(), "  AB");
  EXPECT_EQ((CString("a") + "b").GetString(), "ab");
  EXPECT_EQ(("a" + CString("b")).GetString(), "ab");
  EXPECT_EQ(CString("x") + "y", CString("xy"));

  s = static_cast<LPCTSTR>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  s = "abc";
  s.Empty();
  EXPECT_EQ(s.GetLength(), 0);
}

TEST(CStringTest, AssignsFromItsOwnText) {
  CString s("ABCDEF");
  // The source points into the string's own buffer, so the assignment has to cope with overlap:
  // skipping two characters of \"ABCDEF\" must leave \"CDEF\".
  s = static_cast<LPCTSTR>(s) + 2;
  EXPECT_EQ(s.GetString(), "CDEF");
  // Here the string may have to grow while its source is still the old buffer, and the appended
  // text must be the four characters held before the call.
  s += static_cast<LPCTSTR>(s);
  EXPECT_EQ(s.GetString(), "CDEFCDEF");
}

TEST(CStringTest, LoadStringFindsTheResourceAndEmptiesOnAMissingId) {
  // A failed load clears the string rather than keeping the earlier text, so callers that ignore
  // the result see nothing stale.
  CString s("old");
  ASSERT_TRUE(s.LoadString(kStringId));
  EXPECT_STREQ(s, "ﾊﾞｰｼﾞｮﾝ情報(&A)...");

  EXPECT_FALSE(s.LoadString(54321));
  EXPECT_TRUE(s.IsEmpty());
}

TEST(ResourcesTest, FindsRegisteredTablesAndNothingElse) {
  // Comparing addresses shows that the lookup returns the registered object itself, not a copy.
  EXPECT_EQ(AfxFindDialogTemplate(kDialogId), &kDialog);
  EXPECT_EQ(AfxFindDialogTemplate(54321), nullptr);
  EXPECT_EQ(AfxFindString(54321), nullptr);
  EXPECT_EQ(AfxFindIcon(54321), nullptr);
  EXPECT_EQ(AfxFindIcon(kIconId), &kIcons[0]);
  EXPECT_EQ(AfxGetVersionInfo(), &kVersion);
}

}  // namespace
