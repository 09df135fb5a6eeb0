/*
 * Generates the benchmark inputs in memory from fixed seeds, so every run sees the same lines. The
 * line makers are source-like statements drawn from word tables, log lines, and lines from a
 * ten-entry vocabulary. Right sides come from the left by edits at random places. WriteLines saves
 * a list as UTF-8 lines. WriteMillionLinesLike streams the EditedSource pair to disk, repeating
 * its draws in the same order, so at 1,000,000 lines its files equal those WriteLines makes from
 * MillionLines.
 */
#include "workloads.h"

#include <QSaveFile>

#include <algorithm>
#include <random>

namespace workloads {
namespace {

// Each table is indexed by rng() modulo its size, so a table's length shapes every line drawn from
// it.
const char* const kTypes[] = {"int", "auto", "const QString&", "std::size_t", "double", "bool", "qint64"};
const char* const kWords[] = {"value", "count", "index", "buffer", "result", "line", "item", "offset",
                              "length", "width", "height", "name", "path", "key", "node", "total"};
const char* const kCalls[] = {"compute", "update", "find", "append", "resize", "parse", "load", "store",
                              "measure", "render", "merge", "split"};
const char* const kCommon[] = {"}",          "  }",        "    }",       "{",          "  return true;",
                               "    break;", "  } else {", "#include <QString>", "    return result;",
                               "  return false;", "    continue;", "// ---------------------------------"};

// A table word followed by a number below 500, as in count42.
QString Identifier(std::mt19937& rng) {
  return QString::fromLatin1(kWords[rng() % std::size(kWords)]) + QString::number(rng() % 500);
}

// Indentation of 2 to 8 spaces in steps of 2, then one of four shapes: a typed assignment from a
// call, an if opening a block, a compound addition, or a comment line.
QString Statement(std::mt19937& rng) {
  const QString indent(2 * (1 + rng() % 4), u' ');
  switch (rng() % 4) {
    case 0:
      return indent + QString::fromLatin1(kTypes[rng() % std::size(kTypes)]) + u' ' + Identifier(rng) + " = " +
             QString::fromLatin1(kCalls[rng() % std::size(kCalls)]) + u'(' + Identifier(rng) + ", " +
             QString::number(rng() % 1000) + ");";
    case 1: return indent + "if (" + Identifier(rng) + " < " + Identifier(rng) + ") {";
    case 2: return indent + Identifier(rng) + " += " + Identifier(rng) + " * " + QString::number(rng() % 100) + u';';
    default: return indent + "// " + Identifier(rng) + " keeps the " + Identifier(rng) + " of the row";
  }
}

// Of each 100 rolls, 10 give an empty line, 15 a line of kCommon and 75 a Statement, so empty and
// common lines recur often.
QString SourceLine(std::mt19937& rng) {
  const unsigned roll = rng() % 100;
  if (roll < 10) return QString();
  if (roll < 25) return QString::fromLatin1(kCommon[rng() % std::size(kCommon)]);
  return Statement(rng);
}

// The leading fields depend only on i, but the worker name differs between Unrelated's two sides,
// so no line of one side equals a line of the other.
QStringList LogLines(int count, const char* worker, unsigned seed) {
  std::mt19937 rng(seed);
  QStringList lines;
  lines.reserve(count);
  for (int i = 0; i < count; ++i)
    lines.append(QStringLiteral("2024-05-%1 %2:%3 INFO [%4] request %5 handled in %6 ms")
                     .arg(1 + i / 5000)
                     .arg(i / 60 % 24, 2, 10, QChar(u'0'))
                     .arg(i % 60, 2, 10, QChar(u'0'))
                     .arg(QLatin1String(worker))
                     .arg(i)
                     .arg(rng() % 900));
  return lines;
}

const char* const kVocabulary[] = {"{", "}", "  return value;", "  ++count;", "",
                                   "  if (count > limit) {", "    break;", "  } else {", "// ---", "  value = 0;"};

// With ten possible lines, each line equals about one in ten of the lines on either side.
QStringList VocabularyLines(int count, std::mt19937& rng) {
  QStringList lines;
  lines.reserve(count);
  for (int i = 0; i < count; ++i) lines.append(QString::fromLatin1(kVocabulary[rng() % std::size(kVocabulary)]));
  return lines;
}

// A copy with `edits` lines changed, inserted or deleted at random places, the new lines made by
// newLine. Built in one pass, so that a million lines cost no more than copying them.
template <typename NewLine>
QStringList WithEdits(const QStringList& lines, qsizetype edits, std::mt19937& rng, NewLine newLine) {
  // Every place is drawn before any edit kind, then sorted so the single pass below consumes them
  // in order. Equal places stack several edits on one line.
  std::vector<qsizetype> places(edits);
  for (qsizetype& place : places) place = rng() % lines.size();
  std::sort(places.begin(), places.end());
  QStringList edited;
  // An edit adds at most one line (insert +1, change 0, delete -1), so this reserve is never
  // exceeded.
  edited.reserve(lines.size() + edits);
  qsizetype next = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    bool keep = true;
    // Every edit at line i runs here. For example, two edits drawn as insert then change give two
    // new lines and drop the original.
    for (; next < edits && places[next] == i; ++next) {
      switch (rng() % 3) {
        case 0: edited.append(newLine(rng)); keep = false; break;  // changed
        case 1: edited.append(newLine(rng)); break;                // inserted before
        default: keep = false;                                     // deleted
      }
    }
    if (keep) edited.append(lines[i]);
  }
  return edited;
}

}  // namespace

// The same seed gives the same lines, and a longer count only extends the list, since each line
// takes its draws in turn.
QStringList SourceLikeLines(int count, unsigned seed) {
  std::mt19937 rng(seed);
  QStringList lines;
  lines.reserve(count);
  for (int i = 0; i < count; ++i) lines.append(SourceLine(rng));
  return lines;
}

// One edit per 200 lines (750 for 150,000), each at a place drawn from the current size, so later
// edits can land on lines moved or inserted by earlier ones.
TWorkload NearlyEqual() {
  TWorkload w{"a-nearly-equal", SourceLikeLines(150000, 1), {}};
  QStringList right = w.Left;
  std::mt19937 rng(2);
  const int edits = int(right.size() / 200);
  for (int e = 0; e < edits; ++e) {
    const qsizetype at = rng() % right.size();
    switch (rng() % 3) {
      case 0: right[at] = Statement(rng); break;
      case 1: right.insert(at, Statement(rng)); break;
      default: right.removeAt(at);
    }
  }
  w.Right = right;
  return w;
}

TWorkload Unrelated() { return {"b-unrelated", LogLines(20000, "left", 3), LogLines(20000, "right", 4)}; }

TWorkload MovedBlock() {
  TWorkload w{"c-moved-block", SourceLikeLines(100000, 5), {}};
  QStringList right = w.Left;
  const qsizetype from = 20000, length = 10000, to = 75000;
  const QStringList block = right.mid(from, length);
  right.remove(from, length);
  for (qsizetype i = 0; i < length; ++i) right.insert(to + i, block[i]);
  w.Right = right;
  return w;
}

namespace {

// Source lines against a copy with one in so many of them changed, inserted or deleted.
TWorkload EditedSource(const char* name, int count, unsigned seed, int linesPerEdit) {
  TWorkload w{name, SourceLikeLines(count, seed), {}};
  std::mt19937 rng(seed + 1);
  // For example, count 200,000 with linesPerEdit 10 gives 20,000 edits, and MillionLines gets
  // 1,000; the left uses seed and the edits use seed + 1.
  w.Right = WithEdits(w.Left, w.Left.size() / linesPerEdit, rng, Statement);
  return w;
}

}  // namespace

TWorkload HeavilyEdited() { return EditedSource("d-heavily-edited", 200000, 8, 10); }

TWorkload SmallVocabulary() {
  // One generator draws the left lines and then the 5,000 edits, so the edits depend on how many
  // draws the left took.
  std::mt19937 rng(10);
  TWorkload w{"e-small-vocabulary", VocabularyLines(100000, rng), {}};
  w.Right = WithEdits(w.Left, w.Left.size() / 20, rng,
                      [](std::mt19937& r) { return QString::fromLatin1(kVocabulary[r() % std::size(kVocabulary)]); });
  return w;
}

TWorkload MillionLines() { return EditedSource("f-million-lines", 1000000, 11, 1000); }

TWorkload UnrelatedSource() { return {"g-unrelated-source", SourceLikeLines(20000, 6), SourceLikeLines(20000, 7)}; }

TMergeWorkload MillionLineMerge() {
  TMergeWorkload w{"m-million-lines", SourceLikeLines(1000000, 12), {}, {}};
  std::mt19937 local(13), remote(14);
  // Local and remote take their places independently from their own seeds, so both may edit the
  // same base lines.
  w.Local = WithEdits(w.Base, 1000, local, Statement);
  w.Remote = WithEdits(w.Base, 1000, remote, Statement);
  return w;
}

// Builds the whole file in memory; QSaveFile replaces the target only on a successful commit.
// Every line, the last included, ends with a newline.
bool WriteLines(const QString& path, const QStringList& lines) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray data;
  for (const QString& line : lines) data += line.toUtf8() + '\n';
  file.write(data);
  return file.commit();
}

bool WriteMillionLinesLike(const QString& leftPath, const QString& rightPath, int count) {
  // The draws of EditedSource and WithEdits, in the same order: the left lines from one generator,
  // the places and the edits from another.
  const unsigned seed = 11;
  const int linesPerEdit = 1000;
  std::mt19937 lineRng(seed);
  std::mt19937 rng(seed + 1);
  const qsizetype lineCount = count;
  const qsizetype edits = lineCount / linesPerEdit;
  std::vector<qsizetype> places(edits);
  // As in WithEdits, all places come from rng before any edit kind or Statement, while lineRng
  // alone makes the left lines.
  for (qsizetype& place : places) place = rng() % lineCount;
  std::sort(places.begin(), places.end());
  QSaveFile left(leftPath), right(rightPath);
  if (!left.open(QIODevice::WriteOnly) || !right.open(QIODevice::WriteOnly)) return false;
  QByteArray leftBytes, rightBytes;
  const auto flush = [&] {
    const bool written = left.write(leftBytes) == leftBytes.size() && right.write(rightBytes) == rightBytes.size();
    leftBytes.resize(0);
    rightBytes.resize(0);
    return written;
  };
  qsizetype next = 0;
  for (qsizetype i = 0; i < lineCount; ++i) {
    // Each left line is drawn even when the right side drops it, keeping lineRng in step.
    const QByteArray line = SourceLine(lineRng).toUtf8() + '\n';
    leftBytes += line;
    bool keep = true;
    for (; next < edits && places[next] == i; ++next) {
      switch (rng() % 3) {
        case 0: rightBytes += Statement(rng).toUtf8() + '\n'; keep = false; break;  // changed
        case 1: rightBytes += Statement(rng).toUtf8() + '\n'; break;                // inserted before
        default: keep = false;                                                      // deleted
      }
    }
    if (keep) rightBytes += line;
    // Written in chunks of about 1 MB per side, so memory stays near one chunk at any count; a
    // short write returns false with nothing committed.
    if (leftBytes.size() >= (1 << 20) && !flush()) return false;
  }
  // The last partial chunk is flushed before the two commits.
  return flush() && left.commit() && right.commit();
}

std::vector<TWorkload> All() {
  // The benchmarks select these by index 0 to 6 in this order; each call regenerates every
  // workload.
  return {NearlyEqual(), Unrelated(), MovedBlock(), HeavilyEdited(), SmallVocabulary(), MillionLines(), UnrelatedSource()};
}

}  // namespace workloads
