// The folder comparison's settings in the per-user key store: defaults when never stored, and
// what is stored read back as it was.

#include "common/keystore.h"
#include "settings/keystoresettings.h"
#include "support/recordingui.h"

#include <gtest/gtest.h>

namespace {

class KeyStoreFolderSettingsTest : public ::testing::Test {
protected:
  void SetUp() override { UserKeyStore()->clear(); }
  void TearDown() override { UserKeyStore()->clear(); }
};

TEST_F(KeyStoreFolderSettingsTest, NeverStoredGivesTheDefaults) {
  const TFolderFilter filter = StoredFolderFilter();
  EXPECT_EQ(filter.ExcludePatterns, DefaultExcludePatterns());
  EXPECT_TRUE(filter.ExcludePatterns.contains(QStringLiteral(".git")));
  EXPECT_TRUE(filter.ShowHidden);
  EXPECT_FALSE(filter.UseGitignore);
  EXPECT_FALSE(StoredOnlyDifferences());
}

TEST_F(KeyStoreFolderSettingsTest, StoredValuesReadBackAsTheyWere) {
  for (const TFolderFilter& filter : {TFolderFilter{{"*.tmp", "a, b", " spaced ", "!keep.tmp"}, false, true},
                                      TFolderFilter{{}, true, false}}) {
    ASSERT_TRUE(SaveStoredFolderFilter(filter));
    EXPECT_EQ(StoredFolderFilter(), filter);
  }
  for (bool on : {true, false}) {
    ASSERT_TRUE(SaveStoredOnlyDifferences(on));
    EXPECT_EQ(StoredOnlyDifferences(), on);
  }
}

// The look, the colour of equal rows and the summary box: what a new user has, and what was
// stored read back; a damaged colour value reads as the default.
TEST_F(KeyStoreFolderSettingsTest, TheLookAndTheSummaryBoxAreKeptPerUser) {
  EXPECT_EQ(StoredTheme(), thSystem);
  EXPECT_EQ(StoredEqualLinesColor(), clWindow);
  EXPECT_TRUE(StoredShowSummaryBox());
  for (TTheme theme : {thDark, thLight, thSystem}) {
    ASSERT_TRUE(SaveStoredTheme(theme));
    EXPECT_EQ(StoredTheme(), theme);
  }
  for (TColorValue colour : {TColorValue(0x00000000), TColorValue(0x00FFF0E0), clBtnFace}) {
    ASSERT_TRUE(SaveStoredEqualLinesColor(colour));
    EXPECT_EQ(StoredEqualLinesColor(), colour);
  }
  for (const QVariant& damaged : {QVariant(QStringLiteral("blue")), QVariant(-1), QVariant(qulonglong(1) << 40)}) {
    UserKeyStore()->setValue(QStringLiteral("ColorEqualLines"), damaged);
    EXPECT_EQ(StoredEqualLinesColor(), clWindow) << damaged.toString().toStdString();
  }
}

// Shown with "Do not show this again" until the user ticks it; then not at all, until the
// setting is on again.
TEST_F(KeyStoreFolderSettingsTest, TheSummaryBoxStaysAwayOnceTheUserSaysSo) {
  TRecordingUserInterface ui;
  ui.OptOutAnswers << false << true;
  for (int shown = 1; shown <= 3; ++shown) ShowSummaryBox(ui, QStringLiteral("Summary %1").arg(shown));
  ASSERT_EQ(ui.Messages.size(), 2);
  EXPECT_TRUE(ui.Messages[0].OfferedOptOut);
  EXPECT_EQ(ui.Messages[1].Text, QStringLiteral("Summary 2"));
  EXPECT_FALSE(StoredShowSummaryBox());
  ASSERT_TRUE(SaveStoredShowSummaryBox(true));
  ShowSummaryBox(ui, QStringLiteral("Again"));
  EXPECT_EQ(ui.Messages.size(), 3);
}

}  // namespace
