// The folder comparison's settings in the per-user key store: defaults when never stored, and
// what is stored read back as it was.

#include "common/keystore.h"
#include "settings/keystoresettings.h"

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

}  // namespace
