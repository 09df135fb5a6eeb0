// Line filters in the headless command against GNU diff -I on the same files: the same exit
// status, and the same lines reported, but for filtered lines GNU diff shows inside a hunk it
// keeps for another line's sake. Also the option's spellings and its mistakes.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

const char* const kGnuDiff = "/usr/bin/diff";
const QString kProgram = QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque");

struct TRun {
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};

TRun RunProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The 0-based lines of each side that a report names as differing.
struct TReported {
  QSet<int> Lines[2];
  friend bool operator==(const TReported&, const TReported&) = default;
};

void PrintTo(const TReported& r, std::ostream* os) {
  for (int side = 0; side < 2; ++side) {
    QList<int> lines = r.Lines[side].values();
    std::sort(lines.begin(), lines.end());
    *os << (side == 0 ? "left {" : "} right {");
    for (int line : lines) *os << ' ' << line;
  }
  *os << " }";
}

// From GNU diff's normal output: the ranges of its hunk headers ("3,4c3", "5a6,7", "8d7").
TReported ReportedByGnuDiff(const QByteArray& out) {
  static const QRegularExpression header(QStringLiteral("^(\\d+)(?:,(\\d+))?([acd])(\\d+)(?:,(\\d+))?$"));
  TReported reported;
  for (const QByteArray& line : out.split('\n')) {
    const QRegularExpressionMatch m = header.match(QString::fromUtf8(line));
    if (!m.hasMatch()) continue;
    const QChar kind = m.captured(3)[0];
    const auto add = [&](int side, int first, const QString& last) {
      for (int l = first; l <= (last.isEmpty() ? first : last.toInt()); ++l) reported.Lines[side].insert(l - 1);
    };
    if (kind != u'a') add(0, m.captured(1).toInt(), m.captured(2));
    if (kind != u'd') add(1, m.captured(4).toInt(), m.captured(5));
  }
  return reported;
}

// From the tsv listing: the lines of the rows that are not equal.
TReported ReportedByVarnoque(const QByteArray& out) {
  TReported reported;
  const QList<QByteArray> lines = out.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QList<QByteArray> fields = lines[i].split('\t');
    if (fields.size() < 4 || fields[3] == "equal") continue;
    for (int side = 0; side < 2; ++side)
      if (fields[1 + side] != "-1") reported.Lines[side].insert(fields[1 + side].toInt());
  }
  return reported;
}

struct TDifferentialCase {
  const char* Name;
  QStringList Left, Right;
  QStringList Patterns;  // the same in GNU diff's syntax and in ours
  friend void PrintTo(const TDifferentialCase& c, std::ostream* os) { *os << c.Name; }
};

// Source lines, each distinct, with stamps that differ on every line of them.
QStringList Generated(int seed, bool right) {
  std::mt19937 rng(seed);
  QStringList lines;
  for (int i = 0; i < 300; ++i) {
    const unsigned roll = rng() % 20;
    if (roll == 0) lines.append(QStringLiteral("// Generated %1").arg(right ? 2 * i + 1 : 2 * i));
    if (right && roll == 1) continue;  // removed
    if (right && roll == 2) lines.append(QStringLiteral("added %1").arg(i));
    lines.append(QStringLiteral("statement %1;").arg(i) + (right && roll == 3 ? QStringLiteral(" // edited") : QString()));
  }
  return lines;
}

const TDifferentialCase kCases[] = {
    {"OnlyAStampChanged", {"a", "Date: 1 May", "b"}, {"a", "Date: 2 June", "b"}, {"^Date:"}},
    {"AStampAndARealChange", {"a", "Date: 1", "b", "c"}, {"a", "Date: 2", "b", "C"}, {"^Date:"}},
    {"StampInAHunkWithCode", {"a", "Date: 1", "b"}, {"a", "code", "more", "b"}, {"^Date:"}},
    {"StampsAddedAndRemoved", {"Version 1.2", "a", "b"}, {"a", "b", "Version 1.3", "Date: x"}, {"^Date:", "^Version [0-9.]*$"}},
    {"FoundInTheMiddle", {"x = 1; // TODO", "y"}, {"x = 2; // TODO", "y"}, {"TODO"}},
    {"NoLineMatches", {"a", "b"}, {"a", "c"}, {"^zzz"}},
    {"GeneratedSources", Generated(7, false), Generated(7, true), {"^// Generated [0-9]*$"}},
    {"GeneratedSourcesWithTwoFilters", Generated(8, false), Generated(8, true), {"^// Generated", "edited"}},
};

class LineFilterDifferentialTest : public testing::TestWithParam<TDifferentialCase> {
protected:
  QString Write(const char* name, const QStringList& lines) {
    const QString path = FDir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QString& line : lines) file.write(line.toUtf8() + '\n');
    return path;
  }
  QTemporaryDir FDir;
};

TEST_P(LineFilterDifferentialTest, SameStatusAndLinesAsGnuDiff) {
  if (!QFile::exists(QString::fromLatin1(kGnuDiff))) GTEST_SKIP() << kGnuDiff << " is not installed";
  const TDifferentialCase& c = GetParam();
  const QString left = Write("left.txt", c.Left), right = Write("right.txt", c.Right);
  QStringList gnuArguments, ourArguments{QStringLiteral("--compare"), QStringLiteral("--format"), QStringLiteral("tsv")};
  for (const QString& pattern : c.Patterns) {
    gnuArguments << QStringLiteral("-I") << pattern;
    ourArguments << QStringLiteral("--ignore-matching-lines=") + pattern;
  }
  const TRun gnu = RunProgram(QString::fromLatin1(kGnuDiff), gnuArguments << left << right);
  const TRun ours = RunProgram(kProgram, ourArguments << left << right);
  ASSERT_LE(gnu.ExitCode, 1) << gnu.Err.toStdString();
  EXPECT_EQ(ours.ExitCode, gnu.ExitCode) << ours.Err.toStdString();

  // GNU diff shows a hunk whole: its filtered lines too, unless a filtered line stands opposite
  // one that is not. Without those, the lines are the same.
  std::vector<QRegularExpression> filters;
  for (const QString& pattern : c.Patterns) filters.emplace_back(pattern);
  const auto filtered = [&](const QString& line) {
    return std::any_of(filters.begin(), filters.end(), [&](const QRegularExpression& f) { return f.match(line).hasMatch(); });
  };
  const TReported gnuLines = ReportedByGnuDiff(gnu.Out);
  const TReported ourLines = ReportedByVarnoque(ours.Out);
  TReported gnuUnfiltered, ourUnfiltered;
  for (int side = 0; side < 2; ++side) {
    const QStringList& lines = side == 0 ? c.Left : c.Right;
    for (int line : gnuLines.Lines[side]) if (!filtered(lines[line])) gnuUnfiltered.Lines[side].insert(line);
    for (int line : ourLines.Lines[side]) if (!filtered(lines[line])) ourUnfiltered.Lines[side].insert(line);
    EXPECT_TRUE(gnuLines.Lines[side].contains(ourLines.Lines[side])) << "side " << side;
  }
  EXPECT_EQ(ourUnfiltered, gnuUnfiltered);
}

INSTANTIATE_TEST_SUITE_P(GnuDiff, LineFilterDifferentialTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TDifferentialCase>& info) { return info.param.Name; });

class LineFilterOptionTest : public LineFilterDifferentialTest {};

// Every spelling GNU diff takes gives the same rows; the status line on standard error names
// the filters.
TEST_F(LineFilterOptionTest, SpellingsOfTheOption) {
  const QString left = Write("l.txt", {"a", "Date: 1"}), right = Write("r.txt", {"a", "Date: 2"});
  const QStringList spellings[] = {{"-I", "^Date:"}, {"-I^Date:"}, {"--ignore-matching-lines=^Date:"},
                                   {"--ignore-matching-lines", "^Date:"}};
  for (const QStringList& spelling : spellings) {
    const TRun run = RunProgram(kProgram, QStringList{"--compare"} + spelling + QStringList{left, right});
    EXPECT_EQ(run.ExitCode, 0) << spelling.join(u' ').toStdString() << ": " << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("lines matching \"^Date:\"")) << run.Err.toStdString();
  }
}

TEST_F(LineFilterOptionTest, MistakesExitWithTwo) {
  const QString left = Write("l.txt", {"a"}), right = Write("r.txt", {"b"});
  const QStringList mistakes[] = {{"-I", "v[0-9", left, right}, {left, right, "-I"},
                                  {"--merge", "-I", "x", left, left, right}};
  for (const QStringList& mistake : mistakes) {
    const TRun run = RunProgram(kProgram, QStringList{"--compare"} + mistake);
    EXPECT_EQ(run.ExitCode, 2) << mistake.join(u' ').toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(run.Err.contains("Usage:")) << run.Err.toStdString();
  }
}

}  // namespace
