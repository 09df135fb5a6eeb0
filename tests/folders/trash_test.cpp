// The desktop's trash: one entry per item (a folder whole, with modes, times, empty folders and
// links of every kind), the record's Path percent-encoded, names that clash or are long, the trash
// of another file system used only when it is what it must be, and trash-cli as a real client.

#include "folders/trash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <cstring>
#include <ftw.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Paths reach the system calls as the bytes that QFile::encodeName makes of them.
QByteArray Bytes(const QString& path) { return QFile::encodeName(path); }

// lstat describes a link itself, not its target. When the call fails, the mode is set to 0, so
// mode and S_ISDIR checks fail rather than pass on a missing entry.
struct stat Stat(const QByteArray& path) {
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0) info.st_mode = 0;
  return info;
}

// readlink writes no terminating zero, so the returned length bounds the copy. "(no link)" stands
// for any failure and matches no expected target.
QByteArray LinkTarget(const QByteArray& path) {
  char target[4096];
  const ssize_t length = ::readlink(path.constData(), target, sizeof target);
  return length < 0 ? QByteArray("(no link)") : QByteArray(target, length);
}

// "(missing)" stands for a file that cannot be opened, so a comparison with the expected content
// fails.
QByteArray Read(const QByteArray& path) {
  QFile file(QFile::decodeName(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// An ASSERT here ends only this helper, but the failure is still recorded for the test.
void WriteFile(const QByteArray& path, const QByteArray& content) {
  QFile file(QFile::decodeName(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

// Sets both the access and the modification time to whole seconds; AT_SYMLINK_NOFOLLOW makes it
// set a link's own times.
void SetTime(const QByteArray& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class TrashTest : public ::testing::Test {
protected:
  // XDG_DATA_HOME is pointed into the temporary folder, so trashed items land in data/Trash there,
  // as HomeTrash names it. The previous value is saved first.
  void SetUp() override {
    FSavedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", Data());
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(Work())));
  }
  // Puts the saved value back, then empties the temporary folder. nftw walks depth first, so each
  // folder is removed after its contents. With FTW_PHYS it does not follow links, so loop and the
  // link to /etc are removed as links. The root, at level 0, is left in place. Multiplying by 0
  // keeps the walk going after a failed remove.
  void TearDown() override {
    qputenv("XDG_DATA_HOME", FSavedDataHome);
    ::nftw(Bytes(FDir.path()).constData(),
           [](const char* path, const struct stat*, int, FTW* at) { return at->level > 0 ? ::remove(path) * 0 : 0; }, 16,
           FTW_DEPTH | FTW_PHYS);
  }
  QByteArray Data() const { return Bytes(FDir.filePath(QStringLiteral("data"))); }
  QByteArray HomeTrash() const { return Data() + "/Trash"; }
  QByteArray Work() const { return Bytes(FDir.filePath(QStringLiteral("work"))); }

  // Trashes the entry of the folder; the item, or an empty one with the error printed.
  TTrashedItem Trash(const QByteArray& folder, const QByteArray& name) {
    // The folder is opened as a descriptor and also resolved by realpath, and MoveEntryToTrash
    // gets both along with the name. If either step fails, a failure is added and the item
    // returned is empty.
    const int fd = ::open(folder.constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    TTrashedItem item;
    QString error;
    char real[PATH_MAX];
    if (!::realpath(folder.constData(), real) || !MoveEntryToTrash(fd, real, name, item, error))
      ADD_FAILURE() << "cannot trash " << name.constData() << ": " << error.toStdString();
    ::close(fd);
    return item;
  }
  // The entry comes back into the given folder under the given name, and the descriptor is closed
  // whatever the outcome.
  bool Restore(const TTrashedItem& item, const QByteArray& folder, const QByteArray& name, QString& error) {
    const int fd = ::open(folder.constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    const bool restored = RestoreEntryFromTrash(item, fd, name, error);
    ::close(fd);
    return restored;
  }

  // Holds data, work and, in TopTrashTest, volume; its path is the root that TearDown empties.
  QTemporaryDir FDir;
  QByteArray FSavedDataHome;
};

// A folder goes whole, as one item: its mode, times, an empty folder inside, a dangling link, a
// link loop and a link out of it; undo brings it back the same, and the record goes.
TEST_F(TrashTest, AFolderIsOneItemAndComesBackWhole) {
  const QByteArray folder = Work() + "/doc";
  ASSERT_EQ(::mkdir(folder.constData(), 0750), 0);
  ASSERT_EQ(::mkdir((folder + "/empty").constData(), 0700), 0);
  WriteFile(folder + "/README", "read me");
  ASSERT_EQ(::chmod((folder + "/README").constData(), 0640), 0);
  // Three links: one to a path that does not exist, one to itself, and one leading out of the
  // tree.
  ASSERT_EQ(::symlink("/nowhere/at/all", (folder + "/dangling").constData()), 0);
  ASSERT_EQ(::symlink("loop", (folder + "/loop").constData()), 0);
  ASSERT_EQ(::symlink("/etc", (folder + "/out").constData()), 0);
  SetTime(folder + "/empty", 1000000000);
  // The folder's time is set last, because making entries in it changes its modification time.
  SetTime(folder, 1200000000);

  const TTrashedItem item = Trash(Work(), "doc");
  ASSERT_FALSE(item.IsEmpty());
  EXPECT_EQ(item.TrashFolder, HomeTrash());
  // files holds exactly one entry, doc, so the folder's contents went with it rather than as items
  // of their own.
  EXPECT_EQ(QDir(QFile::decodeName(HomeTrash() + "/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList({"doc"}));
  EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(folder)));
  const QByteArray record = Read(item.InfoPath());
  // The record starts with its header, then the absolute original path, then the deletion date.
  EXPECT_TRUE(record.startsWith("[Trash Info]\nPath=" + folder + "\nDeletionDate=")) << record.constData();
  const struct stat inTrash = Stat(item.FilesPath());
  // The item in the trash keeps the folder's mode and modification time.
  EXPECT_EQ(inTrash.st_mode & 07777, 0750u);
  EXPECT_EQ(inTrash.st_mtim.tv_sec, 1200000000);

  QString error;
  ASSERT_TRUE(Restore(item, Work(), "doc", error)) << error.toStdString();
  EXPECT_EQ(Stat(folder).st_mode & 07777, 0750u);
  EXPECT_EQ(Stat(folder).st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(Stat(folder + "/empty").st_mtim.tv_sec, 1000000000);
  EXPECT_TRUE(S_ISDIR(Stat(folder + "/empty").st_mode));
  EXPECT_EQ(Stat(folder + "/README").st_mode & 07777, 0640u);
  EXPECT_EQ(LinkTarget(folder + "/dangling"), "/nowhere/at/all");
  EXPECT_EQ(LinkTarget(folder + "/loop"), "loop");
  EXPECT_EQ(LinkTarget(folder + "/out"), "/etc");
  // Restoring also removes the record.
  EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(item.InfoPath())));
  // Taken from the trash by another client meanwhile: undo says so.
  const TTrashedItem again = Trash(folder, "loop");
  ASSERT_EQ(::unlink(again.FilesPath().constData()), 0);
  EXPECT_FALSE(Restore(again, folder, "loop", error));
  EXPECT_EQ(error, QStringLiteral("It is no longer in the trash."));
}

TEST_F(TrashTest, ThePathIsPercentEncodedAsAUriPath) {
  const struct {
    QByteArray Path;
    QByteArray Encoded;
  } cases[] = {{"/home/u/report final%.txt", "/home/u/report%20final%25.txt"},
               {"/a/caf\xc3\xa9", "/a/caf%C3%A9"},
               {"/a/odd\xff#?&", "/a/odd%FF%23%3F%26"},
               {"/a/plain-name_1.2~x", "/a/plain-name_1.2~x"}};
  for (const auto& c : cases) {
    EXPECT_EQ(TrashInfoPath(c.Path), c.Encoded);
    EXPECT_EQ(PathOfTrashInfo(c.Encoded), c.Path);
  }
}

// Items of one name get names of their own; a name too long for its record is shortened, and
// clashes of long names end too, with nothing left beside the item.
TEST_F(TrashTest, ClashingAndLongNamesGetNamesOfTheirOwn) {
  // A short name, names of 250 and 255 bytes, and a long one with an extension; each is trashed
  // three times.
  const QByteArray names[] = {"a.txt", QByteArray(250, 'n'), QByteArray(255, 'l') , QByteArray(120, 'x') + ".tar"};
  for (const QByteArray& name : names) {
    QStringList trashed;
    for (int i = 0; i < 3; ++i) {
      // Each round writes its own number into the file, so each trashed copy shows which round it
      // came from.
      WriteFile(Work() + '/' + name, QByteArray::number(i));
      const TTrashedItem item = Trash(Work(), name);
      ASSERT_FALSE(item.IsEmpty());
      // The trashed name leaves ten bytes of NAME_MAX free, the length of ".trashinfo", so the
      // record's file name fits as well.
      EXPECT_LE(item.Name.size() + 10, NAME_MAX);
      EXPECT_EQ(Read(item.FilesPath()), QByteArray::number(i));
      trashed.append(QFile::decodeName(item.Name));
    }
    // Three distinct names remain after duplicates are dropped, so no clash overwrote an earlier
    // copy.
    trashed.removeDuplicates();
    EXPECT_EQ(trashed.size(), 3) << name.constData();
  }
  // work is empty, hidden entries included, so nothing was left beside the items.
  EXPECT_EQ(QDir(QFile::decodeName(Work())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  // Twelve records: four names with three items each.
  EXPECT_EQ(QDir(QFile::decodeName(HomeTrash() + "/info")).entryList(QDir::Files).size(), 12);
}

// A file system of its own (a small tmpfs): its trash is used only when it is what it must be.
class TopTrashTest : public TrashTest {
protected:
  // Mounts a 1 MiB tmpfs at volume. Without the privilege to mount, FMount is cleared so that
  // TearDown skips the unmount, and the test is skipped.
  void SetUp() override {
    TrashTest::SetUp();
    FMount = Bytes(FDir.filePath(QStringLiteral("volume")));
    ASSERT_EQ(::mkdir(FMount.constData(), 0755), 0);
    if (::mount("tmpfs", FMount.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
      FMount.clear();
      GTEST_SKIP() << "cannot mount a file system of its own (needs root): " << std::strerror(errno);
    }
  }
  // Unmounts, detached, before the base TearDown removes the tree.
  void TearDown() override {
    if (!FMount.isEmpty()) ::umount2(FMount.constData(), MNT_DETACH);
    TrashTest::TearDown();
  }
  // The effective user id in decimal, used as the suffix of .Trash-$uid and as the folder name
  // under a shared .Trash.
  QByteArray Uid() const { return QByteArray::number(quint64(::geteuid())); }
  QByteArray FMount;
};

TEST_F(TopTrashTest, UsesOnlyATrashThatIsWhatItMustBe) {
  // The three places an item can land: own at the top of the volume, shared/$uid, or the home
  // trash. elsewhere is a plain folder that the links point to.
  const QByteArray own = FMount + "/.Trash-" + Uid();
  const QByteArray shared = FMount + "/.Trash";
  const QByteArray elsewhere = FMount + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.constData(), 0777), 0);
  enum TWhere { wOwn, wShared, wHome };
  // Each case prepares the top of the volume and names where the item must land. A sticky .Trash
  // is used through its $uid folder. A .Trash that is not sticky, or that is a link even to a
  // sticky folder, is passed over for .Trash-$uid. A .Trash-$uid that is a link, or that belongs
  // to another user, sends the item to the home trash.
  const struct {
    const char* Name;
    std::function<void()> Prepare;
    TWhere Where;
  } cases[] = {
      {"nothing there yet: .Trash-$uid is made", [] {}, wOwn},
      {".Trash sticky: .Trash/$uid", [&] { ASSERT_EQ(::mkdir(shared.constData(), 01777), 0); ::chmod(shared.constData(), 01777); }, wShared},
      {".Trash not sticky: .Trash-$uid", [&] { ASSERT_EQ(::mkdir(shared.constData(), 0777), 0); }, wOwn},
      {".Trash a link to a sticky folder: .Trash-$uid",
       [&] {
         ::chmod(elsewhere.constData(), 01777);
         // The link's target is made sticky first, so the link itself is the only thing that can
         // rule it out.
         ASSERT_EQ(::symlink("elsewhere", shared.constData()), 0);
       },
       wOwn},
      {".Trash-$uid a link planted by another: the home trash", [&] { ASSERT_EQ(::symlink("elsewhere", own.constData()), 0); },
       wHome},
      {".Trash-$uid of another user: the home trash",
       [&] {
         ASSERT_EQ(::mkdir(own.constData(), 0777), 0);
         // Giving a folder to another user needs privilege; without it the case is skipped.
         if (::chown(own.constData(), ::geteuid() + 1000, ::getegid()) != 0) GTEST_SKIP() << "cannot give a folder away";
       },
       wHome},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts clean. A link is removed as a link, so elsewhere is not touched; a folder
    // is removed with everything it holds.
    for (const QByteArray& path : {own, shared}) {
      const QString folder = QFile::decodeName(path);
      QFileInfo(folder).isSymLink() ? (void)QFile::remove(folder) : (void)QDir(folder).removeRecursively();
    }
    ::chmod(elsewhere.constData(), 0777);
    c.Prepare();
    ASSERT_EQ(::mkdir((FMount + "/sub").constData(), 0750), 0);
    WriteFile(FMount + "/sub/file", "bytes");
    ASSERT_EQ(::symlink("file", (FMount + "/sub/link").constData()), 0);
    SetTime(FMount + "/sub", 1100000000);
    const TTrashedItem item = Trash(FMount, "sub");
    ASSERT_FALSE(item.IsEmpty());
    // Indexed by TWhere: own, shared/$uid, then the home trash.
    const QByteArray expected[] = {own, shared + '/' + Uid(), HomeTrash()};
    EXPECT_EQ(item.TrashFolder, expected[c.Where]);
    // Nothing may be written into elsewhere, where the planted links lead.
    EXPECT_EQ(QDir(QFile::decodeName(elsewhere)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
        << "nothing written where a link leads";
    const QByteArray record = Read(item.InfoPath());
    // In a trash of the file system the path is relative to its top; in the home trash, absolute.
    const QByteArray path = c.Where == wHome ? FMount + "/sub" : QByteArray("sub");
    EXPECT_TRUE(record.contains("\nPath=" + path + '\n')) << record.constData();
    if (c.Where != wHome) {
      // A trash folder on the volume is private to its owner, with mode 0700.
      EXPECT_EQ(Stat(item.TrashFolder).st_mode & 07777, 0700u);
    }
    // Moved whole, across file systems too.
    EXPECT_EQ(Stat(item.FilesPath()).st_mode & 07777, 0750u);
    EXPECT_EQ(Stat(item.FilesPath()).st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(LinkTarget(item.FilesPath() + "/link"), "file");
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(FMount + "/sub")));
    QString error;
    ASSERT_TRUE(Restore(item, FMount, "sub", error)) << error.toStdString();
    EXPECT_EQ(Read(FMount + "/sub/file"), "bytes");
    EXPECT_EQ(Stat(FMount + "/sub").st_mode & 07777, 0750u);
    EXPECT_EQ(Stat(FMount + "/sub").st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(LinkTarget(FMount + "/sub/link"), "file");
    // Removed so that the next case's mkdir of sub succeeds.
    ASSERT_TRUE(QDir(QFile::decodeName(FMount + "/sub")).removeRecursively());
  }
}

// trash-cli, a real client, reads what was trashed: trash-list names the real path, and
// trash-restore brings the same bytes back.
TEST_F(TrashTest, TrashCliListsAndRestoresWhatWasTrashed) {
  if (QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("trash-restore")).isEmpty())
    GTEST_SKIP() << "trash-cli is not installed";
  // The name holds a literal %20 and a lone %. Encoded as a URI path, each % becomes %25, so a
  // client that decodes the record gets this name back and not a space.
  const QByteArray name = "report%20final%.txt";
  WriteFile(Work() + '/' + name, "the report");
  ASSERT_EQ(::mkdir((Work() + "/folder").constData(), 0750), 0);
  WriteFile(Work() + "/folder/inner", "inner bytes");
  // A failed trash adds its own failure, so the returned items are not needed.
  Trash(Work(), name);
  Trash(Work(), "folder");

  QProcess list;
  list.start(QStringLiteral("trash-list"), {});
  ASSERT_TRUE(list.waitForFinished(30000));
  const QByteArray listed = list.readAllStandardOutput();
  // Each listed line ends with the original path after a space.
  EXPECT_TRUE(listed.contains(' ' + Work() + '/' + name + '\n')) << listed.constData();
  EXPECT_TRUE(listed.contains(' ' + Work() + "/folder\n")) << listed.constData();

  // trash-restore is given the original path and reads the number of the item to restore from its
  // input. "0" picks the first item it lists, the only one with that path.
  for (const QByteArray& restored : {name, QByteArray("folder")}) {
    QProcess restore;
    restore.setWorkingDirectory(QFile::decodeName(Work()));
    restore.start(QStringLiteral("trash-restore"), {QFile::decodeName(Work() + '/' + restored)});
    ASSERT_TRUE(restore.waitForStarted());
    restore.write("0\n");
    restore.closeWriteChannel();
    ASSERT_TRUE(restore.waitForFinished(30000));
  }
  EXPECT_EQ(Read(Work() + '/' + name), "the report");
  EXPECT_EQ(Read(Work() + "/folder/inner"), "inner bytes");
  // The restored folder keeps its mode.
  EXPECT_EQ(Stat(Work() + "/folder").st_mode & 07777, 0750u);
}

}  // namespace
