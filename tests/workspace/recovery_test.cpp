// Recovery files: what a comparison with unsaved changes leaves on disk, which of its sides are
// written again after a change, and how the next start reads it back and restores it.

#include "workspace/recovery.h"

#include "../text/tempfolder.h"

#include <QDataStream>
#include <QDir>
#include <QMap>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// The one name of the map that is not the given one.
QString OtherName(const QMap<QString, TFileStamp>& files, const QString& name) {
  return files.firstKey() == name ? files.lastKey() : files.firstKey();
}

class RecoveryFilesTest : public ::testing::Test {
protected:
  void SetUp() override { QDir(Folder()).removeRecursively(); }

  static QString Folder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
  }
  static QStringList Names(const QString& pattern) { return QDir(Folder()).entryList({pattern}, QDir::Files); }
  // The side files by name, with the state each is in on disk.
  static QMap<QString, TFileStamp> SideFiles() {
    QMap<QString, TFileStamp> files;
    for (const QString& name : Names(QStringLiteral("*.side"))) files.insert(name, StampOf(QDir(Folder()).filePath(name)));
    return files;
  }

  void Compare(const QByteArray& left, const QByteArray& right) {
    Left = Files.Write(QStringLiteral("left.txt"), left);
    Right = Files.Write(QStringLiteral("right.txt"), right);
    Comparison.CompareTextFiles(Left, Right);
  }
  // The second line typed over.
  void Edit(TSide side, const QString& text = QStringLiteral("zwei")) { Comparison.CommitLineEdit(side, 1, text); }
  // What the next start finds: this program has ended and its lock is gone.
  TRecoveryFile KeptFile() {
    Keeper->WriteNow();
    Keeper.reset();
    const QList<TRecoveryFile> found = OrphanedRecoveryFiles();
    EXPECT_EQ(found.size(), 1);
    return found.value(0);
  }
  QByteArray Bytes(const TTextComparison& comparison, TSide side) const {
    return comparison.Text(side).Bytes(comparison.SaveEncoder(side));
  }

  TTempFolder Files;
  QString Left, Right;
  TTextComparison Comparison;
  std::unique_ptr<TRecoveryKeeper> Keeper = std::make_unique<TRecoveryKeeper>(Comparison);
};

// Mixed breaks, a lone CR before an empty line, a byte that does not decode, no final break.
const QByteArray kTricky("one\r\ntwo\n\xC3\xA9t\xE9\r\r\nlast");
const QByteArray kTrickyEdited("one\r\nzwei\n\xC3\xA9t\xE9\r\r\nlast");

struct TKeptCase {
  const char* Name;
  bool EditLeft, EditRight;
};

void PrintTo(const TKeptCase& c, std::ostream* out) { *out << c.Name; }

class KeptPairTest : public RecoveryFilesTest, public ::testing::WithParamInterface<TKeptCase> {};

// An edited side comes back from its side file, one without changes from its own file: each byte
// for byte as it was, with its unsaved flag.
TEST_P(KeptPairTest, ComesBackByteForByte) {
  Compare(kTricky, "a\rb\r\r\n\xFF\n");
  if (GetParam().EditLeft) Edit(sdLeft);
  if (GetParam().EditRight) Edit(sdRight, QStringLiteral("\xE4"));
  const TRecoveryFile kept = KeptFile();
  TTextComparison restored;
  EXPECT_EQ(restored.RestoreComparison(kept.Sides), TRestoreNotes({rnNone, rnNone}));
  EXPECT_EQ(Bytes(restored, sdLeft), GetParam().EditLeft ? kTrickyEdited : kTricky);
  for (TSide side : AllSides()) {
    EXPECT_EQ(Bytes(restored, side), Bytes(Comparison, side)) << side;
    EXPECT_EQ(restored.SideHasUnsavedChanges(side), Comparison.SideHasUnsavedChanges(side)) << side;
    EXPECT_EQ(restored.Source(side), Comparison.Source(side)) << side;
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, KeptPairTest,
                         ::testing::Values(TKeptCase{"LeftEdited", true, false}, TKeptCase{"RightEdited", false, true},
                                           TKeptCase{"BothEdited", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A side's text is written once per change of it: a side without unsaved changes has no side
// file, a side that did not change keeps its file untouched, and a swap writes no text at all.
TEST_F(RecoveryFilesTest, OnlyTheSideThatChangedIsWritten) {
  Compare("a\nb\n", "a\nc\n");
  Edit(sdLeft);
  Keeper->WriteNow();
  const QMap<QString, TFileStamp> leftOnly = SideFiles();
  ASSERT_EQ(leftOnly.size(), 1) << "the right side is in its own file";

  Edit(sdRight);
  Keeper->WriteNow();
  const QMap<QString, TFileStamp> both = SideFiles();
  ASSERT_EQ(both.size(), 2);
  // The user's text is the user's alone, whatever the umask.
  for (const QString& name : Names(QStringLiteral("*.side")) + Names(QStringLiteral("*.rec"))) {
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(QDir(Folder()).filePath(name)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << name.toStdString();
  }
  const QString first = leftOnly.firstKey(), second = OtherName(both, first);
  EXPECT_EQ(both.value(first), leftOnly.first()) << "the left side was not written again";

  Comparison.SwapSides();
  Keeper->WriteNow();
  EXPECT_EQ(SideFiles(), both);

  Edit(sdRight, QStringLiteral("drei"));  // the side first edited, now on the right
  Keeper->WriteNow();
  const QMap<QString, TFileStamp> afterEdit = SideFiles();
  ASSERT_EQ(afterEdit.size(), 2);
  EXPECT_FALSE(afterEdit.contains(first)) << "the text it held is gone";
  EXPECT_EQ(afterEdit.value(second), both.value(second));

  Comparison.SaveSide(sdLeft, Comparison.Source(sdLeft).Path);
  Keeper->WriteNow();
  EXPECT_EQ(SideFiles().keys(), QStringList({OtherName(afterEdit, second)}));

  const TRecoveryFile kept = KeptFile();
  EXPECT_TRUE(kept.Sides[sdLeft].InItsFile);
  EXPECT_EQ(kept.Sides[sdRight].State.Text.Texts(), QStringList({"a", "drei"}));
  RemoveRecoveryFile(kept.Path);

  // Once nothing is unsaved, no file is left.
  Keeper = std::make_unique<TRecoveryKeeper>(Comparison);
  Keeper->WriteNow();
  EXPECT_EQ(Names(QStringLiteral("*.rec")).size(), 1);
  EXPECT_EQ(SideFiles().size(), 1);
  Comparison.SaveSide(sdRight, Comparison.Source(sdRight).Path);
  Keeper.reset();
  EXPECT_TRUE(Names(QStringLiteral("*.rec")).isEmpty());
  EXPECT_TRUE(SideFiles().isEmpty());
}

struct TDiskCase {
  const char* Name;
  std::function<void(const QString&)> Change;
  TRestoreNote Note;
  QStringList Lines;
};

void PrintTo(const TDiskCase& c, std::ostream* out) { *out << c.Name; }

class SideInItsFileTest : public RecoveryFilesTest, public ::testing::WithParamInterface<TDiskCase> {};

// A side left in its file is read from it; a file changed since is shown as it is now, one gone
// leaves the side empty, and either is noted. The kept side is restored all the same.
TEST_P(SideInItsFileTest, IsReadFromItsFileAndNotedWhenNotAsItWas) {
  Compare("one\ntwo\n", "one\nright\n");
  Edit(sdLeft);
  const TRecoveryFile kept = KeptFile();
  ASSERT_TRUE(kept.Sides[sdRight].InItsFile);
  GetParam().Change(Right);
  TTextComparison restored;
  EXPECT_EQ(restored.RestoreComparison(kept.Sides), TRestoreNotes({rnNone, GetParam().Note}));
  EXPECT_EQ(restored.Lines(sdRight), GetParam().Lines);
  EXPECT_FALSE(restored.SideHasUnsavedChanges(sdRight));
  EXPECT_EQ(restored.Source(sdRight).Path, Right);
  EXPECT_EQ(restored.Lines(sdLeft), QStringList({"one", "zwei"}));
  EXPECT_TRUE(restored.SideHasUnsavedChanges(sdLeft));
}

INSTANTIATE_TEST_SUITE_P(
    Disk, SideInItsFileTest,
    ::testing::Values(TDiskCase{"AsKept", [](const QString&) {}, rnNone, {"one", "right"}},
                      TDiskCase{"Changed", [](const QString& path) { WriteFile(path, "one\nlater\nmore\n"); },
                                rnFileChanged, {"one", "later", "more"}},
                      TDiskCase{"Removed", [](const QString& path) { QFile::remove(path); }, rnFileUnreadable, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A file of the format before side files: each side's text inside it.
TEST_F(RecoveryFilesTest, TheFormatWithTextsInsideIsStillRead) {
  Right = Files.Write(QStringLiteral("right.txt"), "on disk\n");
  QDir().mkpath(Folder());
  QFile earlier(QDir(Folder()).filePath(QStringLiteral("1-1.rec")));
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  QDataStream out(&earlier);
  out.setVersion(QDataStream::Qt_6_0);
  out << quint32(0x56524356) << quint32(2) << QDateTime::currentDateTimeUtc();
  const QByteArray left("a\r\nb\rc");
  out << Files.Path(QStringLiteral("left.txt")) << false << true << quint8(1) << false << QStringLiteral("UTF-8")
      << qint64(left.size());
  out.writeRawData(left.constData(), int(left.size()));
  out << Right << false << false << quint8(1) << false << QStringLiteral("UTF-8") << qint64(4);
  out.writeRawData("kept", 4);
  earlier.close();

  const QList<TRecoveryFile> found = OrphanedRecoveryFiles();
  ASSERT_EQ(found.size(), 1);
  TTextComparison restored;
  EXPECT_EQ(restored.RestoreComparison(found[0].Sides), TRestoreNotes({rnNone, rnNone}));
  EXPECT_EQ(Bytes(restored, sdLeft), left);
  EXPECT_TRUE(restored.SideHasUnsavedChanges(sdLeft));
  EXPECT_EQ(restored.Lines(sdRight), QStringList({"on disk"})) << "a side without changes is read from its file";
}

struct TDamageCase {
  const char* Name;
  std::function<void(QFile&)> Damage;
};

void PrintTo(const TDamageCase& c, std::ostream* out) { *out << c.Name; }

class DamagedSideFileTest : public RecoveryFilesTest, public ::testing::WithParamInterface<TDamageCase> {};

// A recovery file whose side file is missing or damaged is left out, and stays on disk.
TEST_P(DamagedSideFileTest, LeavesTheRecoveryFileOut) {
  Compare("a\nb\n", "a\nc\n");
  Edit(sdLeft);
  Keeper->WriteNow();
  Keeper.reset();
  const QStringList sides = Names(QStringLiteral("*.side"));
  ASSERT_EQ(sides.size(), 1);
  QFile side(QDir(Folder()).filePath(sides[0]));
  GetParam().Damage(side);
  side.close();
  EXPECT_TRUE(OrphanedRecoveryFiles().isEmpty());
  EXPECT_EQ(Names(QStringLiteral("*.rec")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedSideFileTest,
    ::testing::Values(TDamageCase{"Missing", [](QFile& file) { file.remove(); }},
                      TDamageCase{"Shorter", [](QFile& file) { file.resize(file.size() - 1); }},
                      TDamageCase{"Longer",
                                  [](QFile& file) {
                                    ASSERT_TRUE(file.open(QIODevice::Append));
                                    file.write("x");
                                  }},
                      TDamageCase{"NotASideFile",
                                  [](QFile& file) {
                                    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                    file.write("XXXX");
                                  }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Side files go with their recovery file; those of a program that ended before naming them go when
// the files are listed, those of a program that runs stay.
TEST_F(RecoveryFilesTest, SideFilesGoWithTheirRecoveryFile) {
  Compare("a\nb\n", "a\nc\n");
  Edit(sdLeft);
  Keeper->WriteNow();
  QDir().mkpath(Folder());
  const QString stale = QDir(Folder()).filePath(QStringLiteral("1-1.1.side"));
  WriteFile(stale, "VRCS");
  EXPECT_TRUE(OrphanedRecoveryFiles().isEmpty()) << "a running program's file is not offered";
  EXPECT_FALSE(QFile::exists(stale));
  EXPECT_EQ(SideFiles().size(), 1);
  RemoveRecoveryFile(Keeper->FilePath());
  EXPECT_TRUE(Names(QStringLiteral("*.rec")).isEmpty());
  EXPECT_TRUE(SideFiles().isEmpty());
}

}  // namespace
