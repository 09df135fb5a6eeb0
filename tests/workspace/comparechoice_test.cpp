#include "workspace/comparechoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DocumentExtensionTest, LooksAtTheLastExtensionOnlyIgnoringAsciiCase) {
  const std::pair<const char*, bool> cases[] = {
      {"report.pdf", true},  {"REPORT.PDF", true},   {"archive.tar.gz", true}, {"notes.txt", false},
      {"Makefile", false},   {"dir.pdf/readme", false}, {"photo.JPEG", true}, {"font.woff2", true},
      {".pdf", true},        {"a.pdf.txt", false},   {"data.sqlite", true},    {"x.", false}};
  for (const auto& [path, expected] : cases) EXPECT_EQ(IsDocumentExtension(QString::fromLatin1(path)), expected) << path;
}

TEST(TrimPathTest, RemovesControlCharactersAndBlanksAtBothEnds) {
  EXPECT_EQ(TrimPath(QStringLiteral("  \t/tmp/a b \r\n")), QStringLiteral("/tmp/a b"));
  EXPECT_EQ(TrimPath(QStringLiteral("   ")), QString());
  EXPECT_EQ(TrimPath(QStringLiteral("\u00A0x\u00A0")), QStringLiteral("\u00A0x\u00A0"));
}

// A path that exists as typed is the one meant, blanks at its ends included; only a path that
// does not is trimmed.
TEST(PathAsNamedTest, TrimsOnlyAPathThatDoesNotExistAsTyped) {
  QTemporaryDir folder;
  const QString blank = folder.filePath(QStringLiteral(" a.txt"));
  QFile(blank).open(QIODevice::WriteOnly);
  QFile(folder.filePath(QStringLiteral("a.txt"))).open(QIODevice::WriteOnly);
  EXPECT_EQ(PathAsNamed(blank), blank);
  EXPECT_EQ(PathAsNamed(folder.filePath(QStringLiteral("a.txt "))), folder.filePath(QStringLiteral("a.txt")));
  EXPECT_EQ(PathAsNamed(QStringLiteral("  ")), QString());
}

TEST(PathHistoryTest, KeepsPathsAbsoluteAndClean) {
  QStringList history;
  UpdatePathHistory(history, QStringLiteral("old.cpp"), huMoveToTop);
  UpdatePathHistory(history, QStringLiteral("/tmp//x/../y.cpp"), huMoveToTop);
  EXPECT_EQ(history, QStringList({QStringLiteral("/tmp/y.cpp"), QDir::current().filePath(QStringLiteral("old.cpp"))}));
}

TEST(PathHistoryTest, TheCompareButtonMovesAnEqualEntryToTheTopInTheNewSpelling) {
  QStringList history{"/a", "/B", "/c"};
  UpdatePathHistory(history, QStringLiteral("/b"), huMoveToTop);
  EXPECT_EQ(history, QStringList({"/b", "/a", "/c"}));
}

TEST(PathHistoryTest, TheMenuEntriesKeepAnExistingEntryInItsPlace) {
  QStringList history{"/a", "/B", "/c"};
  UpdatePathHistory(history, QStringLiteral("/b"), huInsertIfAbsent);
  EXPECT_EQ(history, QStringList({"/a", "/B", "/c"}));
  UpdatePathHistory(history, QStringLiteral("/d"), huInsertIfAbsent);
  EXPECT_EQ(history.first(), QStringLiteral("/d"));
}

TEST(PathHistoryTest, TheFiftyFirstPathPushesTheOldestOut) {
  for (THistoryUpdate mode : {huMoveToTop, huInsertIfAbsent}) {
    QStringList history;
    for (int i = 0; i < MaxPathHistory; ++i) history.append(QStringLiteral("/old%1").arg(i));
    UpdatePathHistory(history, QStringLiteral("/new"), mode);
    ASSERT_EQ(history.size(), MaxPathHistory);
    EXPECT_EQ(history.first(), QStringLiteral("/new"));
    EXPECT_EQ(history.last(), QStringLiteral("/old48"));
  }
}

class AutomaticChoiceTest : public ::testing::Test {
protected:
  QString File(const char* name, const QByteArray& content) {
    const QString path = FDir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }
  QString Folder(const char* name) {
    QDir(FDir.path()).mkpath(QString::fromLatin1(name));
    return FDir.filePath(QString::fromLatin1(name));
  }
  QTemporaryDir FDir;
};

TEST_F(AutomaticChoiceTest, FoldersGoToTheFolderComparison) {
  EXPECT_EQ(ChooseByFolders(Folder("l"), Folder("r")), acFolders);
  EXPECT_EQ(ChooseByFolders(Folder("l"), File("r.txt", "x")), acFolderMismatch);
  EXPECT_EQ(ChooseByFolders(File("l.txt", "x"), File("r.txt", "x")), acText);
}

TEST_F(AutomaticChoiceTest, ReadableDocumentsOnBothSidesGoToTheDocumentsWhateverTheContent) {
  for (const char* extension : {".pdf", ".docx", ".xlsx", ".pptx", ".odt", ".ods", ".odp", ".ott", ".ots", ".otp",
                                ".epub", ".doc", ".xls", ".ppt", ".eml", ".msg"}) {
    const QByteArray name = QByteArray("a") + extension;
    EXPECT_EQ(ChooseByContent(File(name.constData(), "plain text"), File(("b" + name).constData(), "plain text")),
              acDocuments)
        << extension;
  }
  // With one listed extension the content decides.
  EXPECT_EQ(ChooseByContent(File("a.pdf", "plain text"), File("b.txt", "plain text")), acText);
}

// Listed formats that no extractor reads (pictures, archives, programs, sound) are compared by
// their content: byte by byte, or as text when both hold text.
TEST_F(AutomaticChoiceTest, ListedFormatsNoExtractorReadsGoByTheirContent) {
  for (const char* extension : {".gz", ".zip", ".png", ".exe", ".mp3", ".jpg", ".7z", ".sqlite"}) {
    const QByteArray name = QByteArray("c") + extension;
    EXPECT_EQ(ChooseByContent(File(name.constData(), QByteArray("\x1f\x8b\0\1", 4)),
                              File(("d" + name).constData(), QByteArray("\x1f\x8b\0\2", 4))),
              acBinary)
        << extension;
  }
  EXPECT_EQ(ChooseByContent(File("a.bin", "plain text"), File("b.bin", "plain text")), acText);
}

// A pair that is not text on both sides goes to an extractor only when both are readable
// documents; any other is compared byte by byte, and nothing is sent anywhere.
TEST_F(AutomaticChoiceTest, OtherPairsThatAreNotTextAreComparedByteByByte) {
  EXPECT_EQ(ChooseByContent(File("c.txt", QByteArray("bin\0ary", 7)), File("d.txt", "text")), acBinary);
  EXPECT_EQ(ChooseByContent(File("e.dat", QByteArray("\x01\0", 2)), File("f.dat", QByteArray("\x01", 1))), acBinary);
  EXPECT_EQ(ChooseByContent(File("g.pdf", QByteArray("%PDF\0", 5)), File("h.dat", QByteArray("\0", 1))), acBinary);
  EXPECT_EQ(ChooseByContent(File("i.pdf", QByteArray("%PDF\0", 5)), File("j.PDF", QByteArray("\0", 1))), acDocuments);
  // A missing file is not text; its comparison says that it does not exist.
  EXPECT_EQ(ChooseByContent(FDir.filePath(QStringLiteral("missing.txt")), File("b.txt", "x")), acBinary);
}

// Control bytes other than NUL (a form feed between pages, a terminal's escapes) are text.
TEST_F(AutomaticChoiceTest, ControlBytesOtherThanNulAreText) {
  EXPECT_EQ(ChooseByContent(File("a.py", "a\n\fb\n"), File("b.py", "a\n\fc\n")), acText);
  EXPECT_EQ(ChooseByContent(File("c.log", "\x1B[1mbold\x1B[0m\v\n"), File("d.log", "\x01\x02\n")), acText);
}

}  // namespace
