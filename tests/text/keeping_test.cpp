// A save changes a file's content and nothing else: its owner and group, mode bits, extended
// attributes and ACLs, hard links and the symbolic link that names it stay, also where the file
// must be written in place (a folder the user cannot write, another user's file). The cases of
// another user run the save as the user nobody; they need root, as CI has.

#include "common/varnoqueerror.h"
#include "support/testenv.h"
#include "text/tempfolder.h"
#include "text/textfile.h"

#include <QDir>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const QByteArray kOld = "first line\nsecond line\n";
const QByteArray kNew = "changed\nsecond line\n";

struct stat StatOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info;
}

// Replaces the first line as a user's save does.
void SaveFirstLine(const QString& path, const QString& text) {
  TSideText side;
  const TTextFormat format = LoadTextFile(path, side);
  side.SetLine(0, text);
  WriteTextFile(path, side, *format.Encoding.Encoding);
}

QByteArray Attribute(const QString& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
  return size < 0 ? QByteArray() : QByteArray(value, size);
}

// A POSIX ACL as the kernel stores it: the owner, the user nobody, the group, the mask, others.
QByteArray AclGrantingNobody() {
  const auto entry = [](quint16 tag, quint16 permissions, quint32 id) {
    QByteArray bytes(8, '\0');
    qToLittleEndian(tag, bytes.data());
    qToLittleEndian(permissions, bytes.data() + 2);
    qToLittleEndian(id, bytes.data() + 4);
    return bytes;
  };
  constexpr quint32 kUndefined = 0xFFFFFFFF;
  QByteArray acl(4, '\0');
  qToLittleEndian(quint32(2), acl.data());
  return acl + entry(0x01, 6, kUndefined) + entry(0x02, 6, 65534) + entry(0x04, 4, kUndefined) +
         entry(0x10, 6, kUndefined) + entry(0x20, 4, kUndefined);
}

bool IsRoot() { return ::geteuid() == 0; }

class KeepingTest : public ::testing::Test {
protected:
  QString Folder() const { return FFolder.Path(QString()); }
  QStringList FolderEntries(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  static QString SafeCopies() { return testenv::DataHome() + QStringLiteral("/text_tests/safe-copies"); }
  TTempFolder FFolder;
};

// --- Owner, group and mode bits, as root saving other users' files.

struct TOwnerCase {
  const char* Name;
  const char* Owner;
  const char* Group;
  mode_t Mode;
};

void PrintTo(const TOwnerCase& c, std::ostream* os) { *os << c.Name; }

class OwnerTest : public KeepingTest, public ::testing::WithParamInterface<TOwnerCase> {};

TEST_P(OwnerTest, OwnerGroupAndModeBitsStay) {
  if (!IsRoot()) GTEST_SKIP() << "giving a file to another user needs root";
  const TOwnerCase& c = GetParam();
  const QString path = FFolder.Write(QStringLiteral("other.txt"), kOld);
  const uid_t owner = ::getpwnam(c.Owner)->pw_uid;
  const gid_t group = ::getgrnam(c.Group)->gr_gid;
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, group), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.Mode), 0);
  SaveFirstLine(path, QStringLiteral("changed"));
  const struct stat after = StatOf(path);
  EXPECT_EQ(after.st_uid, owner);
  EXPECT_EQ(after.st_gid, group);
  EXPECT_EQ(after.st_mode & 07777, c.Mode);
  EXPECT_EQ(TTempFolder::Read(path), kNew);
  EXPECT_EQ(FolderEntries(Folder()), QStringList{QStringLiteral("other.txt")});
}

INSTANTIATE_TEST_SUITE_P(
    Files, OwnerTest,
    ::testing::Values(TOwnerCase{"AnotherUsersPrivateFile", "nobody", "nogroup", 0640},
                      TOwnerCase{"Setgid", "nobody", "nogroup", 02775},
                      TOwnerCase{"Setuid", "nobody", "root", 04755},
                      TOwnerCase{"Sticky", "root", "nogroup", 01644}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(KeepingTest, ExtendedAttributesAndAclsStay) {
  const QString path = FFolder.Write(QStringLiteral("tagged.txt"), kOld);
  const QByteArray file = QFile::encodeName(path);
  if (::setxattr(file.constData(), "user.varnoque", "kept", 4, 0) != 0)
    GTEST_SKIP() << "the file system keeps no user attributes: " << std::strerror(errno);
  const QByteArray acl = AclGrantingNobody();
  if (::setxattr(file.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
    GTEST_SKIP() << "the file system keeps no ACLs: " << std::strerror(errno);
  const mode_t mode = StatOf(path).st_mode & 07777;
  const QByteArray kept = Attribute(path, "system.posix_acl_access");
  ASSERT_FALSE(kept.isEmpty());
  SaveFirstLine(path, QStringLiteral("changed"));
  EXPECT_EQ(Attribute(path, "user.varnoque"), QByteArray("kept"));
  EXPECT_EQ(Attribute(path, "system.posix_acl_access").toHex(' '), kept.toHex(' '));
  EXPECT_EQ(StatOf(path).st_mode & 07777, mode);
  EXPECT_EQ(TTempFolder::Read(path), kNew);
}

// --- Files a new file cannot stand for: written in place.

TEST_F(KeepingTest, AFileWithTwoHardLinksStaysOneFile) {
  const QString path = FFolder.Write(QStringLiteral("one.txt"), kOld);
  const QString other = FFolder.Path(QStringLiteral("two.txt"));
  ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
  const ino_t inode = StatOf(path).st_ino;
  SaveFirstLine(path, QStringLiteral("changed"));
  EXPECT_EQ(TTempFolder::Read(other), kNew);
  EXPECT_EQ(StatOf(path).st_ino, inode);
  EXPECT_EQ(StatOf(path).st_nlink, 2u);
  EXPECT_TRUE(FolderEntries(SafeCopies()).isEmpty()) << "the safe copy is removed after the write";
}

TEST_F(KeepingTest, ASymbolicLinkStaysALinkAndItsTargetIsWritten) {
  const QString target = FFolder.Write(QStringLiteral("target.txt"), kOld);
  const QString link = FFolder.Path(QStringLiteral("link.txt"));
  ASSERT_TRUE(QFile::link(target, link));
  SaveFirstLine(link, QStringLiteral("changed"));
  EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
  EXPECT_EQ(TTempFolder::Read(target), kNew);
}

// Full disk in the middle of writing in place: the old content goes back.
TEST_F(KeepingTest, AWriteInPlaceThatFailsLeavesTheOldContent) {
  const QString path = FFolder.Write(QStringLiteral("one.txt"), kOld);
  ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(FFolder.Path(QStringLiteral("two.txt"))).constData()), 0);
  TSideText large;
  LoadTextFile(path, large);
  large.SetLine(0, QString(100000, u'x'));
  auto* const previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ::getrlimit(RLIMIT_FSIZE, &previous);
  rlimit limit = previous;
  limit.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  EXPECT_THROW(WriteTextFile(path, large, TEncoding::ANSI()), EVarnoqueError);
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(TTempFolder::Read(path), kOld);
  EXPECT_TRUE(FolderEntries(SafeCopies()).isEmpty());
}

// --- Another user: the save runs as the user nobody.

struct TOtherUserCase {
  const char* Name;
  mode_t FolderMode;        // the folder is root's
  bool FileOfNobody;        // otherwise root's, group nogroup
  mode_t FileMode;
  bool DataFolderWritable;  // where the safe copy goes
  QByteArray Expected;      // the file afterwards
  const char* Error;        // the start of the message, or nullptr for a save that succeeds
};

void PrintTo(const TOtherUserCase& c, std::ostream* os) { *os << c.Name; }

class OtherUserTest : public KeepingTest, public ::testing::WithParamInterface<TOtherUserCase> {};

TEST_P(OtherUserTest, SavesInPlaceOrSaysWhatItCannotKeep) {
  if (!IsRoot()) GTEST_SKIP() << "acting as the user nobody needs root";
  const TOtherUserCase& c = GetParam();
  // nobody reaches the folder, the helper and its data folder.
  ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0755), 0);
  const QString folder = Folder() + QStringLiteral("/files");
  const QString data = Folder() + QStringLiteral("/data");
  ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(data));
  const QString helper = Folder() + QStringLiteral("/text_save_helper");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/text_save_helper"), helper));
  ::chmod(QFile::encodeName(helper).constData(), 0755);
  const uid_t nobody = ::getpwnam("nobody")->pw_uid;
  const gid_t nogroup = ::getgrnam("nogroup")->gr_gid;
  ASSERT_EQ(::chown(QFile::encodeName(data).constData(), c.DataFolderWritable ? nobody : 0, nogroup), 0);
  ::chmod(QFile::encodeName(data).constData(), 0755);
  const QString path = folder + QStringLiteral("/side.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kOld);
  file.close();
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.FileOfNobody ? nobody : 0, nogroup), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.FileMode), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.FolderMode), 0);
  const struct stat before = StatOf(path);

  QProcess save;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
  environment.insert(QStringLiteral("HOME"), data);
  save.setProcessEnvironment(environment);
  save.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                         QStringLiteral("--clear-groups"), QStringLiteral("--"), helper, path,
                                         QStringLiteral("changed")});
  ASSERT_TRUE(save.waitForFinished(30000));
  const QString error = QString::fromLocal8Bit(save.readAllStandardError()).trimmed();
  if (c.Error) {
    EXPECT_EQ(save.exitCode(), 1);
    EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.Error).arg(path))) << error.toStdString();
  } else {
    EXPECT_EQ(save.exitCode(), 0) << error.toStdString();
  }
  const struct stat after = StatOf(path);
  EXPECT_EQ(TTempFolder::Read(path), c.Expected);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(FolderEntries(folder), QStringList{QStringLiteral("side.txt")});
  EXPECT_TRUE(FolderEntries(data + QStringLiteral("/text_save_helper/safe-copies")).isEmpty());
  ::chmod(QFile::encodeName(folder).constData(), 0755);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherUserTest,
    ::testing::Values(
        // A folder nobody cannot write: the file is written in place.
        TOtherUserCase{"OwnFileInAFolderOfAnother", 0755, true, 0644, true, kNew, nullptr},
        // A new file would be nobody's: root's group-writable file is written in place instead.
        TOtherUserCase{"AnothersFileInASharedFolder", 0777, false, 0664, true, kNew, nullptr},
        // Without a safe copy of the old content nothing is written.
        TOtherUserCase{"NoRoomForTheSafeCopy", 0755, true, 0644, false, kOld,
                       "Cannot save \"%1\": no safe copy of its old content could be made in "},
        // Only root or the owner may keep the setuid bit through a write.
        TOtherUserCase{"AnothersSetuidFile", 0755, false, 04777, true, kOld,
                       "Cannot save \"%1\" without losing its mode bits: "}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
