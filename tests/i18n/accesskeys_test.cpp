/*
 * Checks how access keys are put into captions and read back. The cases show the rules: a letter
 * starting a word is preferred, then any letter. Case does not count, so two captions never share
 * a key. An earlier caption gives up its letter when a later one would otherwise have none: "Save"
 * takes a so that "Ss" keeps S. A caption gets no key when all its letters are taken, and a
 * literal & is doubled. It also checks the shown text and the key of a keyed caption.
 */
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
        TAccessKeyCase{"AnotherWordsStartThenAnyLetter", {"Save", "Save Left", "Settings"},
                       {"&Save", "Save &Left", "S&ettings"}},
        TAccessKeyCase{"AnEarlierCaptionMovesSoThatALaterOneHasAKey", {"Save", "Save Left", "Settings", "Ss"},
                       {"S&ave", "Save &Left", "S&ettings", "&Ss"}},
        TAccessKeyCase{"NoKeyWhenEveryLetterIsTaken", {"ab", "ba", "a"}, {"&ab", "&ba", "a"}},
        TAccessKeyCase{"CaseDoesNotMakeTwoKeys", {"edit", "Extras"}, {"&edit", "E&xtras"}},
        TAccessKeyCase{"AmpersandsStayCharacters", {"Werkzeuge & Extras", "&"}, {"&Werkzeuge && Extras", "&&"}},
        TAccessKeyCase{"LettersOfOtherScripts", {"Файл", "Правка"}, {"&Файл", "&Правка"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A dialog's standard buttons bring their own keys; the other controls leave them free.
TEST(AccessKeys, LettersTakenByOtherControlsAreLeftFree) {
  // The second argument names letters already taken, C and d. Discard skips its D and takes i, and
  // Cancel skips C and takes a.
  EXPECT_EQ(WithAccessKeys({"Save", "Discard", "Cancel"}, QStringLiteral("Cd")),
            QStringList({"&Save", "D&iscard", "C&ancel"}));
}

// A single & marks the key and && is a literal &. A trailing & has no letter after it, so there is
// no key and the & is dropped from the shown text.
TEST(AccessKeys, ACaptionIsShownWithoutItsMarksAndChosenByItsKey) {
  const struct {
    const char* Caption;
    const char* Shown;
    QChar Key;
  } cases[] = {
      {"&Werkzeuge && Extras", "Werkzeuge & Extras", u'W'},
      {"Save && &Quit", "Save & Quit", u'Q'},
      {"Fish && Chips", "Fish & Chips", QChar()},
      {"&&", "&", QChar()},
      {"Trailing &", "Trailing ", QChar()},
      {"", "", QChar()},
  };
  for (const auto& c : cases) {
    const QString caption = QString::fromUtf8(c.Caption);
    EXPECT_EQ(ShownCaption(caption), QString::fromUtf8(c.Shown)) << c.Caption;
    EXPECT_EQ(AccessKeyOf(caption), c.Key) << c.Caption;
  }
  // Keyed captions read back as they were given.
  for (const QString& keyed : WithAccessKeys({"Werkzeuge & Extras", "Edit"}))
    EXPECT_FALSE(AccessKeyOf(keyed).isNull()) << keyed.toStdString();
}

}  // namespace
