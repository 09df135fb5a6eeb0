#include "i18n/accesskeys.h"

#include <gtest/gtest.h>

namespace {

struct TAccessKeyCase {
  const char* Name;
  QStringList Captions;
  QStringList Keyed;
};

void PrintTo(const TAccessKeyCase& c, std::ostream* out) { *out << c.Name; }

class AccessKeysTest : public ::testing::TestWithParam<TAccessKeyCase> {};

TEST_P(AccessKeysTest, EachCaptionGetsALetterNoCaptionBeforeItTook) {
  EXPECT_EQ(WithAccessKeys(GetParam().Captions), GetParam().Keyed);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, AccessKeysTest,
    ::testing::Values(
        TAccessKeyCase{"FirstLetters", {"File", "Compare", "Browse", "Edit", "Tools", "Help"},
                       {"&File", "&Compare", "&Browse", "&Edit", "&Tools", "&Help"}},
        TAccessKeyCase{"AnotherWordsStartThenAnyLetter", {"Save", "Save Left", "Settings", "Ss"},
                       {"&Save", "Save &Left", "S&ettings", "Ss"}},
        TAccessKeyCase{"CaseDoesNotMakeTwoKeys", {"edit", "Extras"}, {"&edit", "E&xtras"}},
        TAccessKeyCase{"AmpersandsStayCharacters", {"Werkzeuge & Extras", "&"}, {"&Werkzeuge && Extras", "&&"}},
        TAccessKeyCase{"LettersOfOtherScripts", {"Файл", "Правка"}, {"&Файл", "&Правка"}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
