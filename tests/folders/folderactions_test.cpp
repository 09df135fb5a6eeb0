// Copying and removing entries across two folders on disk, undoing it, and what the actions
// report when the disk refuses: unreadable sources, unwritable targets, a full disk, links.

#include "extract/unreadablefile.h"
#include "folders/folderactions.h"
#include "folders/twofolders.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A link's target as it is written, not followed.
QByteArray LinkTarget(const QString& path) {
  char target[4096];
  const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
  return length < 0 ? QByteArray("(no link)") : QByteArray(target, length);
}

QStringList FailureTexts(const TActionResult& result) {
  QStringList texts;
  for (const TActionFailure& failure : result.Failures) texts.append(failure.Path + QStringLiteral(": ") + failure.Reason);
  return texts;
}

class FolderActionsTest : public FolderTreesTest {
protected:
  // The trash of a data folder of the test's own.
  void SetUp() override {
    FolderTreesTest::SetUp();
    FSavedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(DataHome()));
  }
  void TearDown() override {
    qputenv("XDG_DATA_HOME", FSavedDataHome);
    FolderTreesTest::TearDown();
  }
  QString DataHome() const { return FDir.filePath(QStringLiteral("data")); }
  QString HomeTrash() const { return DataHome() + QStringLiteral("/Trash"); }

  void Compare() { Tree.emplace(CompareFolderTrees(Left(), Right())); }
  int Node(const QString& path) const {
    for (int node = 1; node < Tree->NodeCount(); ++node)
      if (Tree->Path(node) == path) return node;
    ADD_FAILURE() << "no node " << path.toStdString();
    return TFolderTree::kRoot;
  }
  QList<int> Nodes(const QStringList& paths) const {
    QList<int> nodes;
    for (const QString& path : paths) nodes.append(Node(path));
    return nodes;
  }
  // Takes the action's changes in, as the window will.
  TActionResult Applied(TActionResult result) {
    Tree->Apply(result.Changes);
    return result;
  }
  TActionResult Copy(const QStringList& paths, int from, bool confirmed = true) {
    return Applied(CopyAcross(*Tree, PlanCopy(*Tree, Nodes(paths), from), confirmed));
  }
  TActionResult Remove(const QStringList& paths, int side) {
    return Applied(RemoveToTrash(*Tree, PlanRemove(*Tree, Nodes(paths), side)));
  }
  TActionResult Undo(const TActionResult& action) { return Applied(UndoAction(*Tree, action.Undo)); }
  std::vector<std::string> TreeRows() const { return FolderTreesTest::Rows(Tree->Comparison()); }
  // The comparison as the tree holds it is the one a new listing finds.
  void ExpectListingAgrees() const {
    EXPECT_EQ(TreeRows(), FolderTreesTest::Rows(CompareFolderTrees(Left(), Right())));
  }

  std::optional<TFolderTree> Tree;
  QByteArray FSavedDataHome;
};

using TRows = std::vector<std::string>;

TEST_F(FolderActionsTest, CopiesCreateFilesAndFoldersKeepingTimesModesAndLinks) {
  const QDateTime time = QDateTime::currentDateTime().addDays(-3);
  Write(Left(), "docs/deep/new.txt", "fresh", time);
  QFile::setPermissions(Left() + QStringLiteral("/docs/deep/new.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  ASSERT_TRUE(QFile::link(QStringLiteral("docs/deep/new.txt"), Left() + QStringLiteral("/link")));
  ASSERT_TRUE(QFile::link(QStringLiteral("/nowhere/at/all"), Left() + QStringLiteral("/dangling")));
  Compare();
  const TActionResult copy = Copy({"docs", "link", "dangling"}, 0);
  EXPECT_TRUE(copy.Failures.isEmpty()) << FailureTexts(copy).join('\n').toStdString();
  EXPECT_EQ(TreeRows(), (TRows{"dangling|dangling|0", "docs/deep/new.txt|docs/deep/new.txt|0", "link|link|0"}))
      << "the folders made are on both sides now: no rows";
  const QFileInfo copied(Right() + QStringLiteral("/docs/deep/new.txt"));
  EXPECT_EQ(Read(copied.filePath()), "fresh");
  EXPECT_EQ(copied.lastModified(), time);
  EXPECT_EQ(copied.permissions(), QFileInfo(Left() + QStringLiteral("/docs/deep/new.txt")).permissions());
  EXPECT_EQ(LinkTarget(Right() + QStringLiteral("/dangling")), "/nowhere/at/all");
  EXPECT_EQ(LinkTarget(Right() + QStringLiteral("/link")), "docs/deep/new.txt");
  ExpectListingAgrees();

  const TActionResult undo = Undo(copy);
  EXPECT_TRUE(undo.Failures.isEmpty()) << FailureTexts(undo).join('\n').toStdString();
  EXPECT_EQ(QDir(Right()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
  EXPECT_EQ(TreeRows(), (TRows{"dangling||1", "docs||1", "docs/deep||1", "docs/deep/new.txt||1", "link||1"}));
  ExpectListingAgrees();
}

// What the other side holds is replaced only when the caller confirmed the list the plan names;
// the old file goes to the trash, and undoing brings it back.
TEST_F(FolderActionsTest, ReplacingNeedsConfirmationAndKeepsTheOldFileInTheTrash) {
  const QDateTime time = QDateTime::currentDateTime().addDays(-1);
  Write(Left(), "a.txt", "new text", time);
  Write(Right(), "a.txt", "old", time);
  Write(Left(), "b.txt", "only left");
  Compare();
  const TCopyPlan plan = PlanCopy(*Tree, {TFolderTree::kRoot}, 0);
  EXPECT_EQ(plan.ReplacingPaths, QStringList({"a.txt"}));
  EXPECT_EQ(plan.Entries.size(), 2);
  const TActionResult declined = Applied(CopyAcross(*Tree, plan, false));
  EXPECT_EQ(Read(Right() + QStringLiteral("/a.txt")), "old");
  EXPECT_EQ(Read(Right() + QStringLiteral("/b.txt")), "only left") << "new files need no question";
  EXPECT_TRUE(declined.Failures.isEmpty());

  const TActionResult replaced = Copy({"a.txt"}, 0);
  EXPECT_EQ(Read(Right() + QStringLiteral("/a.txt")), "new text");
  ASSERT_EQ(replaced.Undo.Steps.size(), 1);
  const QString trashed = QFile::decodeName(replaced.Undo.Steps[0].Replaced.FilesPath());
  EXPECT_EQ(trashed, HomeTrash() + QStringLiteral("/files/a.txt"));
  EXPECT_EQ(Read(trashed), "old");
  ExpectListingAgrees();

  Undo(replaced);
  EXPECT_EQ(Read(Right() + QStringLiteral("/a.txt")), "old");
  EXPECT_FALSE(QFileInfo::exists(trashed));
  EXPECT_EQ(TreeRows(), (TRows{"a.txt|a.txt|3", "b.txt|b.txt|0"}));
}

TEST_F(FolderActionsTest, AFolderCopiesWhatDiffersAndASelectedFileWhateverItIs) {
  const QDateTime time = QDateTime::currentDateTime().addDays(-1);
  for (const QString& root : {Left(), Right()}) Write(root, "sub/same.txt", root == Left() ? "abc" : "xyz", time);
  Write(Left(), "sub/new.txt", "n");
  Compare();
  EXPECT_EQ(PlanCopy(*Tree, Nodes({"sub"}), 0).Entries.size(), 1) << "equal by size and time: left alone";
  const TCopyPlan chosen = PlanCopy(*Tree, Nodes({"sub", "sub/same.txt"}), 0);
  EXPECT_EQ(chosen.Entries.size(), 2);
  EXPECT_EQ(chosen.ReplacingPaths, QStringList({"sub/same.txt"}));
  EXPECT_TRUE(PlanCopy(*Tree, Nodes({"sub/new.txt"}), 1).Entries.isEmpty()) << "nothing on the right to copy";
}

TEST_F(FolderActionsTest, RemovingMovesToTheTrashAndUndoingBringsItBack) {
  for (const QString& root : {Left(), Right()}) Write(root, "docs/pair.txt", "p");
  Write(Left(), "docs/inner/alone.txt", "a");
  Write(Left(), "keep.txt", "k");
  // A data folder that does not exist yet: the trash is made where it belongs.
  const QString dataHome = FDir.filePath(QStringLiteral("not/yet"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
  Compare();
  const TRemovePlan plan = PlanRemove(*Tree, Nodes({"docs", "docs/pair.txt"}), 0);
  EXPECT_EQ(plan.Paths, QStringList({"docs/"})) << "the folder is one item, what it holds goes with it";
  const TActionResult removal = Applied(RemoveToTrash(*Tree, plan));
  EXPECT_TRUE(removal.Failures.isEmpty()) << FailureTexts(removal).join('\n').toStdString();
  EXPECT_FALSE(QFileInfo::exists(Left() + QStringLiteral("/docs")));
  EXPECT_EQ(TreeRows(), (TRows{"|docs/pair.txt|2", "keep.txt||1"}));
  EXPECT_EQ(QDir(dataHome + QStringLiteral("/Trash/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList({"docs"}));
  EXPECT_EQ(Read(dataHome + QStringLiteral("/Trash/files/docs/inner/alone.txt")), "a");
  EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/files")));
  // A new listing also finds docs/ on the right only, a row the tree had no entry for.
  EXPECT_EQ(FolderTreesTest::Rows(CompareFolderTrees(Left(), Right())),
            (TRows{"|docs|2", "|docs/pair.txt|2", "keep.txt||1"}));

  const TActionResult undo = Undo(removal);
  EXPECT_TRUE(undo.Failures.isEmpty()) << FailureTexts(undo).join('\n').toStdString();
  EXPECT_EQ(Read(Left() + QStringLiteral("/docs/inner/alone.txt")), "a");
  EXPECT_EQ(TreeRows(), (TRows{"docs/inner||1", "docs/inner/alone.txt||1", "docs/pair.txt|docs/pair.txt|0", "keep.txt||1"}));
  EXPECT_TRUE(QDir(dataHome + QStringLiteral("/Trash/info")).isEmpty()) << "the trash's records go with the files";
  ExpectListingAgrees();
}

// Nothing is written or removed through a link that leads out of the compared folder; a link to a
// folder inside it is passed.
TEST_F(FolderActionsTest, NeverWritesOrRemovesThroughALinkLeadingOutOfTheFolder) {
  const QString outside = FDir.filePath(QStringLiteral("outside"));
  Write(outside, "theirs.txt", "t");
  Write(Left(), "out/mine.txt", "m");
  Write(Left(), "real/inner.txt", "i");
  Write(Right(), "real/other.txt", "o");
  ASSERT_TRUE(QFile::link(outside, Right() + QStringLiteral("/out")));
  ASSERT_TRUE(QFile::link(QStringLiteral("real"), Right() + QStringLiteral("/alias")));
  Write(Left(), "alias/through.txt", "a");
  Compare();  // the right tree lists "out" as a link, not walked

  const TActionResult copy = Copy({"out/mine.txt", "alias/through.txt"}, 0);
  const QString outsideReason = QStringLiteral("It lies outside the compared folder, behind a symbolic link.");
  EXPECT_EQ(FailureTexts(copy), QStringList({"out/mine.txt: " + outsideReason}));
  EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/mine.txt")));
  EXPECT_EQ(Read(Right() + QStringLiteral("/real/through.txt")), "a");

  // Removing the link removes the link, never what it leads to.
  const TRemovePlan plan = PlanRemove(*Tree, Nodes({"out"}), 1);
  EXPECT_EQ(plan.Items, QList<QByteArray>({"out"}));
  const TActionResult removal = Applied(RemoveToTrash(*Tree, plan));
  EXPECT_TRUE(removal.Failures.isEmpty()) << FailureTexts(removal).join('\n').toStdString();
  EXPECT_FALSE(QFileInfo(Right() + QStringLiteral("/out")).isSymLink());
  EXPECT_EQ(Read(outside + QStringLiteral("/theirs.txt")), "t");
  Undo(removal);
  EXPECT_EQ(LinkTarget(Right() + QStringLiteral("/out")), QFile::encodeName(outside));
}

// git difftool -d hands the working tree over as links to its files: a link against a file is
// compared by what it leads to, and a copy into it reaches the working file; the link stays, and
// undo puts the old working file back.
TEST_F(FolderActionsTest, ACopyOverALinkToAFileWritesTheFileItNames) {
  const QString work = FDir.filePath(QStringLiteral("work"));
  const QDateTime time = QDateTime::currentDateTime().addDays(-1);
  Write(work, "same.c", "same", time.addSecs(-60));
  Write(work, "edited.c", "working copy");
  Write(Left(), "same.c", "same", time);
  Write(Left(), "edited.c", "from the left", time);
  for (const char* name : {"same.c", "edited.c"})
    ASSERT_TRUE(QFile::link(work + QLatin1Char('/') + QLatin1String(name), Right() + QLatin1Char('/') + QLatin1String(name)));
  Compare();
  EXPECT_EQ(TreeRows(), (TRows{"edited.c|edited.c new|3", "same.c|same.c|0"})) << "only what really differs";
  const TActionResult copy = Copy({"edited.c"}, 0);
  EXPECT_TRUE(copy.Failures.isEmpty()) << FailureTexts(copy).join('\n').toStdString();
  EXPECT_EQ(LinkTarget(Right() + QStringLiteral("/edited.c")), QFile::encodeName(work + QStringLiteral("/edited.c")));
  EXPECT_EQ(Read(work + QStringLiteral("/edited.c")), "from the left");
  EXPECT_EQ(QFileInfo(work + QStringLiteral("/edited.c")).lastModified(), time);
  ExpectListingAgrees();
  const TActionResult undo = Undo(copy);
  EXPECT_TRUE(undo.Failures.isEmpty()) << FailureTexts(undo).join('\n').toStdString();
  EXPECT_EQ(Read(work + QStringLiteral("/edited.c")), "working copy");
  EXPECT_EQ(LinkTarget(Right() + QStringLiteral("/edited.c")), QFile::encodeName(work + QStringLiteral("/edited.c")));
  ExpectListingAgrees();
}

// Each file that cannot be copied or removed is reported with its reason; the others are handled.
TEST_F(FolderActionsTest, ReportsUnreadableSourcesAndUnwritableTargets) {
  Write(Left(), "locked.txt", "secret");
  Write(Left(), "fine.txt", "f");
  Write(Left(), "sealed/new.txt", "n");
  Write(Right(), "sealed/old.txt", "o");
  Compare();
  const QString sealed = Right() + QStringLiteral("/sealed");
  ASSERT_TRUE(unreadable::MakeUnreadable(Left() + QStringLiteral("/locked.txt")));
  ASSERT_TRUE(QFile::setPermissions(sealed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  TActionResult copy, removal;
  {
    const unreadable::TPermissionsHonoured honoured;
    copy = Copy({"locked.txt", "fine.txt", "sealed/new.txt"}, 0);
    removal = Remove({"sealed/old.txt"}, 1);
  }
  QFile::setPermissions(sealed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(FailureTexts(copy), QStringList({"locked.txt: " + Reason(EACCES), "sealed/new.txt: " + Reason(EACCES)}));
  EXPECT_EQ(Read(Right() + QStringLiteral("/fine.txt")), "f");
  EXPECT_EQ(QDir(sealed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"old.txt"}))
      << "no temporary file left behind";
  ASSERT_EQ(removal.Failures.size(), 1);
  EXPECT_EQ(Read(sealed + QStringLiteral("/old.txt")), "o");
  EXPECT_EQ(TreeRows(), (TRows{"fine.txt|fine.txt|0", "locked.txt||1", "sealed/new.txt||1", "|sealed/old.txt|2"}));
}

TEST_F(FolderActionsTest, AFolderInTheWayIsNotReplaced) {
  Write(Left(), "thing", "a file");
  Write(Right(), "thing/inner.txt", "x");
  Compare();
  const TActionResult copy = Copy({"thing"}, 0);
  EXPECT_EQ(FailureTexts(copy), QStringList({"thing: A folder of that name is in the way."}));
  EXPECT_EQ(Read(Right() + QStringLiteral("/thing/inner.txt")), "x");
}

// A copy is removed by undo only while it is the file the copy wrote: an edit that kept its size
// and modification time still moved its change time; a file put in its place is another inode.
TEST_F(FolderActionsTest, UndoLeavesACopyThatChangedSince) {
  const QDateTime time = QDateTime::currentDateTime().addDays(-1);
  const struct {
    const char* Name;
    std::function<void(const QString&)> Change;
    QByteArray After;
  } cases[] = {
      {"edited", [](const QString& path) { Write(QFileInfo(path).path(), QFileInfo(path).fileName(), "edited afterwards"); },
       "edited afterwards"},
      {"same size and time",
       [&](const QString& path) { Write(QFileInfo(path).path(), QFileInfo(path).fileName(), "COPIED", time); }, "COPIED"},
      {"another file in its place",
       [&](const QString& path) {
         Write(QFileInfo(path).path(), QStringLiteral("other"), "CoPiEd", time);
         ASSERT_EQ(::rename(QFile::encodeName(QFileInfo(path).path() + QStringLiteral("/other")).constData(),
                            QFile::encodeName(path).constData()), 0);
       },
       "CoPiEd"},
      {"mode changed", [](const QString& path) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0); },
       "copied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QFile::remove(Right() + QStringLiteral("/a.txt"));
    Write(Left(), "a.txt", "copied", time);
    Compare();
    const TActionResult copy = Copy({"a.txt"}, 0);
    ASSERT_TRUE(copy.Failures.isEmpty());
    c.Change(Right() + QStringLiteral("/a.txt"));
    const TActionResult undo = Undo(copy);
    EXPECT_EQ(FailureTexts(undo), QStringList({"a.txt: It was changed since it was copied."}));
    EXPECT_EQ(Read(Right() + QStringLiteral("/a.txt")), c.After);
  }
  // Unchanged, it goes.
  QFile::remove(Right() + QStringLiteral("/a.txt"));
  Compare();
  const TActionResult copy = Copy({"a.txt"}, 0);
  EXPECT_TRUE(Undo(copy).Failures.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Right() + QStringLiteral("/a.txt")));
}

// Copies keep what the file was: owner and group where the process may set them, setuid and
// setgid with them; the folders a copy makes take their sources' modes and times.
TEST_F(FolderActionsTest, CopiesKeepOwnerSpecialBitsAndFolderModesAndTimes) {
  const QByteArray left = QFile::encodeName(Left());
  Write(Left(), "tree/deep/tool", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(left + "/tree/deep/tool", 04755), 0);
  ASSERT_EQ(::chmod(left + "/tree/deep", 0750), 0);
  ASSERT_EQ(::chmod(left + "/tree", 02710), 0);
  const bool root = ::geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  if (root) {
    ASSERT_EQ(::lchown(left + "/tree/deep/tool", kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(left + "/tree/deep/tool", 04755), 0);  // chown drops setuid
  }
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, left + "/tree/deep", old, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, left + "/tree", old, 0), 0);
  Compare();
  const TActionResult copy = Copy({"tree"}, 0);
  ASSERT_TRUE(copy.Failures.isEmpty()) << FailureTexts(copy).join('\n').toStdString();
  const QByteArray right = QFile::encodeName(Right());
  struct stat tool {}, deep {}, tree {};
  ASSERT_EQ(::lstat(right + "/tree/deep/tool", &tool), 0);
  ASSERT_EQ(::lstat(right + "/tree/deep", &deep), 0);
  ASSERT_EQ(::lstat(right + "/tree", &tree), 0);
  EXPECT_EQ(deep.st_mode & 07777, 0750u);
  EXPECT_EQ(tree.st_mode & 07777, 02710u);
  EXPECT_EQ(deep.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(tree.st_mtim.tv_sec, 1000000000);
  if (!root) {
    EXPECT_EQ(tool.st_mode & 07777, 04755u) << "the user's own file keeps setuid";
    return;
  }
  EXPECT_EQ(tool.st_uid, kNobody);
  EXPECT_EQ(tool.st_gid, kNobody);
  EXPECT_EQ(tool.st_mode & 07777, 04755u);
}

// A disk that fills up: the copy fails with the system's reason, no partial file is left, and a
// file it was to replace stays as it was. A small file system of its own is mounted for it.
TEST_F(FolderActionsTest, AFullDiskLeavesTheTargetAsItWas) {
  const QString disk = Right();
  if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system to fill (needs root): " << std::strerror(errno);
  }
  struct TUnmount {
    QByteArray Path;
    ~TUnmount() { ::umount2(Path.constData(), MNT_DETACH); }
  } unmount{QFile::encodeName(disk)};
  Write(Left(), "big.bin", QByteArray(256 * 1024, 'b'));
  Write(Left(), "small.txt", QByteArray(8192, 's'));
  Write(Right(), "small.txt", "old");
  Write(Left(), "tiny.txt", "t");
  Compare();
  // One page of room is left: enough for tiny.txt, not for small.txt's two.
  Write(Right(), "filler", QByteArray(56 * 1024, 'f'));
  const TActionResult copy = Copy({"big.bin", "small.txt", "tiny.txt"}, 0);
  EXPECT_EQ(FailureTexts(copy), QStringList({"big.bin: " + Reason(ENOSPC), "small.txt: " + Reason(ENOSPC)}));
  EXPECT_EQ(Read(Right() + QStringLiteral("/small.txt")), "old");
  EXPECT_EQ(Read(Right() + QStringLiteral("/tiny.txt")), "t");
  EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList({"filler", "small.txt", "tiny.txt"}));
}

}  // namespace
