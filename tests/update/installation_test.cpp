// How the program knows it came from the Debian package: a marker beside it that root owns and
// nobody else may write. Anything else is a build from source.

#include "common/installation.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TMarkerCase {
  const char* Name;
  // Make returns false only when the case cannot be set up.
  std::function<bool(const QString& path, const QString& folder)> Make;  // false: cannot be made here
  bool Marker;
};

// gtest prints a parameter with this overload, so a failure names the case instead of dumping the
// struct's bytes.
void PrintTo(const TMarkerCase& c, std::ostream* os) { *os << c.Name; }

bool WriteFile(const QString& path, mode_t mode) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write("installed from the package\n");
  file.close();
  // chmod after writing sets the exact mode, whatever umask applied when the file was created.
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool OwnedBy(const QString& path, uid_t owner) {
  // lchown changes the path itself, even when it is a symbolic link; owner and group both get the
  // same id.
  return ::lchown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

class PackageMarkerTest : public ::testing::TestWithParam<TMarkerCase> {};

TEST_P(PackageMarkerTest, CountsOnlyAsThePackageInstallsIt) {
  // Only root can give files to root or another user, so without it the cases would test nothing.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make files that root or another user owns";
  QTemporaryDir folder;
  // The marker is made in a fresh temporary folder that is removed together with its contents when
  // the test ends.
  const QString path = folder.filePath(installation::PackageMarkerName());
  ASSERT_TRUE(GetParam().Make(path, folder.path()));
  EXPECT_EQ(installation::IsPackageMarker(path), GetParam().Marker);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, PackageMarkerTest,
    ::testing::Values(
        TMarkerCase{"RootsReadOnlyFile", [](const QString& p, const QString&) { return WriteFile(p, 0644); }, true},
        TMarkerCase{"RootsFileOthersMayWrite", [](const QString& p, const QString&) { return WriteFile(p, 0666); },
                    false},
        TMarkerCase{"RootsFileTheGroupMayWrite", [](const QString& p, const QString&) { return WriteFile(p, 0664); },
                    false},
        TMarkerCase{"AnotherUsersFile",
                    [](const QString& p, const QString&) { return WriteFile(p, 0644) && OwnedBy(p, 65534); }, false},
        TMarkerCase{"LinkToRootsFile",
                    [](const QString& p, const QString& folder) {
                      const QString target = folder + QStringLiteral("/target");
                      // The target is root's and read-only, so refusing this case rests only on
                      // the marker path being a symbolic link.
                      return WriteFile(target, 0644) && QFile::link(target, p);
                    },
                    false},
        TMarkerCase{
            "Folder",
            [](const QString& p, const QString&) { return ::mkdir(QFile::encodeName(p).constData(), 0755) == 0; },
            false},
        TMarkerCase{"Missing", [](const QString&, const QString&) { return true; }, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The tests run from the build tree, which holds no marker.
TEST(InstallationTest, ABuildFromSourceIsNoPackage) { EXPECT_FALSE(installation::InstalledFromPackage()); }

}  // namespace
