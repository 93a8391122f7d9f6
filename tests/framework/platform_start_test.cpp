// Started where no window can be shown, the program ends with one line on stderr in the user's
// language: the toolkit's real start, with no display, in a child process for each environment.

#include "framework/WinApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

// Japanese text in UTF-8: the lead bytes of kana and the common kanji (U+3040 to U+9FFF).
bool HasJapanese(const std::string& text) {
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0xE3 && byte <= 0xE9) {
      return true;
    }
  }
  return false;
}

bool IsOneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

struct LanguageCase {
  const char* name;
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* language;  // the list of languages, as gettext reads it
  bool bJapanese;
};

void PrintTo(const LanguageCase& c, std::ostream* pOut) {
  *pOut << c.name;
}

void SetOrUnset(const char* pszName, const char* pszValue) {
  if (pszValue != nullptr) {
    setenv(pszName, pszValue, 1);
  } else {
    unsetenv(pszName);
  }
}

// The start as the program makes it, with the case's locale and no display of any kind.
void StartWithoutADisplay(const LanguageCase& c) {
  for (const char* pszName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
    unsetenv(pszName);
  }
  SetOrUnset("LC_ALL", c.lcAll);
  SetOrUnset("LC_MESSAGES", c.lcMessages);
  SetOrUnset("LANG", c.lang);
  SetOrUnset("LANGUAGE", c.language);
  static char szProgram[] = "/usr/bin/vemo";
  char* argv[] = {szProgram, nullptr};
  int argc = 1;
  AfxWinInit(argc, argv);
}

// What the child wrote on stderr: one line that begins with the program's name, names DISPLAY, and
// is in Japanese or in English.
class OneLineIn final : public testing::MatcherInterface<const std::string&> {
public:
  explicit OneLineIn(bool bJapanese) : m_bJapanese(bJapanese) {}
  bool MatchAndExplain(const std::string& err, testing::MatchResultListener* /*pListener*/) const override {
    return IsOneLine(err) && err.rfind("vemo: ", 0) == 0 && err.find("DISPLAY") != std::string::npos &&
           HasJapanese(err) == m_bJapanese;
  }
  void DescribeTo(std::ostream* pOut) const override {
    *pOut << "one line \"vemo: ...\" naming DISPLAY, in " << (m_bJapanese ? "Japanese" : "English");
  }

private:
  bool m_bJapanese;
};

class NoDisplayTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(NoDisplayTest, SaysWhyInOneLineInTheUsersLanguage) {
  const LanguageCase& c = GetParam();
  EXPECT_EXIT(StartWithoutADisplay(c), testing::ExitedWithCode(1),
              testing::Matcher<const std::string&>(new OneLineIn(c.bJapanese)));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, NoDisplayTest,
    testing::Values(
        LanguageCase{"CLocale", nullptr, nullptr, "C", nullptr, false},
        LanguageCase{"NoLocaleAtAll", nullptr, nullptr, nullptr, nullptr, false},
        LanguageCase{"JapaneseLang", nullptr, nullptr, "ja_JP.UTF-8", nullptr, true},
        LanguageCase{"JapaneseWithEnglishAfterInLanguage", nullptr, nullptr, "ja_JP.UTF-8", "ja:en", true},
        LanguageCase{"JapaneseWithoutTerritory", nullptr, nullptr, "ja.UTF-8", nullptr, true},
        // LANGUAGE comes before the locale's own language, except in the C locale, where it is ignored.
        LanguageCase{"JapaneseFirstInLanguageOverEnglishLang", nullptr, nullptr, "en_US.UTF-8", "ja:en",
                     true},
        LanguageCase{"EnglishFirstInLanguageOverJapaneseLang", nullptr, nullptr, "ja_JP.UTF-8", "en", false},
        LanguageCase{"LanguageIgnoredInTheCLocale", nullptr, nullptr, "C.UTF-8", "ja", false},
        LanguageCase{"LcAllOverLang", "ja_JP.UTF-8", nullptr, "en_US.UTF-8", nullptr, true},
        LanguageCase{"LcMessagesOverLang", nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", nullptr, false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
