// The headless command end to end: the built program run on files in a temporary folder.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

struct TRun {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

class CompareCommandTest : public ::testing::Test {
protected:
  QString Write(const char* name, const QByteArray& content) {
    const QString path = FDir.filePath(QString::fromLatin1(name));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }

  TRun Run(const QStringList& arguments, const QString& program = QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"),
           const QString& locale = QStringLiteral("C.UTF-8")) {
    return Run(arguments, QProcessEnvironment::systemEnvironment(), program, locale);
  }

  // As from a terminal without any display.
  TRun RunWithoutDisplay(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(QString::fromLatin1(name));
    return Run(arguments, environment);
  }

  // The program's standard input gives the bytes and then ends.
  TRun RunWithInput(const QStringList& arguments, const QByteArray& input) {
    return Run(arguments, QProcessEnvironment::systemEnvironment(), QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"),
               QStringLiteral("C.UTF-8"), input);
  }

  TRun Run(const QStringList& arguments, QProcessEnvironment environment,
           const QString& program = QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"),
           const QString& locale = QStringLiteral("C.UTF-8"), const QByteArray& input = {}) {
    QProcess process;
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    // Nothing answers on this port: documents fail at once.
    environment.insert(QStringLiteral("VARNOQUE_TIKA_URL"), QStringLiteral("http://127.0.0.1:9/tika"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  // Runs the program as a user without privileges, for whom permission bits count: root runs it
  // through setpriv as nobody, from a copy that nobody may start, on files nobody may read.
  TRun RunUnprivileged(const QStringList& arguments) {
    if (::geteuid() != 0) return Run(arguments);
    const QString copy = FDir.filePath(QStringLiteral("unprivileged/varnoque"));
    if (!QFile::exists(copy)) {
      QDir().mkpath(QFileInfo(copy).path());
      EXPECT_TRUE(QFile::copy(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"), copy));
    }
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::ExeOther;
    EXPECT_TRUE(QFile::setPermissions(FDir.path(), open));
    EXPECT_TRUE(QFile::setPermissions(QFileInfo(copy).path(), open));
    return Run(QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", copy} + arguments,
               QStringLiteral("setpriv"));
  }

  QTemporaryDir FDir;
};

TEST_F(CompareCommandTest, TsvListsEveryRowWithItsChangeRange) {
  const QString left = Write("l.txt", "same\nabcdef\nonly left\n");
  const QString right = Write("r.txt", "same\nabXYef\n");
  const TRun run = Run({"--compare", left, right, "--format", "tsv"});
  EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
  EXPECT_EQ(run.Out,
            "row\tleft\tright\tkind\tleft_change_start\tleft_change_len\tright_change_start\tright_change_len\tmoved\n"
            "1\t0\t0\tequal\t-1\t0\t-1\t0\t\n"
            "2\t1\t1\tdifferent\t2\t2\t2\t2\t\n"
            "3\t2\t-1\tleft-only\t-1\t0\t-1\t0\t\n");
}

// Bytes of a UTF-8 file that do not decode are listed as marks that name them, and only the same
// byte matches them.
TEST_F(CompareCommandTest, BytesThatDoNotDecodeAreListedAsTheirMarks) {
  const QString left = Write("l.txt", "caf\xC3\xA9\ncaf\xE9\n\xC3\xA9t\xC3\xA9 x\xFF\n");
  const QString right = Write("r.txt", "caf\xC3\xA9\ncaf\xC3\xA9\n\xC3\xA9t\xC3\xA9 x\xFF\n");
  const TRun run = Run({"--compare", left, right});
  EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
  const QStringList lines = run.Out.split(u'\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[1].simplified(), u"2 caf\\xE9 | café"_qs);
  EXPECT_EQ(lines[2].simplified(), u"3 été x\\xFF été x\\xFF"_qs);
}

TEST_F(CompareCommandTest, TheTextListingEndsWithTheStatisticsLine) {
  const QString left = Write("l.txt", "a\nb\n");
  const QString right = Write("r.txt", "a\nc\n");
  const TRun run = Run({"--compare", left, right});
  EXPECT_EQ(run.ExitCode, 1);
  const QStringList lines = run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[1].contains(QLatin1String(" | ")));
  EXPECT_EQ(lines[2],
            QStringLiteral("2 lines (left file) vs 2 lines (right file). Equal lines: 1 of 2 (50.0%). Different lines: 1."));
}

// The options leave differences out, and standard error says which.
TEST_F(CompareCommandTest, OptionsFollowTheWindowsOrder) {
  const QString left = Write("l.txt", "Hello  World\n\n");
  const QString right = Write("r.txt", "hello world\n");
  const TRun plain = Run({"--compare", left, right});
  EXPECT_EQ(plain.ExitCode, 1);
  EXPECT_EQ(plain.Err, QString());
  const TRun ignoring = Run({"--compare", left, right, "--ignore-case", "--ignore-space-change", "--ignore-blank-lines"});
  EXPECT_EQ(ignoring.ExitCode, 0);
  EXPECT_EQ(ignoring.Err, "Ignoring: case, amount of whitespace, blank lines.\n"
                          "The texts differ only in what is ignored: case, amount of whitespace, blank lines.\n");
}

// The same text in two encodings: the lines are equal, the files are not.
TEST_F(CompareCommandTest, EncodingsAreReadAsTheWindowReadsThem) {
  const QString left = Write("utf16.txt", QByteArray("\xFF\xFE" "a\0\n\0\xE9\0", 8));
  const QString right = Write("utf8.txt", "a\n\xC3\xA9");
  const TRun run = Run({"--compare", left, right});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Out.endsWith("Equal lines: 2 of 2 (100.0%). Different lines: 0.\n")) << run.Out.toStdString();
  EXPECT_EQ(run.Err, "The texts are identical; the files differ in encoding: UTF-16 LE with BOM / UTF-8.\n");
}

// Files whose lines are all equal but whose bytes differ exit 1 in every format and name the
// difference on standard error; a file against itself exits 0 and says nothing.
TEST_F(CompareCommandTest, FilesThatDifferOnlyInTheirFormatExitOneWithANote) {
  const struct {
    const char* Name;
    QByteArray Left;
    QByteArray Right;
    const char* Differ;
  } cases[] = {
      {"crlf", "a\r\nb\r\n", "a\nb\n", "line breaks: CR LF / LF"},
      {"cr", "a\rb\r", "a\nb\n", "line breaks: CR / LF"},
      {"final", "a\nb\n", "a\nb", "final line break: yes / no"},
      {"bom", "\xEF\xBB\xBF" "a\n", "a\n", "encoding: UTF-8 with BOM / ANSI/ASCII"},
      {"utf16", QByteArray("\xFF\xFE" "a\0\n\0", 6), "a\n", "encoding: UTF-16 LE with BOM / ANSI/ASCII"},
      {"mixed", "a\r\nb\n", "a\r\nb\r\n", "line breaks: mixed, first CR LF / CR LF"},
      {"breaks-of-single-lines", "a\r\nb\nc\r\n", "a\r\nb\r\nc\n", "their bytes"},
      {"two-at-once", "a\r\nb", "a\nb\n", "line breaks: CR LF / LF; final line break: no / yes"},
  };
  for (const auto& c : cases) {
    const QString left = Write(qPrintable(QString::fromLatin1(c.Name) + ".l"), c.Left);
    const QString right = Write(qPrintable(QString::fromLatin1(c.Name) + ".r"), c.Right);
    const QString note = QStringLiteral("The texts are identical; the files differ in %1.\n").arg(QLatin1String(c.Differ));
    for (const char* format : {"text", "tsv"}) {
      const TRun run = Run({"--compare", left, right, "--format", format});
      EXPECT_EQ(run.ExitCode, 1) << c.Name << " " << format;
      EXPECT_EQ(run.Err, note) << c.Name << " " << format;
    }
    const TRun same = Run({"--compare", left, left});
    EXPECT_EQ(same.ExitCode, 0) << c.Name;
    EXPECT_EQ(same.Err, QString()) << c.Name;
  }
}

// Neither text nor documents: compared byte by byte, never sent to the document server (none
// answers here, so a comparison through it would fail); the documents mode still sends them.
TEST_F(CompareCommandTest, BinaryPairsAreComparedByteByByte) {
  const QString a = Write("a.dat", QByteArray("\x01\x02\0\x03", 4));
  const QString b = Write("b.dat", QByteArray("\x01\x02\0\x04\x05", 5));
  const QString c = Write("c.dat", QByteArray("\x01\x02\0\x03", 4));
  const QString prefix = Write("d.dat", QByteArray("\x01\x02\0", 3));
  const TRun differ = Run({"--compare", a, b});
  EXPECT_EQ(differ.ExitCode, 1) << differ.Err.toStdString();
  EXPECT_EQ(differ.Out, "Binary files differ: 4 bytes (left file) vs 5 bytes (right file), first at byte offset 3.\n");
  EXPECT_EQ(Run({"--compare", a, prefix}).Out,
            "Binary files differ: 4 bytes (left file) vs 3 bytes (right file), first at byte offset 3.\n");
  const TRun same = Run({"--compare", a, c, "--format", "tsv"});
  EXPECT_EQ(same.ExitCode, 0);
  EXPECT_EQ(same.Out, "Binary files are identical (4 bytes).\n");
  const TRun documents = Run({"--compare", a, b, "--mode", "documents"});
  EXPECT_EQ(documents.ExitCode, 2);
  EXPECT_TRUE(documents.Err.contains(QLatin1String("Comparison failed."))) << documents.Err.toStdString();
}

// The listing shows the characters as decoded, whatever the file's encoding: a second byte-order
// mark is a character, tabs are blanks, and a cell is cut at 60 characters, not bytes.
// A form feed, a vertical tab or an escape is text, as for GNU diff: the pair is compared line
// by line, and the patch is the one GNU diff writes.
TEST_F(CompareCommandTest, ControlBytesOtherThanNulAreText) {
  const struct {
    const char* Name;
    QByteArray Left;
    QByteArray Right;
  } cases[] = {{"form feed", "a\n\fb\n", "a\n\fc\n"},
               {"vertical tab and escape", "x\v1\n\x1B[0m\n", "x\v2\n\x1B[0m\n"},
               {"other control bytes in Latin-1", "caf\xE9\x01\n\x1A\n", "caf\xE9\x02\n\x1A\n"}};
  for (const auto& c : cases) {
    const QString x = Write("x", c.Left);
    const QString y = Write("y", c.Right);
    const TRun run = Run({"--compare", "-u", x, y});
    EXPECT_EQ(run.ExitCode, 1) << c.Name << ": " << run.Err.toStdString();
    EXPECT_FALSE(run.Out.contains(QLatin1String("Binary"))) << c.Name;
    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("-u"), x, y});
    ASSERT_TRUE(diff.waitForFinished(10000));
    // Both read alike (a Latin-1 byte as a replacement character).
    const QString gnu = QString::fromUtf8(diff.readAllStandardOutput());
    // The hunks, after the two header lines with their times.
    EXPECT_EQ(run.Out.mid(run.Out.indexOf(QLatin1String("@@"))), gnu.mid(gnu.indexOf(QLatin1String("@@")))) << c.Name;
  }
}

TEST_F(CompareCommandTest, TheListingShowsTheDecodedCharacters) {
  const QString left = Write("utf8bom.txt",
                             "\xEF\xBB\xBF\xEF\xBB\xBF" "bom line\r\nshared\r\n"
                             "caf\xC3\xA9\tau lait, a line long enough to be cut at the sixtieth column\r\n");
  const QString right = Write("ansi.txt", "shared\n\x80uro \x9F" "es\tand a seven-bit line that is long enough to be cut "
                                          "as well, surely\n");
  const TRun run = Run({"--compare", left, right});
  EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
  EXPECT_EQ(run.Out,
            u"      1  \uFEFFbom line                                                    < \n"
            u"      2  shared                                                         shared\n"
            u"      3  café au lait, a line long enough to be cut at the sixtieth \u2026 | "
            u"€uro Ÿes and a seven-bit line that is long enough to be cut\u2026\n"
            u"3 lines (left file) vs 2 lines (right file). Equal lines: 1 of 3 (33.3%). Different lines: 2.\n"_qs);
  EXPECT_TRUE(Run({"--compare", left, right, "--format", "tsv"}).Out.endsWith(u"\n3\t2\t1\tdifferent\t0\t65\t0\t75\t\n"_qs));
}

TEST_F(CompareCommandTest, TroubleExitsWithTwoAndAClearMessage) {
  const QString good = Write("good.txt", "x\n");
  const QString bad = Write("bad.txt", QByteArray("\xFF\xFE\x3D\xD8", 4));  // UTF-16 with half a character
  const QString utf16 = Write("utf16.txt", QByteArray("\xFF\xFE" "y\0\n\0", 6));
  const struct {
    QStringList Arguments;
    const char* Message;
  } cases[] = {
      {{"--compare", good, FDir.filePath("missing.txt"), "--mode", "text"}, "Both paths must be existing files"},
      {{"--compare", FDir.filePath("missing.txt"), good}, "Left file does not exist."},
      {{"--compare", good, bad}, "bad.txt"},
      {{"--compare", good}, "expected two paths"},
      {{"--compare", good, good, "--format", "xml"}, "unknown value"},
      {{"--compare", good, good, "--frobnicate"}, "unknown option"},
      {{"--compare", good, FDir.path()}, "Both paths must be folders for folder comparison. The left path is not a folder: "},
      {{"--compare", FDir.path(), FDir.filePath("gone"), "--mode", "folders"}, "The right folder does not exist: "},
      {{"--compare", good, good, "--unified=many"}, "'many' is not a number of lines"},
      {{"--compare", FDir.path(), FDir.path(), "-u"}, "--format unified compares two files, not folders"},
      {{"--compare", good, utf16, "-u"}, "A patch cannot hold UTF-16 text"},
  };
  for (const auto& c : cases) {
    const TRun run = Run(c.Arguments);
    EXPECT_EQ(run.ExitCode, 2) << c.Message;
    EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.Message))) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
  }
}

// Installed, /usr/bin/varnoque is a link to the program in a folder of its own, where it finds its
// translation table.
TEST_F(CompareCommandTest, StartedThroughALinkTheProgramFindsItsTable) {
  const QString link = FDir.filePath("bin/varnoque");
  QDir().mkpath(FDir.filePath("bin"));
  ASSERT_TRUE(QFile::link(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"), link));
  const QString file = Write("a.txt", "a\n");
  const TRun run = Run({"--compare", file, file}, link, QStringLiteral("de_DE.UTF-8"));
  EXPECT_TRUE(run.Out.contains(QStringLiteral("Zeilen (linke Datei)"))) << run.Out.toStdString();
}

TEST_F(CompareCommandTest, HelpDescribesTheCommandAndEveryTsvColumn) {
  const TRun run = Run({"--help"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_TRUE(run.Out.contains(QLatin1String("--ignore-blank-lines")));
  EXPECT_TRUE(run.Out.contains(QLatin1String("--compare-contents")));
  EXPECT_TRUE(run.Out.contains(QLatin1String("--exclude PATTERN")));
  EXPECT_TRUE(run.Out.contains(QLatin1String("--only-differences")));
  EXPECT_TRUE(run.Out.contains(QLatin1String("Exit status")));
  // The command's filter and the window's are stated, as they differ.
  EXPECT_TRUE(run.Out.contains(QLatin1String("By default nothing is left out")));
  EXPECT_TRUE(run.Out.simplified().contains(
      QLatin1String("window starts with: .git .hg .svn .bzr CVS __pycache__ *.pyc *.o *.obj *.class .DS_Store Thumbs.db")))
      << run.Out.toStdString();
  const QString file = Write("f.txt", "x\n");
  const QString folder = QFileInfo(Write("d/f.txt", "x\n")).path();
  for (const QStringList& tsv : {QStringList{"--compare", file, file, "--format", "tsv"},
                                 QStringList{"--compare", folder, folder, "--format", "tsv"}}) {
    const QStringList columns = Run(tsv).Out.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('\t'));
    ASSERT_GT(columns.size(), 1);
    for (const QString& column : columns) EXPECT_TRUE(run.Out.contains(column)) << column.toStdString();
  }
}

// The help and the version need no display, with or without --compare.
TEST_F(CompareCommandTest, HelpAndVersionAnswerWithoutADisplay) {
  for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--compare", "--help"},
                                       QStringList{"--compare", "-h"}}) {
    const TRun run = RunWithoutDisplay(arguments);
    EXPECT_EQ(run.ExitCode, 0) << arguments.join(' ').toStdString();
    EXPECT_TRUE(run.Out.startsWith(QLatin1String("Usage: varnoque [LEFT [RIGHT]]\n"))) << run.Out.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
  }
  for (const QStringList& arguments : {QStringList{"--version"}, QStringList{"--compare", "--version"}}) {
    const TRun run = RunWithoutDisplay(arguments);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, QStringLiteral("Varnoque 2.0\n"));
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
  }
}

// A mistake on the command line is answered with the usage on stderr and the status of trouble;
// no window is tried.
TEST_F(CompareCommandTest, AMistakeIsAnsweredWithTheUsage) {
  const QString file = Write("f.txt", "x\n");
  const struct {
    QStringList Arguments;
    const char* Message;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{file, file, "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-u", file, file}, "need --compare"},
      {{"--compare", file, file, "-uq"}, "unknown option '-q'"},
      {{"--compare", file, file, "-U"}, "-U needs a value"},
      {{"--compare", file, file, "-U", "x"}, "'x' is not a number of lines"},
      {{"--compare", file, file, "-U", "-1"}, "'-1' is not a number of lines"},
      // As with GNU diff, the number after -u is no option of it: it is one path too many.
      {{"--compare", "-u", "5", file, file}, "expected two paths"},
      // The window takes one or two paths; three are not dropped silently, with or without "--".
      {{file, file, file}, "the window compares two paths, LEFT and RIGHT (or opens with one in the left box); 3 were given"},
      {{"--", file, file, file, file}, "4 were given"},
  };
  for (const auto& c : cases) {
    const TRun run = RunWithoutDisplay(c.Arguments);
    EXPECT_EQ(run.ExitCode, 2) << c.Message;
    EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
    EXPECT_TRUE(run.Err.startsWith(QLatin1String("varnoque: "))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.Message))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QLatin1String("\nUsage: varnoque [LEFT [RIGHT]]\n"))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.endsWith(QLatin1String("Try 'varnoque --help' for more information.\n")));
  }
}

// Without a display the window cannot open: it says so in one line and ends with 2.
TEST_F(CompareCommandTest, WithoutADisplayTheWindowSaysSoInOneLine) {
  const QString file = Write("f.txt", "x\n");
  for (const QStringList& arguments : {QStringList{}, QStringList{file, file}, QStringList{"--", file, file}}) {
    const TRun run = RunWithoutDisplay(arguments);
    EXPECT_EQ(run.ExitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.startsWith(QLatin1String("varnoque: no display"))) << run.Err.toStdString();
  }
}

// The lines of context, in every spelling GNU diff takes, are the lines GNU diff gives: the hunk
// heads of the two patches agree.
TEST_F(CompareCommandTest, ContextLinesAreSpelledAsForGnuDiff) {
  QByteArray left, right;
  for (int i = 1; i <= 60; ++i) {
    left += QByteArray::number(i) + '\n';
    right += (i == 20 || i == 40 ? QByteArray("changed") : QByteArray::number(i)) + '\n';
  }
  const QString l = Write("l.txt", left);
  const QString r = Write("r.txt", right);
  const auto heads = [](const QString& patch) {
    QStringList found;
    for (const QString& line : patch.split(QLatin1Char('\n')))
      if (line.startsWith(QLatin1String("@@"))) found.append(line);
    return found;
  };
  for (const char* spelling : {"-u", "-u5", "-U 5", "-U5", "-uU 2", "-5u", "-5 -u", "-u -2", "-u -2 -U 1",
                               "-U 1 -u", "-U 12 -U 2", "-1 -2 -u", "--unified=0", "--unified", "-U 0", "-U +2",
                               "-U 99999999999"}) {
    const QStringList options = QString::fromLatin1(spelling).split(QLatin1Char(' '));
    QProcess diff;
    diff.start(QStringLiteral("diff"), options + QStringList{l, r});
    ASSERT_TRUE(diff.waitForFinished(10000));
    const QStringList expected = heads(QString::fromUtf8(diff.readAllStandardOutput()));
    ASSERT_FALSE(expected.isEmpty()) << spelling;
    const TRun run = Run(QStringList{"--compare"} + options + QStringList{l, r});
    EXPECT_EQ(run.ExitCode, 1) << spelling << ": " << run.Err.toStdString();
    EXPECT_EQ(heads(run.Out), expected) << spelling;
  }
}

// "-" reads standard input for either side: the same rows and exit status as the file with the
// same bytes, and in a patch the side is named "-" as GNU diff names it.
TEST_F(CompareCommandTest, ADashReadsStandardInputForOneSide) {
  const QByteArray input("one\r\ntwo\r\nthree\r\n");
  const QString same = Write("same.txt", input);
  const QString other = Write("other.txt", "one\r\n2\r\nthree\r\n");
  const struct {
    QStringList Arguments;   // "-" stands where the file "same.txt" would
    int ExitCode;
  } cases[] = {
      {{"--compare", "-", other}, 1},
      {{"--compare", other, "-", "--format", "tsv"}, 1},
      {{"--compare", same, "-"}, 0},
      {{"--compare", "-", other, "-u"}, 1},
  };
  for (const auto& c : cases) {
    const TRun fromInput = RunWithInput(c.Arguments, input);
    QStringList withFile = c.Arguments;
    withFile.replace(withFile.indexOf(QStringLiteral("-")), same);
    const TRun fromFile = Run(withFile);
    EXPECT_EQ(fromInput.ExitCode, c.ExitCode) << fromInput.Err.toStdString();
    EXPECT_EQ(fromFile.ExitCode, c.ExitCode) << fromFile.Err.toStdString();
    if (c.Arguments.contains(QStringLiteral("-u"))) {
      EXPECT_TRUE(fromInput.Out.startsWith(QStringLiteral("--- -\t"))) << fromInput.Out.toStdString();
      const auto body = [](const QString& patch) { return patch.mid(patch.indexOf(QLatin1String("\n@@"))); };
      EXPECT_EQ(body(fromInput.Out), body(fromFile.Out));
    } else {
      EXPECT_EQ(fromInput.Out, fromFile.Out);
    }
  }
  // Standard input is read once: it cannot be both sides. A file named "-" is "./-".
  const TRun both = RunWithInput({"--compare", "-", "-"}, input);
  EXPECT_EQ(both.ExitCode, 2);
  EXPECT_TRUE(both.Err.contains(QStringLiteral("Only one of the two paths can be \"-\""))) << both.Err.toStdString();
  Write("-", "one\r\n2\r\nthree\r\n");
  QProcess process;
  process.setWorkingDirectory(FDir.path());
  process.start(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"), {"--compare", "./-", other});
  process.closeWriteChannel();
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

TEST_F(CompareCommandTest, FoldersAreComparedFileByFile) {
  Write("left/same.txt", "1");
  Write("right/same.txt", "2");
  // One size and one time: equal unless the contents are asked for.
  const QDateTime time = QDateTime::currentDateTime().addDays(-1);
  for (const char* path : {"left/same.txt", "right/same.txt"}) {
    QFile file(FDir.filePath(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime));
  }
  Write("left/only.txt", "x");
  const TRun run = Run({"--compare", FDir.filePath("left"), FDir.filePath("right"), "--format", "tsv"});
  EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
  EXPECT_EQ(run.Out, "row\tleft\tright\tkind\tnewer\n1\tonly.txt\t\tleft-only\t\n2\tsame.txt\tsame.txt\tequal\t\n");
  QFile::remove(FDir.filePath("left/only.txt"));
  EXPECT_EQ(Run({"--compare", FDir.filePath("left"), FDir.filePath("right"), "--mode", "folders"}).ExitCode, 0);
  // Equal sizes, other bytes.
  const TRun contents = Run({"--compare", FDir.filePath("left"), FDir.filePath("right"), "--compare-contents",
                             "--format", "tsv"});
  EXPECT_EQ(contents.ExitCode, 1) << contents.Err.toStdString();
  // The newer column depends on the times the files were written.
  EXPECT_TRUE(contents.Out.startsWith("row\tleft\tright\tkind\tnewer\n1\tsame.txt\tsame.txt\tdifferent\t"))
      << contents.Out.toStdString();
}

// A name with a TAB, a line break or a backslash stays one field of one row: escaped as git
// quotes paths, so a crafted name cannot forge a row.
TEST_F(CompareCommandTest, FolderTsvEscapesNamesThatWouldBreakItsRows) {
  const char* const names[] = {"back\\slash", "forged\n9\tevil\tevil\tequal\t", "line\rbreak", "tab\there"};
  for (const char* name : names) Write(qPrintable(QStringLiteral("left/%1").arg(QString::fromLatin1(name))), "x");
  QDir().mkpath(FDir.filePath("right"));
  const TRun run = Run({"--compare", FDir.filePath("left"), FDir.filePath("right"), "--format", "tsv"});
  EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
  EXPECT_EQ(run.Out, "row\tleft\tright\tkind\tnewer\n"
                     "1\tback\\\\slash\t\tleft-only\t\n"
                     "2\tforged\\n9\\tevil\\tevil\\tequal\\t\t\tleft-only\t\n"
                     "3\tline\\rbreak\t\tleft-only\t\n"
                     "4\ttab\\there\t\tleft-only\t\n");
}

// Excluded entries are no rows at all; showing only differences leaves out the equal rows, but
// the others keep their numbers and the statistics line counts every row.
TEST_F(CompareCommandTest, ExcludePatternsAndOnlyDifferences) {
  for (const char* root : {"left", "right"}) Write(qPrintable(QStringLiteral("%1/a-same.txt").arg(root)), "1");
  Write("left/b-only.txt", "x");
  Write("left/c.o", "o");
  Write("right/build/out.bin", "b");
  const QString left = FDir.filePath("left");
  const QString right = FDir.filePath("right");
  const TRun tsv = Run({"--compare", left, right, "--exclude", "*.o", "--exclude=build/", "--only-differences",
                        "--format", "tsv"});
  EXPECT_EQ(tsv.ExitCode, 1) << tsv.Err.toStdString();
  EXPECT_EQ(tsv.Out, "row\tleft\tright\tkind\tnewer\n2\tb-only.txt\t\tleft-only\t\n");
  const TRun listing = Run({"--compare", left, right, "--exclude", "*.o", "--exclude", "build", "--only-differences"});
  EXPECT_EQ(listing.Out.count(QLatin1Char('\n')), 2) << listing.Out.toStdString();
  EXPECT_TRUE(listing.Out.startsWith(QStringLiteral("      2  b-only.txt"))) << listing.Out.toStdString();
  EXPECT_TRUE(listing.Out.contains(QStringLiteral("Compared 2 files (left folder, including subfolders) vs 1 files "
                                                  "(right folder, including subfolders). Different: 0, only left: 1, "
                                                  "only right: 0. Files of equal size and time count as equal;")))
      << listing.Out.toStdString();
  EXPECT_EQ(Run({"--compare", left, right, "--exclude", "*.o", "--exclude", "b-only.txt", "--exclude", "build"}).ExitCode, 0);
}

// Folder differences that a listing can hide: each pair of trees differs (exit 1, the row named in
// the listing), or is the same (exit 0). The trees are named relative to the temporary folder.
TEST_F(CompareCommandTest, EveryFolderDifferenceIsARowAndExitsOne) {
  const auto write = [this](const QString& name, const QByteArray& content) { Write(qPrintable(name), content); };
  const struct {
    const char* Name;
    std::function<void(const QString& left, const QString& right)> Make;
    int ExitCode;
    const char* Row;
  } cases[] = {
      {"case-twins",
       [&](const QString& l, const QString& r) {
         for (const QString& root : {l, r}) write(root + "/README", "same");
         write(l + "/readme", "changed");
         write(r + "/readme", "old");
       },
       1, " | readme"},
      {"same-links",
       [this](const QString& l, const QString& r) {
         for (const QString& root : {FDir.filePath(l), FDir.filePath(r)}) {
           QDir().mkpath(root);
           QFile::link(QStringLiteral("nowhere"), root + "/dangling");
           QFile::link(QStringLiteral("."), root + "/here");
         }
       },
       0, "dangling -> nowhere"},
      {"same-size-other-time",
       [&](const QString& l, const QString& r) {
         write(l + "/a.txt", "one");
         write(r + "/a.txt", "two");
         QFile file(FDir.filePath(l + "/a.txt"));
         file.open(QIODevice::ReadWrite);
         file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
       },
       1, "a.txt new"},
      {"empty-folder-on-one-side",
       [this](const QString& l, const QString& r) {
         QDir().mkpath(FDir.filePath(l + "/empty"));
         QDir().mkpath(FDir.filePath(r));
       },
       1, "empty/"},
      {"pipe-against-empty-file",
       [&](const QString& l, const QString& r) {
         QDir().mkpath(FDir.filePath(l));
         ::mkfifo(QFile::encodeName(FDir.filePath(l + "/pipe")).constData(), 0600);
         write(r + "/pipe", "");
       },
       1, "pipe (named pipe)"},
      {"links-to-the-root-are-not-walked",
       [this](const QString& l, const QString& r) {
         for (const QString& root : {FDir.filePath(l), FDir.filePath(r)}) {
           QDir().mkpath(root);
           QFile::link(QStringLiteral("/"), root + "/machine");
         }
       },
       0, "machine -> /"},
      {"unreadable-subfolder",
       [&](const QString& l, const QString& r) {
         for (const QString& root : {l, r}) write(root + "/sub/x.txt", "x");
         QFile::setPermissions(FDir.filePath(l + "/sub"), QFileDevice::Permissions());
       },
       1, "sub (cannot be read: Permission denied)"},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromLatin1(c.Name);
    c.Make(name + "/left", name + "/right");
    const QString left = FDir.filePath(name + "/left");
    const TRun run = RunUnprivileged({"--compare", left, FDir.filePath(name + "/right")});
    QFile::setPermissions(left + "/sub", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Name << ": " << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains(QString::fromLatin1(c.Row))) << c.Name << ":\n" << run.Out.toStdString();
  }
}

// Without a server the built-in readers read the documents and name what is wrong with them;
// asked for the server alone, the failure points to the README.
TEST_F(CompareCommandTest, DocumentsWithoutATikaServer) {
  const QString left = Write("a.pdf", "%PDF-1.4\n");
  const QString right = Write("b.pdf", "%PDF-1.4\n");
  const TRun builtIn = Run({"--compare", left, right});
  EXPECT_EQ(builtIn.ExitCode, 2);
  EXPECT_TRUE(builtIn.Err.startsWith(QLatin1String("varnoque: Comparison failed.\nLeft: The PDF document is damaged: ")))
      << builtIn.Err.toStdString();
  EXPECT_FALSE(builtIn.Err.contains(QLatin1String("README")));
  const TRun tika = Run({"--compare", left, right, "--extractor", "tika"});
  EXPECT_EQ(tika.ExitCode, 2);
  EXPECT_TRUE(tika.Err.contains(QLatin1String("Left: Error: ")));
  EXPECT_TRUE(tika.Err.contains(QLatin1String("Varnoque README tells how to start one.")));
  const TRun wrong = Run({"--compare", left, right, "--extractor", "server"});
  EXPECT_EQ(wrong.ExitCode, 2);
  EXPECT_TRUE(wrong.Err.contains(QLatin1String("--extractor: unknown value 'server'")));
}

TEST_F(CompareCommandTest, AMergeWritesTheMergedTextAndExitsWithOneForConflicts) {
  const QString base = Write("base.txt", "a\nb\nc\nd\ne\n");
  const QString local = Write("local.txt", "a\nB\nc\nd\ne\n");
  const TRun clean = Run({"--compare", "--merge", local, base, Write("clean.txt", "a\nb\nc\nd\nE\n")});
  EXPECT_EQ(clean.ExitCode, 0) << clean.Err.toStdString();
  EXPECT_EQ(clean.Out, "a\nB\nc\nd\nE\n");
  const QString remote = Write("remote.txt", "a\nX\nc\nd\ne\n");
  const TRun conflict = Run({"--compare", "--merge", local, base, remote});
  EXPECT_EQ(conflict.ExitCode, 1);
  // Labelled with the paths as given, as git merge-file labels them.
  EXPECT_EQ(conflict.Out, "a\n<<<<<<< " + local + "\nB\n=======\nX\n>>>>>>> " + remote + "\nc\nd\ne\n");
  const TRun labelled = Run({"--compare", "--merge", "--conflict-style", "diff3", "-L", "ours", "-L", "old", local,
                             base, remote, "-L", "theirs"});
  EXPECT_EQ(labelled.Out, "a\n<<<<<<< ours\nB\n||||||| old\nb\n=======\nX\n>>>>>>> theirs\nc\nd\ne\n");
  // The ignore options apply to the alignment.
  const QString spaced = Write("spaced.txt", "a\nb \nc\nd\ne\n");
  EXPECT_EQ(Run({"--compare", "--merge", local, base, spaced}).ExitCode, 1);
  EXPECT_EQ(Run({"--compare", "--merge", local, base, spaced, "--ignore-trailing-space"}).Out, "a\nB\nc\nd\ne\n");
}

TEST_F(CompareCommandTest, AMergeWithAnOutputFileReplacesItWhole) {
  const QString base = Write("base.txt", "a\nb\n");
  const QString output = Write("merged.txt", "<<<<<<< what git left\n");
  const TRun run = Run({"--compare", "--merge", Write("l.txt", "a\nb\nc\n"), base, Write("r.txt", "A\nb\n"),
                        "--output", output});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.isEmpty());
  QFile merged(output);
  ASSERT_TRUE(merged.open(QIODevice::ReadOnly));
  EXPECT_EQ(merged.readAll(), "A\nb\nc\n");
}

// A byte-order mark that REMOTE removed is taken; encodings changed differently on both sides
// are a conflict the command names, with the exit status of conflicts.
TEST_F(CompareCommandTest, AMergeTakesAnEncodingChangeAndReportsDifferentOnes) {
  const QString base = Write("base", "\xEF\xBB\xBF" "a\nb\n");
  const TRun removed = Run({"--compare", "--merge", base, base, Write("remote", "a\nb\n")});
  EXPECT_EQ(removed.ExitCode, 0) << removed.Err.toStdString();
  EXPECT_EQ(removed.Out.toUtf8(), "a\nb\n");
  const TRun both = Run({"--compare", "--merge", Write("local", "a\nb\n"), base,
                         Write("utf16", QByteArray("\xFF\xFE" "a\0\n\0b\0\n\0", 10))});
  EXPECT_EQ(both.ExitCode, 1);
  EXPECT_EQ(both.Out, "a\nb\n");
  EXPECT_EQ(both.Err.trimmed(), "LOCAL and REMOTE changed the encoding differently (LOCAL: ANSI/ASCII, REMOTE: UTF-16 LE "
                                "with BOM); the merge keeps LOCAL's.");
}

// "local " beside "local" is "local ", as for two files; a path that does not exist as typed is
// trimmed.
TEST_F(CompareCommandTest, AMergeTakesItsPathsAsTyped) {
  const QString typed = Write("local ", "a\nb\nLOCAL\n");
  Write("local", "a\nb\ntrimmed\n");
  const QString base = Write("base", "a\nb\nc\n");
  const QString remote = Write("remote", "A\nb\nc\n");
  const TRun run = Run({"--compare", "--merge", typed, base, remote});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Out, "A\nb\nLOCAL\n");
  QFile::remove(typed);
  EXPECT_EQ(Run({"--compare", "--merge", typed, base, remote}).Out, "A\nb\ntrimmed\n");
}

TEST_F(CompareCommandTest, AMergeInTroubleExitsWithTwoAndLeavesTheOutputAlone) {
  const QString file = Write("f.txt", "x\n");
  const QString output = Write("out.txt", "kept\n");
  const struct {
    QStringList Arguments;
    const char* Message;
  } cases[] = {
      {{"--compare", "--merge", file, FDir.filePath("missing.txt"), file, "--output", output}, "missing.txt"},
      {{"--compare", "--merge", file, FDir.path(), file, "--output", output}, "File does not exist."},
      {{"--compare", "--merge", file, file, "--output", output}, "expected three paths"},
      {{"--compare", "--merge", file, file, file, "--conflict-style", "zdiff3"}, "unknown value"},
      {{"--compare", "--merge", file, file, file, "-L", "a", "-L", "b", "-L", "c", "-L", "d"}, "at most three"},
      {{"--compare", "--merge", file, file, file, "--output", FDir.filePath("no/such/folder/out.txt")}, "out.txt"},
  };
  for (const auto& c : cases) {
    const TRun run = Run(c.Arguments);
    EXPECT_EQ(run.ExitCode, 2) << c.Message;
    EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.Message))) << run.Err.toStdString();
  }
  QFile kept(output);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "kept\n");
  EXPECT_TRUE(Run({"--help"}).Out.contains(QLatin1String("--merge LOCAL BASE REMOTE")));
}

}  // namespace
