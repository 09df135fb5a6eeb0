// Resolutions of unfinished merges kept for the next session of the same merge: written for the
// user alone, read back as written, found by the three inputs' contents, removed after 30 days,
// and kept or forgotten by the merge comparison as it is saved or its changes are discarded.

#include "workspace/keptmerges.h"
#include "workspace/mergecomparison.h"

#include "../text/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TMergeTexts Texts(const QByteArray& local, const QByteArray& base, const QByteArray& remote) {
  TMergeTexts texts;
  texts[msLocal] = std::make_shared<const TMergeText>(local, QStringLiteral("local.txt"));
  texts[msBase] = std::make_shared<const TMergeText>(base, QStringLiteral("base.txt"));
  texts[msRemote] = std::make_shared<const TMergeText>(remote, QStringLiteral("remote.txt"));
  return texts;
}

int ModeOf(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

class KeptMergesTest : public ::testing::Test {
protected:
  void SetUp() override { QDir(KeptMergesFolder()).removeRecursively(); }
  void TearDown() override { QDir(KeptMergesFolder()).removeRecursively(); }
};

TEST_F(KeptMergesTest, ResolutionsAreKeptForTheUserAloneAndReadBackAsWritten) {
  const TResolutions resolutions{
      {1, ccRemote, {TKeptPiece{msRemote, 1, 2, std::nullopt, -1}}},
      {4, ccLocalRemote,
       {TKeptPiece{msLocal, 3, 1, std::nullopt, -1}, TKeptPiece{msLocal, 4, 1, QStringLiteral("\t\"typed\" \u00E9 \U0001F600"), int(lbCRLF)},
        TKeptPiece{msRemote, 5, 1, QStringLiteral(""), -1}}},
      {6, ccMerge, {TKeptPiece{msBase, 0, 1, QStringLiteral("x"), int(lbNone)}}}};
  const QString key = QStringLiteral("0123abcd");
  EXPECT_FALSE(KeptResolutions(key).has_value());
  ASSERT_TRUE(KeepResolutions(key, resolutions));
  EXPECT_EQ(KeptResolutions(key), resolutions);
  EXPECT_EQ(ModeOf(KeptMergesFolder()), 0700);
  EXPECT_EQ(ModeOf(QFileInfo(KeptMergesFolder()).absolutePath()), 0700);
  const QStringList files = QDir(KeptMergesFolder()).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(ModeOf(KeptMergesFolder() + QLatin1Char('/') + files[0]), 0600);
  // Nothing left to keep: what was kept goes.
  ASSERT_TRUE(KeepResolutions(key, {}));
  EXPECT_FALSE(KeptResolutions(key).has_value());
  ASSERT_TRUE(KeepResolutions(key, resolutions));
  ForgetResolutions(key);
  EXPECT_FALSE(KeptResolutions(key).has_value());
  // A damaged file is no resolutions.
  ASSERT_TRUE(KeepResolutions(key, resolutions));
  QFile damaged(KeptMergesFolder() + QLatin1Char('/') + files[0]);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write("{\"format\": 1, \"chunks\": [");
  damaged.close();
  EXPECT_FALSE(KeptResolutions(key).has_value());
}

TEST_F(KeptMergesTest, TheKeyIsMadeOfTheThreeContentsAndTheOptions) {
  const QByteArray local = "a\nB\n", base = "a\nb\n", remote = "a\nb2\n";
  const QString key = MergeKey(Texts(local, base, remote), {});
  // The same contents under other names: the same merge.
  TMergeTexts renamed;
  renamed[msLocal] = std::make_shared<const TMergeText>(local, QStringLiteral("story_LOCAL_123.txt"));
  renamed[msBase] = std::make_shared<const TMergeText>(base, QStringLiteral("story_BASE_123.txt"));
  renamed[msRemote] = std::make_shared<const TMergeText>(remote, QStringLiteral("story_REMOTE_123.txt"));
  EXPECT_EQ(MergeKey(renamed, {}), key);
  const struct {
    const char* Name;
    TMergeTexts Texts;
    TDiffOptions Options;
  } others[] = {
      {"LOCAL differs", Texts("a\nB!\n", base, remote), {}},
      {"BASE differs", Texts(local, "a\nb\r\n", remote), {}},
      {"REMOTE differs", Texts(local, base, "a\nb3\n"), {}},
      {"a line moves to the next text", Texts("a\nB\na\n", "b\n", remote), {}},
      {"a byte-order mark", Texts("\xEF\xBB\xBF" "a\nB\n", base, remote), {}},
      {"another option", Texts(local, base, remote), TDiffOptions{true}},
  };
  for (const auto& other : others) EXPECT_NE(MergeKey(other.Texts, other.Options), key) << other.Name;
}

TEST_F(KeptMergesTest, ResolutionsKeptLongerThanThirtyDaysAreRemoved) {
  const TResolutions resolutions{{1, ccLocal, {TKeptPiece{msLocal, 1, 1, std::nullopt, -1}}}};
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (const auto& [key, age] : {std::pair{QStringLiteral("old"), 31}, {QStringLiteral("recent"), 29}}) {
    ASSERT_TRUE(KeepResolutions(key, resolutions));
    QFile file(KeptMergesFolder() + QLatin1Char('/') + key + QStringLiteral(".merge"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(now.addDays(-age), QFileDevice::FileModificationTime));
  }
  RemoveOldResolutions(now);
  EXPECT_FALSE(KeptResolutions(QStringLiteral("old")).has_value());
  EXPECT_TRUE(KeptResolutions(QStringLiteral("recent")).has_value());
}

// The merge comparison keeps what a save with conflicts left or a discard would lose, offers it to
// the next session of the same three files, and forgets it once the merge is saved finished.
class KeptMergeComparisonTest : public KeptMergesTest {
protected:
  void SetUp() override {
    KeptMergesTest::SetUp();
    // Two conflicts: b and e.
    for (const auto& [name, text] : {std::pair{"local.txt", "a\nB\nc\nd\nE1\nf\n"}, {"base.txt", "a\nb\nc\nd\ne\nf\n"},
                                     {"remote.txt", "a\nb2\nc\nd\nE2\nf\n"}})
      Files.Write(QString::fromLatin1(name), text);
  }
  std::unique_ptr<TMergeComparison> Open(const QString& output) {
    auto merge = std::make_unique<TMergeComparison>();
    QSignalSpy opened(merge.get(), &TMergeComparison::Opened);
    merge->Open(Files.Path(QStringLiteral("local.txt")), Files.Path(QStringLiteral("base.txt")),
                Files.Path(QStringLiteral("remote.txt")), output);
    EXPECT_TRUE(opened.wait(10000));
    return merge;
  }

  TTempFolder Files;
};

TEST_F(KeptMergeComparisonTest, ASessionResumesWhatTheLastOneLeftUnfinished) {
  const QString output = Files.Path(QStringLiteral("merged.txt"));
  auto first = Open(output);
  EXPECT_EQ(first->KeptResolutionCount(), 0);
  TMergeDocument& document = first->Document();
  const qsizetype conflict = document.NextConflict(-1);
  ASSERT_TRUE(document.Choose(conflict, ccRemote));
  first->Save();  // with a conflict left: written with markers, and kept
  EXPECT_TRUE(QFile(output).exists());
  const TResolutions resolved = document.Resolutions();
  first.reset();

  auto second = Open(output);
  ASSERT_EQ(second->KeptResolutionCount(), 1);
  ASSERT_TRUE(second->ResumeKeptResolutions());
  EXPECT_EQ(second->KeptResolutionCount(), 0);
  EXPECT_EQ(second->Document().Resolutions(), resolved);
  EXPECT_EQ(second->Document().ConflictsLeft(), 1);
  EXPECT_TRUE(second->UnsavedChanges()) << "the output file was put back without them";
  // The other conflict too, then the changes are discarded: both are kept all the same.
  ASSERT_TRUE(second->Document().Choose(second->Document().NextConflict(-1), ccLocal));
  second->DiscardUnsavedChanges();
  second.reset();

  auto third = Open(output);
  ASSERT_EQ(third->KeptResolutionCount(), 2);
  third->DeclineKeptResolutions();
  EXPECT_EQ(third->Document().ConflictsLeft(), 2);
  third.reset();

  // Declined, they are still kept; a merge saved finished forgets them.
  auto fourth = Open(output);
  ASSERT_EQ(fourth->KeptResolutionCount(), 2);
  ASSERT_TRUE(fourth->ResumeKeptResolutions());
  EXPECT_EQ(fourth->Document().ConflictsLeft(), 0);
  fourth->Save();
  EXPECT_TRUE(fourth->SavedWithoutConflicts());
  QFile merged(output);
  ASSERT_TRUE(merged.open(QIODevice::ReadOnly));
  EXPECT_EQ(merged.readAll(), QByteArray("a\nb2\nc\nd\nE1\nf\n"));
  fourth.reset();
  EXPECT_EQ(Open(output)->KeptResolutionCount(), 0);
  EXPECT_TRUE(QDir(KeptMergesFolder()).entryList(QDir::Files).isEmpty());
}

}  // namespace
