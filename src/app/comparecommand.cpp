#include "app/comparecommand.h"

#include "app/contextlines.h"
#include "common/appinfo.h"
#include "common/keptbytes.h"
#include "common/varnoqueerror.h"
#include "diff/diffrows.h"
#include "diff/linekeys.h"
#include "diff/movedblocks.h"
#include "diff/utf8lines.h"
#include "extract/documentextraction.h"
#include "folders/folderlisting.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "merge/mergedocument.h"
#include "report/htmlreport.h"
#include "text/asciiscan.h"
#include "text/filebytes.h"
#include "text/standardinput.h"
#include "workspace/binaryfiles.h"
#include "workspace/comparechoice.h"
#include "workspace/formatnotes.h"
#include "workspace/alignment.h"
#include "workspace/sideloader.h"
#include "workspace/statistics.h"
#include "workspace/textcomparison.h"
#include "workspace/unifiedpatch.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

namespace {

// The forms of the command line; also the answer to a mistake in it.
const char* const kSynopsis =
    "Usage: varnoque [LEFT [RIGHT]]\n"
    "       varnoque --merge LOCAL BASE REMOTE [--output MERGED]\n"
    "       varnoque --compare LEFT RIGHT [options]\n"
    "       varnoque --compare --merge LOCAL BASE REMOTE [--output FILE]\n"
    "                [--conflict-style merge|diff3] [-L LABEL]... [--ignore-...]\n"
    "       varnoque --help | --version\n";

const char* const kUsage =
    "\n"
    "Without --compare, opens the window and compares LEFT and RIGHT in it (LEFT\n"
    "alone goes into the left box), or with\n"
    "--merge opens the merge window, where Save writes MERGED; the window's exit\n"
    "status is 0 only when MERGED was saved without a conflict left, 1 otherwise.\n"
    "\n"
    "Compares two files, documents or folders without opening a window and prints\n"
    "the aligned rows. A path of - (LEFT or RIGHT, not both) reads standard input.\n"
    "\n"
    "Options:\n"
    "  --mode auto|text|documents|folders\n"
    "                            how to compare (default auto: folders, documents or text\n"
    "                            as the Compare button chooses); documents are compared\n"
    "                            through the text a Tika server extracts\n"
    "  --format text|tsv|unified|html\n"
    "                            text: a side-by-side listing and the statistics line (default);\n"
    "                            tsv: one tab-separated line per row, with a header line\n"
    "                            (for files and documents: row, left, right, kind,\n"
    "                            left_change_start, left_change_len, right_change_start,\n"
    "                            right_change_len, moved; for folders: row, left, right,\n"
    "                            kind, newer). left and right: the 0-based line numbers, -1\n"
    "                            where a side has no line (for folders: the path, empty\n"
    "                            where a side lacks the file, with a TAB, line break or\n"
    "                            backslash in it written \\t, \\n, \\r or \\\\ as git\n"
    "                            quotes paths); kind: equal, left-only,\n"
    "                            right-only or different; the change columns: the\n"
    "                            differing part of a different row in UTF-16 code\n"
    "                            units, start -1 and length 0 where there is none;\n"
    "                            moved: for a row of a moved block (lines removed here and\n"
    "                            added elsewhere, or the other way round), the row number\n"
    "                            of its counterpart, else empty;\n"
    "                            newer: left or right, the side written later, or empty;\n"
    "                            unified: a patch in GNU diff's unified format (two files only);\n"
    "                            html: a report to share, one self-contained page (two files\n"
    "                            or documents)\n"
    "  -u, -U N, --unified[=N]   --format unified with at least N lines of context\n"
    "                            (default 3); -N, also as in -u5, gives N lines\n"
    "  --ignore-case             letters compare without regard to case\n"
    "  --ignore-all-space        every TAB and SPACE is ignored\n"
    "  --ignore-space-change     any run of TAB/SPACE counts as one SPACE\n"
    "  --ignore-leading-space    TAB/SPACE at the start of a line are ignored\n"
    "  --ignore-trailing-space   TAB/SPACE at the end of a line are ignored\n"
    "  --ignore-blank-lines      blank lines match each other and count as equal\n"
    "  -I RE, --ignore-matching-lines=RE\n"
    "                            a row whose lines all match RE counts as equal (a\n"
    "                            Perl-style regular expression, found anywhere in the\n"
    "                            line); may be given more than once\n"
    "  --compare-contents        folders: every pair of files of equal size is compared\n"
    "                            byte by byte (otherwise equal size and modification\n"
    "                            time count as equal, and only pairs of equal size\n"
    "                            whose times differ are read)\n"
    "  --exclude PATTERN         folders: leave out the files and folders PATTERN matches,\n"
    "                            in the syntax of a .gitignore line (*.o, build/,\n"
    "                            /docs/*.tmp); may be given more than once; a folder left\n"
    "                            out is not read. By default nothing is left out (the\n"
    "                            window starts with: .git .hg .svn .bzr CVS __pycache__\n"
    "                            *.pyc *.o *.obj *.class .DS_Store Thumbs.db)\n"
    "  --only-differences        folders: list only the rows that differ; they keep their\n"
    "                            numbers, and the statistics line counts all rows\n"
    "  -h, --help                show this text\n"
    "  --version                 show the version\n"
    "\n"
    "Exit status: 0 no differences, 1 differences, 2 trouble.\n"
    "\n"
    "Three-way merge (--merge): merges the changes that LOCAL and REMOTE made to BASE\n"
    "and writes the result, in LOCAL's encoding, with git's conflict markers where the\n"
    "two changed the same lines differently (or lines next to each other). The ignore\n"
    "options apply to the alignment; the merged lines keep their own bytes.\n"
    "  --output FILE             write to FILE, replacing it only once complete\n"
    "                            (default: standard output)\n"
    "  --conflict-style merge|diff3\n"
    "                            diff3: each conflict shows BASE's lines too\n"
    "  -L LABEL                  the markers' labels, up to three times: LOCAL, BASE,\n"
    "                            REMOTE (default: the paths as given)\n"
    "Exit status: 0 merged without conflicts, 1 conflicts left, 2 trouble.\n";

struct TCompareArguments {
  QString Left;
  QString Right;
  // The two paths as given, which name the sides in a patch ("-" for standard input).
  QString LeftLabel;
  QString RightLabel;
  QString Mode = QStringLiteral("auto");
  TExtractor Extractor = exAutomatic;
  QString Format = QStringLiteral("text");
  TContextLines Context;
  TDiffOptions Options;
  QStringList LineFilters;  // -I patterns
  bool CompareContents = false;
  QStringList Exclude;
  bool OnlyDifferences = false;
  bool Compare = false;
  bool Help = false;
  bool Version = false;
  bool Merge = false;
  QStringList MergePaths;  // LOCAL, BASE, REMOTE
  QString Output;
  TConflictMarkers Markers;
};

// Thrown for command-line mistakes; reported with the usage hint.
struct EUsageError {
  QString Message;
};

bool SetOption(TDiffOptions& options, const QString& name) {
  bool* const flags[] = {&options.IgnoreCase, &options.IgnoreAllWhiteSpace, &options.IgnoreWsAmount,
                         &options.IgnoreLeadingWhiteSpace, &options.IgnoreTrailingWhiteSpace,
                         &options.IgnoreBlankLines};
  static const char* const names[] = {"--ignore-case", "--ignore-all-space", "--ignore-space-change",
                                      "--ignore-leading-space", "--ignore-trailing-space",
                                      "--ignore-blank-lines"};
  for (int i = 0; i < 6; ++i)
    if (name == QLatin1String(names[i])) return *flags[i] = true;
  return false;
}

// The value after an option; any value when allowed is empty.
QString ValueAfter(const QStringList& arguments, qsizetype& i, const QStringList& allowed = {}) {
  const QString name = arguments[i];
  if (++i >= arguments.size()) throw EUsageError{name + QStringLiteral(" needs a value")};
  if (!allowed.isEmpty() && !allowed.contains(arguments[i]))
    throw EUsageError{QStringLiteral("%1: unknown value '%2'").arg(name, arguments[i])};
  return arguments[i];
}

bool IsUnifiedOption(const QString& a) {
  return a == QLatin1String("--unified") || a.startsWith(QLatin1String("--unified="));
}

// The patch format with at least that many lines of context.
void SetUnified(TCompareArguments& parsed, const QString& option, const QString& lines) {
  parsed.Format = QStringLiteral("unified");
  const std::optional<int> count = ParseContextLength(lines);
  if (!count) throw EUsageError{QStringLiteral("%1: '%2' is not a number of lines").arg(option, lines)};
  parsed.Context.AtLeast(*count);
}

// --unified asks for the patch format, --unified=N also for its context lines.
void SetUnified(TCompareArguments& parsed, const QString& option) {
  const qsizetype equals = option.indexOf(QLatin1Char('='));
  SetUnified(parsed, QStringLiteral("--unified"), equals < 0 ? QStringLiteral("3") : option.mid(equals + 1));
}

// "-" alone names a path, as it does for GNU diff.
bool IsOptionWord(const QString& a) { return a.size() > 1 && a.startsWith(QLatin1Char('-')); }

// A group of one-letter options, read as GNU diff reads it: -u5 is -u -5, and -U takes the rest
// of the group or the next word as its number (-U5, -U 5, -uU 5).
void ParseShortOptions(const QStringList& arguments, qsizetype& i, TCompareArguments& parsed) {
  const QString& word = arguments[i];
  for (qsizetype k = 1; k < word.size(); ++k) {
    const QChar c = word[k];
    if (c >= u'0' && c <= u'9') {
      parsed.Context.Digit(c.unicode() - u'0');
    } else if (c == u'u') {
      parsed.Format = QStringLiteral("unified");
      parsed.Context.Unified();
    } else if (c == u'U') {
      if (k + 1 == word.size() && ++i >= arguments.size()) throw EUsageError{QStringLiteral("-U needs a value")};
      SetUnified(parsed, QStringLiteral("-U"), k + 1 < word.size() ? word.mid(k + 1) : arguments[i]);
      return;
    } else if (c == u'I') {
      parsed.Context.OtherOption();
      if (k + 1 == word.size() && ++i >= arguments.size()) throw EUsageError{QStringLiteral("-I needs a value")};
      parsed.LineFilters.append(k + 1 < word.size() ? word.mid(k + 1) : arguments[i]);
      return;
    } else if (c == u'h') {
      parsed.Help = true;
      parsed.Context.OtherOption();
    } else {
      throw EUsageError{QStringLiteral("unknown option '-%1'").arg(c)};
    }
  }
}

// The three paths of a merge, and its markers labelled as git merge-file labels them.
void SetMergePaths(TCompareArguments& parsed, const QStringList& paths, const QStringList& labels) {
  if (paths.size() != 3) throw EUsageError{QStringLiteral("expected three paths, LOCAL BASE REMOTE")};
  if (labels.size() > 3) throw EUsageError{QStringLiteral("-L is given at most three times")};
  for (int side = 0; side < kMergeSides; ++side) {
    parsed.MergePaths.append(PathAsNamed(paths[side]));
    parsed.Markers.Labels[side] = side < labels.size() ? labels[side] : paths[side];
  }
}

// The -I patterns as the comparison's line filters; a merge aligns by its keys alone.
void SetLineFilters(TCompareArguments& parsed) {
  if (parsed.LineFilters.isEmpty()) return;
  if (parsed.Merge) throw EUsageError{QStringLiteral("-I compares two files; --merge does not take it")};
  const QString error = FilterPatternError(parsed.LineFilters);
  if (!error.isEmpty()) throw EUsageError{QStringLiteral("-I: %1").arg(error)};
  parsed.Options.LineFilters = TLineFilters(parsed.LineFilters);
}

TCompareArguments ParseArguments(const QStringList& arguments) {
  TCompareArguments parsed;
  QStringList paths, labels;
  bool onlyPaths = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("-L") && !onlyPaths) {
      labels.append(ValueAfter(arguments, i));
      continue;
    }
    if (onlyPaths || !IsOptionWord(a)) {
      paths.append(a);
      continue;
    }
    if (!a.startsWith(QLatin1String("--"))) {
      ParseShortOptions(arguments, i, parsed);
      continue;
    }
    parsed.Context.OtherOption();
    if (a == QLatin1String("--")) onlyPaths = true;
    else if (a == QLatin1String("--compare")) parsed.Compare = true;
    else if (a == QLatin1String("--help")) parsed.Help = true;
    else if (a == QLatin1String("--version")) parsed.Version = true;
    else if (a == QLatin1String("--compare-contents")) parsed.CompareContents = true;
    else if (a == QLatin1String("--only-differences")) parsed.OnlyDifferences = true;
    else if (a == QLatin1String("--exclude")) parsed.Exclude.append(ValueAfter(arguments, i));
    else if (a.startsWith(QLatin1String("--exclude="))) parsed.Exclude.append(a.mid(10));
    else if (a == QLatin1String("--mode")) parsed.Mode = ValueAfter(arguments, i, {"auto", "text", "documents", "folders"});
    else if (a == QLatin1String("--extractor"))
      parsed.Extractor = *ExtractorFromName(ValueAfter(arguments, i, {"auto", "builtin", "tika"}));
    else if (a == QLatin1String("--format")) parsed.Format = ValueAfter(arguments, i, {"text", "tsv", "unified", "html"});
    else if (IsUnifiedOption(a)) SetUnified(parsed, a);
    else if (a == QLatin1String("--ignore-matching-lines")) parsed.LineFilters.append(ValueAfter(arguments, i));
    else if (a.startsWith(QLatin1String("--ignore-matching-lines="))) parsed.LineFilters.append(a.mid(24));
    else if (a == QLatin1String("--merge")) parsed.Merge = true;
    else if (a == QLatin1String("--output")) parsed.Output = ValueAfter(arguments, i);
    else if (a == QLatin1String("--conflict-style"))
      parsed.Markers.Style = ValueAfter(arguments, i, {"merge", "diff3"}) == QLatin1String("diff3") ? csDiff3 : csMerge;
    else if (!SetOption(parsed.Options, a)) throw EUsageError{QStringLiteral("unknown option '%1'").arg(a)};
  }
  if (parsed.Help || parsed.Version) return parsed;
  if (parsed.Merge && !parsed.Compare)
    throw EUsageError{QStringLiteral("the merge window takes LOCAL BASE REMOTE and --output MERGED; other options need --compare")};
  if (!parsed.Compare && !paths.isEmpty() && paths.size() == arguments.size() - arguments.count(QStringLiteral("--")))
    throw EUsageError{QStringLiteral("the window compares two paths, LEFT and RIGHT (or opens with one in the left box); %1 were given")
                          .arg(paths.size())};
  if (!parsed.Compare) throw EUsageError{QStringLiteral("options other than --help and --version need --compare")};
  SetLineFilters(parsed);
  if (parsed.Merge) {
    SetMergePaths(parsed, paths, labels);
    return parsed;
  }
  if (paths.size() != 2) throw EUsageError{QStringLiteral("expected two paths, LEFT and RIGHT")};
  parsed.Left = parsed.LeftLabel = PathAsNamed(paths[0]);
  parsed.Right = parsed.RightLabel = PathAsNamed(paths[1]);
  return parsed;
}

// The first error met writing to standard output (0: none). Later writes are skipped, and the
// command ends with the error instead of its status.
int gOutputError = 0;

void WriteOut(QByteArrayView bytes) {
  if (gOutputError != 0 || bytes.isEmpty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), stdout) != std::size_t(bytes.size()))
    gOutputError = errno != 0 ? errno : EIO;
}

// Output is written through one buffer: a listing of a million rows must not cost more than the
// comparison itself.
class TOutput {
public:
  ~TOutput() { Flush(); }
  TOutput& operator<<(const char* text) { return *this << QByteArrayView(text, qsizetype(std::strlen(text))); }
  TOutput& operator<<(char c) { return *this << QByteArrayView(&c, 1); }
  TOutput& operator<<(const std::string& text) { return *this << QByteArrayView(text.data(), qsizetype(text.size())); }
  TOutput& operator<<(const QString& text) { return *this << text.toStdString(); }
  TOutput& operator<<(QByteArrayView bytes) {
    if (bytes.isEmpty()) return *this;  // an empty view may have no data at all
    if (FUsed + bytes.size() > kSize) Flush();
    if (bytes.size() >= kSize) {
      WriteOut(bytes);
      return *this;
    }
    std::memcpy(FBuffer + FUsed, bytes.data(), std::size_t(bytes.size()));
    FUsed += bytes.size();
    return *this;
  }
  TOutput& operator<<(qint64 number) { return Padded(number, 0); }
  // The number right-aligned in a field of the width.
  TOutput& Padded(qint64 number, qsizetype width) {
    char digits[24];
    const qsizetype size = std::to_chars(digits, digits + sizeof digits, number).ptr - digits;
    char* p = Reserve(std::max(width, size));
    p = std::fill_n(p, std::max<qsizetype>(0, width - size), ' ');
    Commit(std::copy_n(digits, size, p));
    return *this;
  }
  // Room for at least size bytes, written directly and then handed back with Commit.
  char* Reserve(qsizetype size) {
    if (FUsed + size > kSize) Flush();
    return FBuffer + FUsed;
  }
  void Commit(const char* end) { FUsed = end - FBuffer; }
  void Flush() {
    WriteOut(QByteArrayView(FBuffer, FUsed));
    FUsed = 0;
  }

private:
  static constexpr qsizetype kSize = 1 << 16;
  char FBuffer[kSize];
  qsizetype FUsed = 0;
};

const char* KindWord(TDiffKind kind) {
  switch (kind) {
    case dkEqual: return "equal";
    case dkLeftOnly: return "left-only";
    case dkRightOnly: return "right-only";
    case dkDifferent: return "different";
  }
  return "equal";
}

char KindMarker(TDiffKind kind) {
  switch (kind) {
    case dkLeftOnly: return '<';
    case dkRightOnly: return '>';
    case dkDifferent: return '|';
    default: return ' ';
  }
}

// How many rows were written and how many of them are equal.
// The window's status line for the rows written: the line counts, then the equal and different rows.
QString StatisticsLine(qsizetype leftLines, qsizetype rightLines, const TRowCounts& counts) {
  return StatisticsText(LineCountPrefix(leftLines, rightLines), counts.Equal, counts.Total);
}

// Writes the number and a separator after it, two digits at a time.
char* PutField(char* out, qint64 number, char separator) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  if (number < 0) *out++ = '-';
  auto value = number < 0 ? 0 - quint64(number) : quint64(number);
  int digits = 1;
  for (quint64 rest = value; rest >= 10; rest /= 10) ++digits;
  char* p = out + digits;
  for (; value >= 100; value /= 100) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * (value % 100), 2);
  }
  if (value >= 10) std::memcpy(p - 2, kPairs + 2 * value, 2);
  else p[-1] = char('0' + value);
  out[digits] = separator;
  return out + digits + 1;
}

char* PutField(char* out, const char* text, char separator) {
  while (*text) *out++ = *text++;
  *out = separator;
  return out + 1;
}

// The rows are handed to the writers one at a time by forEachRow(rowFound), in order. Each side's
// lines are read in order, those of changed rows only, for their change ranges.
template <class Lines, class ForEachRowFn>
TRowCounts WriteTsv(const Lines& left, const Lines& right, ForEachRowFn forEachRow, const TMovedBlocks& moved) {
  TOutput out;
  out << "row\tleft\tright\tkind\tleft_change_start\tleft_change_len\tright_change_start\tright_change_len\tmoved\n";
  auto leftLines = ReaderOf(left);
  auto rightLines = ReaderOf(right);
  TRowCounts counts;
  forEachRow([&](const TDiffItem& item) {
    counts.Add(item);
    const TChangeRange range = item.Kind == dkDifferent
                                   ? ChangeRangeOf(leftLines.Line(item.LeftIndex), rightLines.Line(item.RightIndex))
                                   : TChangeRange{};
    char* p = out.Reserve(256);  // nine numbers of at most 20 characters, a kind word, separators
    p = PutField(p, counts.Total, '\t');
    p = PutField(p, item.LeftIndex, '\t');
    p = PutField(p, item.RightIndex, '\t');
    p = PutField(p, KindWord(item.Kind), '\t');
    p = PutField(p, range.Start, '\t');
    p = PutField(p, range.Len[0], '\t');
    p = PutField(p, range.Start, '\t');
    p = PutField(p, range.Len[1], '\t');
    // The counterpart's row number, as the first column counts rows.
    const qsizetype counterpart = moved.CounterpartOf(counts.Total - 1);
    if (counterpart >= 0) p = PutField(p, counterpart + 1, '\n');
    else *p++ = '\n';
    out.Commit(p);
  });
  return counts;
}

constexpr qsizetype kColumnWidth = 60;

// One side of a listing row: tabs shown as blanks, a byte that did not decode as its mark
// ("\xE9"), cut or padded to the column width.
std::string ListingCell(QString text, bool pad) {
  text = keptbytes::MarkKeptBytes(text);
  text.replace(u'\t', u' ');
  if (text.size() > kColumnWidth) text = text.left(kColumnWidth - 1) + QChar(0x2026);
  if (pad) text = text.leftJustified(kColumnWidth);
  return text.toStdString();
}

// A line held as UTF-8. A 7-bit line has one column per byte and is cut and padded as it stands,
// straight into the output.
void AppendCell(TOutput& out, QByteArrayView line, bool pad) {
  if (AsciiRunLength(reinterpret_cast<const uchar*>(line.data()), line.size()) != line.size()) {
    out << ListingCell(Utf16Of(line), pad);
    return;
  }
  const bool cut = line.size() > kColumnWidth;
  const qsizetype shown = cut ? kColumnWidth - 1 : line.size();
  char* p = out.Reserve(kColumnWidth + 2);  // 59 characters and a 3-byte ellipsis at the most
  p = std::transform(line.begin(), line.begin() + shown, p, [](char c) { return c == '\t' ? ' ' : c; });
  if (cut) p = std::copy_n("\xE2\x80\xA6", 3, p);  // the ellipsis
  else if (pad) p = std::fill_n(p, kColumnWidth - shown, ' ');
  out.Commit(p);
}

// The side-by-side listing and the statistics line. Each side's lines are read in order.
template <class Lines, class ForEachRowFn>
TRowCounts WriteListing(const Lines& left, const Lines& right, ForEachRowFn forEachRow) {
  TOutput out;
  auto leftLines = ReaderOf(left);
  auto rightLines = ReaderOf(right);
  using TLine = decltype(leftLines.Line(0));
  TRowCounts counts;
  forEachRow([&](const TDiffItem& item) {
    counts.Add(item);
    out.Padded(counts.Total, 7) << "  ";
    AppendCell(out, item.LeftIndex >= 0 ? leftLines.Line(item.LeftIndex) : TLine(), true);
    out << ' ' << KindMarker(item.Kind) << ' ';
    AppendCell(out, item.RightIndex >= 0 ? rightLines.Line(item.RightIndex) : TLine(), false);
    out << '\n';
  });
  out << StatisticsLine(left.size(), right.size(), counts) << '\n';
  return counts;
}

// One side read as UTF-8, with the format the file was in.
struct TUtf8Side {
  TUtf8Lines Lines;
  TTextFormat Format;
};

// Both sides as UTF-8, read as the window reads its sides.
std::array<TUtf8Side, 2> LoadUtf8Sides(const QString& leftPath, const QString& rightPath) {
  return LoadBothSides(leftPath, rightPath, [](const QString& path) {
    TUtf8Text text = LoadTextFileAsUtf8(path);
    return TUtf8Side{TUtf8Lines(std::move(text.Text)), text.Format};
  });
}

// The two lists hold the same lines, not only lines equal under the comparison options.
template <class Lines>
bool SameLines(const Lines& left, const Lines& right) {
  if (left.size() != right.size()) return false;
  auto leftLines = ReaderOf(left);
  auto rightLines = ReaderOf(right);
  for (qsizetype i = 0; i < left.size(); ++i)
    if (leftLines.Line(i) != rightLines.Line(i)) return false;
  return true;
}

// A note for the user beside the output, on standard error.
void PrintNote(const QString& note) { std::fprintf(stderr, "%s\n", note.toLocal8Bit().constData()); }

void PrintError(const QString& message) {
  // The window's texts break their lines with CR LF; a terminal wants LF alone.
  QString text = message;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  std::fprintf(stderr, "varnoque: %s\n", text.toLocal8Bit().constData());
}

// The command's status: run's, or 2 after the error it raised is told on standard error.
int RunGuarded(const std::function<int()>& run) {
  try {
    return run();
  } catch (const EUsageError& error) {
    PrintError(error.Message);
    std::fputs(kSynopsis, stderr);
    std::fputs("Try 'varnoque --help' for more information.\n", stderr);
  } catch (const EVarnoqueError& error) {
    PrintError(error.Message());
  } catch (const std::exception& error) {
    PrintError(QString::fromLocal8Bit(error.what()));
  }
  return esTrouble;
}

// The rows written: all, or only those that differ.
QList<qsizetype> RowsToWrite(const TFolderComparison& folders, bool onlyDifferences) {
  if (onlyDifferences) return DifferentRowIndexes(folders);
  QList<qsizetype> rows(folders.Items.size());
  std::iota(rows.begin(), rows.end(), 0);
  return rows;
}

// A path as a field of a tab-separated row: a TAB, a line break or a backslash in it is written
// as git quotes it (\t, \n, \r, \\), so no name can add a column or a row.
QString TsvField(const QString& path) {
  QString field;
  field.reserve(path.size());
  for (const QChar c : path) {
    switch (c.unicode()) {
      case u'\\': field += QStringLiteral("\\\\"); break;
      case u'\t': field += QStringLiteral("\\t"); break;
      case u'\n': field += QStringLiteral("\\n"); break;
      case u'\r': field += QStringLiteral("\\r"); break;
      default: field += c;
    }
  }
  return field;
}

// Folder rows: the relative paths, the kind and the side whose file is newer.
void WriteFolderTsv(const TFolderComparison& folders, const QList<qsizetype>& rows) {
  TOutput out;
  out << "row\tleft\tright\tkind\tnewer\n";
  for (qsizetype i : rows) {
    const TDiffItem& item = folders.Items[i];
    const char* newer = folders.Newer[i] == nsLeft ? "left" : folders.Newer[i] == nsRight ? "right" : "";
    const QString path = TsvField(folders.Paths[i]);
    out << qint64(i + 1) << '\t' << (item.LeftIndex >= 0 ? path : QString()) << '\t'
        << (item.RightIndex >= 0 ? path : QString()) << '\t' << KindWord(item.Kind) << '\t' << newer
        << '\n';
  }
}

// The two cells of a folder row in the listing: the window's cell texts, the newer one followed
// by " new".
QStringList FolderRowTexts(const TFolderComparison& folders, qsizetype row) {
  const auto cell = [&](int side, TNewerSide newer) {
    const QString text = FolderCellText(folders, row, side);
    return text + (!text.isEmpty() && folders.Newer[row] == newer ? QStringLiteral(" new") : QString());
  };
  return {cell(0, nsLeft), cell(1, nsRight)};
}

void WriteFolderListing(const TFolderComparison& folders, const QList<qsizetype>& rows) {
  TOutput out;
  for (qsizetype i : rows) {
    const QStringList cells = FolderRowTexts(folders, i);
    out.Padded(i + 1, 7) << "  " << ListingCell(cells[0], true) << ' ' << KindMarker(folders.Items[i].Kind) << ' '
                         << ListingCell(cells[1], false) << '\n';
  }
}

// The patch from the left file to the right one, labelled with the paths as given; false when it
// is empty.
bool WritePatch(const TTextComparison& comparison, const TCompareArguments& arguments) {
  const QByteArray patch =
      UnifiedPatch(PatchSide(comparison, sdLeft, arguments.LeftLabel, QFileInfo(arguments.Left).lastModified()),
                   PatchSide(comparison, sdRight, arguments.RightLabel, QFileInfo(arguments.Right).lastModified()),
                   comparison.DiffItems(), arguments.Context.Lines());
  WriteOut(patch);
  return !patch.isEmpty();
}

class TCompareRun {
public:
  explicit TCompareRun(const TCompareArguments& arguments) : FArguments(arguments) {
    FComparison.SetDiffOptions(arguments.Options);
    // Without a window to wait in, every pair is read at once.
    FComparison.SetBackgroundOpeningBytes(std::numeric_limits<qint64>::max());
  }

  int Run() {
    if (FArguments.Left.isEmpty() || FArguments.Right.isEmpty())
      throw EVarnoqueError(Translate(QStringLiteral("Please select both left and right files.")));
    const TAutomaticChoice choice = Choice();
    // The options leave some differences out: the user is told which, beside rows and text (a
    // patch keeps GNU diff's output).
    const QString ignoring = IgnoringText(FArguments.Options);
    if ((choice == acText || choice == acDocuments) && FArguments.Format != QLatin1String("unified") &&
        !ignoring.isEmpty())
      PrintNote(ignoring);
    switch (choice) {
      case acFolders: return CompareFolders();
      case acDocuments: return CompareDocuments();
      case acBinary: return CompareBinary();
      default: return CompareTexts();
    }
  }

private:
  // The choice of the Compare button in automatic mode; the named modes check their paths as
  // the window's menu entries do.
  TAutomaticChoice Choice() const {
    const QString& mode = FArguments.Mode;
    const TCompareMode asked = mode == QLatin1String("folders")     ? cmFolders
                               : mode == QLatin1String("text")      ? cmText
                               : mode == QLatin1String("documents") ? cmDocuments
                                                                    : cmAutomatic;
    const TComparisonChoice choice = ChooseComparison(asked, FArguments.Left, FArguments.Right);
    if (!choice.Refusal.isEmpty()) throw EVarnoqueError(choice.Refusal);
    return choice.Kind;
  }

  void CheckFilesExist() const {
    const QString missing = MissingFileText(FArguments.Left, FArguments.Right);
    if (!missing.isEmpty()) throw EVarnoqueError(missing);
  }

  // The sides stay UTF-8 in one buffer each and the rows are written as they are found: no line
  // list and no list of rows is held.
  int CompareTexts() {
    CheckFilesExist();
    if (FArguments.Format == QLatin1String("unified") || FArguments.Format == QLatin1String("html")) {
      // A patch writes each side in its own encoding and line breaks, and a report shows the
      // comparison the window shows: the text comparison holds them.
      FComparison.CompareTextFiles(FArguments.Left, FArguments.Right);
      return WriteRows();
    }
    const auto [leftSide, rightSide] = LoadUtf8Sides(FArguments.Left, FArguments.Right);
    const TUtf8Lines& left = leftSide.Lines;
    const TUtf8Lines& right = rightSide.Lines;
    const int status = FArguments.Format == QLatin1String("tsv")
                           ? WriteRowsWithMoves(left, right)
                           : WriteRows(left, right, [&](auto rowFound) {
                               ForEachAlignedRow(left, right, FArguments.Options, rowFound);
                             });
    if (status == esDifferences) return status;
    return EqualRowsStatus(left, right, leftSide.Format, rightSide.Format);
  }

  // Rows that are all equal still leave files that differ in their formats, or in bytes that no
  // line shows: that counts as a difference, named on standard error. A difference that only the
  // options ignore does not.
  template <class Lines>
  int EqualRowsStatus(const Lines& left, const Lines& right, const TTextFormat& leftFormat,
                      const TTextFormat& rightFormat) const {
    // Without options, equal rows are the same lines.
    const bool identical = IgnoredNames(FArguments.Options).isEmpty() || SameLines(left, right);
    const QStringList formats = FormatDifferences(leftFormat, rightFormat);
    const bool bytesDiffer = identical && formats.isEmpty() && FileBytesDiffer(FArguments.Left, FArguments.Right);
    const TEqualRowsNote note = EqualRowsNote(identical, formats, bytesDiffer, FArguments.Options);
    if (!note.Text.isEmpty()) PrintNote(note.Text);
    return note.FilesDiffer ? esDifferences : esNoDifferences;
  }

  // As GNU diff does for binary files: one line, whatever the format.
  int CompareBinary() {
    CheckFilesExist();
    const TBinaryComparison comparison = CompareBinaryFiles(FArguments.Left, FArguments.Right);
    TOutput() << BinaryComparisonText(comparison) << '\n';
    return comparison.Differ() ? esDifferences : esNoDifferences;
  }

  // The texts arrive by signal: the command runs the application's event loop until then.
  int CompareDocuments() {
    CheckFilesExist();
    auto* extraction = new TDocumentExtraction(FArguments.Left, FArguments.Right, FArguments.Extractor);
    TExtractor used = exAutomatic;
    QObject::connect(extraction, &TDocumentExtraction::ExtractorChosen, [&used](TExtractor chosen) { used = chosen; });
    QObject::connect(extraction, &TDocumentExtraction::Finished,
                     [this, &used](const TExtraction& left, const TExtraction& right) {
                       QCoreApplication::exit(RunGuarded([&] { return DocumentsExtracted(left, right, used); }));
                     });
    extraction->Start();
    return QCoreApplication::exec();
  }

  int DocumentsExtracted(const TExtraction& left, const TExtraction& right, TExtractor used) {
    if (!left.Success || !right.Success) {
      const bool needsServer = (!left.Success && left.NeedsServer) || (!right.Success && right.NeedsServer);
      throw EVarnoqueError(DocumentFailureText(left, right) +
                           (needsServer ? QStringLiteral("\n\n") + TikaInstallHint() : QString()));
    }
    PrintNote(ExtractorUsedText(used));
    FComparison.CompareDocumentTexts(FArguments.Left, left.Text, FArguments.Right, right.Text);
    return WriteRows();
  }

  // The rows of the text comparison.
  int WriteRows() {
    if (FArguments.Format == QLatin1String("html")) return WriteReport();
    if (FArguments.Format == QLatin1String("unified")) {
      // As with GNU diff, files that differ only in their line breaks or byte-order mark differ.
      return WritePatch(FComparison, FArguments) ? esDifferences : esNoDifferences;
    }
    return WriteRows(FComparison.Text(sdLeft), FComparison.Text(sdRight), [this](auto rowFound) {
      for (const TDiffItem& item : FComparison.DiffItems()) rowFound(item);
    }, FComparison.MovedBlocks());
  }

  // The page the window's "Save Comparison as Report..." writes, on standard output.
  int WriteReport() {
    const TReportHeading heading{{FArguments.LeftLabel, FArguments.RightLabel},
                                 QDateTime::currentDateTime(),
                                 FComparison.StatusText()};
    TOutput() << QByteArrayView(HtmlReport(FComparison, heading));
    return FComparison.HasDifferences() || FComparison.EqualRowsNote().FilesDiffer ? esDifferences : esNoDifferences;
  }

  template <class Lines, class ForEachRowFn>
  int WriteRows(const Lines& left, const Lines& right, ForEachRowFn forEachRow,
                const TMovedBlocks& moved = {}) const {
    const TRowCounts counts = FArguments.Format == QLatin1String("tsv") ? WriteTsv(left, right, forEachRow, moved)
                                                                         : WriteListing(left, right, forEachRow);
    return counts.HasDifferences() ? esDifferences : esNoDifferences;
  }

  // The moved column names rows on either side of a row: the rows are held, with the key ids
  // the alignment found them with, until their moves are known.
  int WriteRowsWithMoves(const TUtf8Lines& left, const TUtf8Lines& right) const {
    TLineIds ids;
    const std::vector<TMatch> matches = ComputeMatches(left, right, FArguments.Options, ids);
    TDiffItems rows;
    rows.reserve(RowCount(matches, qint32(left.size()), qint32(right.size())));
    ForEachRow(matches, left, right, FArguments.Options, [&rows](const TDiffItem& row) { rows.append(row); });
    const TMovedBlocks moved =
        FindMovedBlocks(rows, ids.Left, ids.Right, TKeyCounts(ids.Left, ids.Right, ids.DistinctCount));
    return WriteRows(left, right, [&rows](auto rowFound) {
      for (const TDiffItem& item : rows) rowFound(item);
    }, moved);
  }

  int CompareFolders() {
    if (FArguments.Format == QLatin1String("unified") || FArguments.Format == QLatin1String("html"))
      throw EUsageError{QStringLiteral("--format %1 compares two files, not folders").arg(FArguments.Format)};
    TFolderFilter filter;
    filter.ExcludePatterns = FArguments.Exclude;
    const TFolderComparison folders =
        CompareFolderTrees(FArguments.Left, FArguments.Right, FArguments.CompareContents, filter);
    const QList<qsizetype> rows = RowsToWrite(folders, FArguments.OnlyDifferences);
    if (FArguments.Format == QLatin1String("tsv")) {
      WriteFolderTsv(folders, rows);
    } else {
      WriteFolderListing(folders, rows);
      TOutput() << FolderStatusText(folders) << '\n';
    }
    return ::HasDifferences(folders.Items) ? esDifferences : esNoDifferences;
  }

  const TCompareArguments& FArguments;
  TTextComparison FComparison;
};

// LOCAL, BASE and REMOTE merged into the output file or onto standard output; 1 when conflicts
// are left.
int MergeFiles(const TCompareArguments& arguments) {
  for (const QString& path : arguments.MergePaths)
    if (!IsReadableFile(path))
      throw EVarnoqueError(FormatText(Translate(QStringLiteral("Cannot open the file \"%s\": %s")),
                                      {DisplayPath(path), Translate(QStringLiteral("File does not exist."))}));
  const QStringList& paths = arguments.MergePaths;
  // Left for the operating system to reclaim, as the comparison's sides are.
  const auto* document = new TMergeDocument(LoadMergeTexts(paths[msLocal], paths[msBase], paths[msRemote]),
                                            arguments.Options);
  if (arguments.Output.isEmpty()) {
    TOutput out;
    document->WriteMerged(arguments.Markers, [&out](QByteArrayView bytes) { out << bytes; });
  } else {
    WriteFileBytes(arguments.Output, document->MergedBytes(arguments.Markers));
  }
  // Encodings changed differently on both sides are a conflict the merged text cannot mark.
  const QString encodingConflict = document->EncodingConflictText();
  if (!encodingConflict.isEmpty()) PrintNote(encodingConflict);
  return document->ConflictsLeft() > 0 || !encodingConflict.isEmpty() ? esDifferences : esNoDifferences;
}

// A side named "-" is read from standard input into a file of its own, which the comparison then
// reads in its place (as often as it needs); the file goes with the returned object.
std::unique_ptr<TStandardInputCopy> ReadStandardInputSide(TCompareArguments& arguments) {
  return CopyStandardInputPath(arguments.Left, arguments.Right);
}

// The command's status once everything written reached standard output; a full disk, a closed
// pipe or an I/O error ends it with a message and the status of trouble instead, as GNU diff does.
int FinishOutput(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 && gOutputError == 0) gOutputError = errno != 0 ? errno : EIO;
  if (gOutputError == 0) return status;
  PrintError(FormatText(Translate(QStringLiteral("Cannot write to standard output: %s")),
                        {QString::fromLocal8Bit(std::strerror(gOutputError))}));
  return esTrouble;
}

}  // namespace

QStringList ProgramArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

std::optional<TMergeWindowArguments> MergeWindowArguments(const QStringList& arguments) {
  TMergeWindowArguments parsed;
  bool merge = false, onlyPaths = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (onlyPaths || !IsOptionWord(a)) parsed.Paths.append(PathAsNamed(a));
    else if (a == QLatin1String("--")) onlyPaths = true;
    else if (a == QLatin1String("--merge")) merge = true;
    else if (a == QLatin1String("--output") && i + 1 < arguments.size()) parsed.Output = arguments[++i];
    else return std::nullopt;
  }
  if (!merge || parsed.Paths.size() != 3) return std::nullopt;
  return parsed;
}

bool IsWindowCommand(const QStringList& arguments) {
  if (MergeWindowArguments(arguments)) return true;
  // More than two paths are a mistake, answered with the usage rather than dropped.
  if (WindowPaths(arguments).size() > 2) return false;
  for (const QString& a : arguments) {
    if (a == QLatin1String("--")) return true;
    if (IsOptionWord(a)) return false;
  }
  return true;
}

QStringList WindowPaths(QStringList arguments) {
  arguments.removeOne(QStringLiteral("--"));
  return arguments;
}

int RunCompareCommand(const QStringList& arguments) {
  return RunGuarded([&] {
    TCompareArguments parsed = ParseArguments(arguments);
    if (parsed.Help) {
      WriteOut(kSynopsis);
      WriteOut(kUsage);
      return FinishOutput(esNoDifferences);
    }
    if (parsed.Version) {
      WriteOut((appinfo::Title() + QLatin1Char(' ') + appinfo::VersionText() + QLatin1Char('\n')).toLocal8Bit());
      return FinishOutput(esNoDifferences);
    }
    // The process ends right after the command: the sides are left for the operating system to
    // reclaim, since freeing hundreds of thousands of lines one by one costs more than comparing.
    if (parsed.Merge) return FinishOutput(MergeFiles(parsed));
    const std::unique_ptr<TStandardInputCopy> input = ReadStandardInputSide(parsed);
    auto* run = new TCompareRun(parsed);
    return FinishOutput(run->Run());
  });
}
