// The line store against the files it holds and against the side text (text/sidetext.h): every
// file comes back byte for byte, a change touches only its lines, the breaks follow the side
// text's rules, and a snapshot keeps what it saw while sharing what did not change.

#include "text/linestore.h"

#include "diff/diffengine.h"
#include "diff/diffrows.h"
#include "text/tempfolder.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

#include <random>

namespace {

const TEncoding& WriterFor(const TEncoding* encoding, bool hasBOM) {
  static const TUTF8NoBOMEncoding utf8NoBom;
  if (encoding == &TEncoding::UTF8() && !hasBOM) return utf8NoBom;
  return *encoding;
}

// A file's store as the loader makes it for the given encoding: a UTF-8 file is its own bytes
// after the mark, bytes that do not decode included; any other is converted.
TLineStore StoreOf(const QByteArray& file, const TEncoding* encoding, bool hasBOM) {
  const QByteArray body = file.sliced(hasBOM ? encoding->GetPreamble().size() : 0);
  if (encoding == &TEncoding::UTF8()) return TLineStore(body);
  return TLineStore(encoding->Decode(body, QStringLiteral("side.txt")).toUtf8());
}

QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding) {
  return QStringEncoder(encoding, QStringConverter::Flag::WriteBom).encode(text);
}

QString Shown(const TLineStore& store) {
  QString shown;
  for (qsizetype i = 0; i < store.size(); ++i)
    shown += store.Text(i) + QStringLiteral("|") + QString::number(int(store.End(i))) + QStringLiteral(" ");
  return shown;
}

// --- Files come back byte for byte.

struct TRoundTripCase {
  const char* Name;
  QByteArray File;
  const TEncoding* Encoding;
  bool HasBOM;
  QStringList Lines;
  TLineBreakStyle LineBreaks;
};

void PrintTo(const TRoundTripCase& c, std::ostream* os) { *os << c.Name; }

class LineStoreRoundTripTest : public ::testing::TestWithParam<TRoundTripCase> {};

TEST_P(LineStoreRoundTripTest, HoldsTheLinesAndWritesTheFileBack) {
  const TRoundTripCase& c = GetParam();
  const TLineStore store = StoreOf(c.File, c.Encoding, c.HasBOM);
  EXPECT_EQ(store.Texts(), c.Lines);
  EXPECT_EQ(store.Style(), c.LineBreaks);
  EXPECT_EQ(store.Bytes(WriterFor(c.Encoding, c.HasBOM)).toHex(' '), c.File.toHex(' '));
  EXPECT_TRUE(store.CanEncode(WriterFor(c.Encoding, c.HasBOM)));
}

const TEncoding* const Ansi = &TEncoding::ANSI();
const TEncoding* const Utf8 = &TEncoding::UTF8();
const TEncoding* const Utf16Le = &TEncoding::Unicode();
const TEncoding* const Utf16Be = &TEncoding::BigEndianUnicode();
constexpr TLineBreakStyle Lf{lbLF, true};
constexpr TLineBreakStyle LfNoFinal{lbLF, false};
constexpr TLineBreakStyle CrLf{lbCRLF, true};
constexpr TLineBreakStyle CrLfNoFinal{lbCRLF, false};
constexpr TLineBreakStyle Cr{lbCR, true};
constexpr TLineBreakStyle CrNoFinal{lbCR, false};
constexpr TLineBreakStyle MixedLf{lbLF, true, true};
constexpr TLineBreakStyle MixedCrLf{lbCRLF, true, true};
constexpr TLineBreakStyle MixedCrLfNoFinal{lbCRLF, false, true};
constexpr TLineBreakStyle MixedCr{lbCR, true, true};

INSTANTIATE_TEST_SUITE_P(
    Files, LineStoreRoundTripTest,
    ::testing::Values(
        TRoundTripCase{"Empty", "", Ansi, false, {}, Lf},
        TRoundTripCase{"Utf8BomOnly", "\xEF\xBB\xBF", Utf8, true, {}, Lf},
        TRoundTripCase{"Utf16LeBomOnly", "\xFF\xFE", Utf16Le, true, {}, Lf},
        TRoundTripCase{"AsciiLf", "a\nb\n", Ansi, false, {"a", "b"}, Lf},
        TRoundTripCase{"AsciiLfNoFinalBreak", "a\nb", Ansi, false, {"a", "b"}, LfNoFinal},
        TRoundTripCase{"AsciiCr", "a\rb\r", Ansi, false, {"a", "b"}, Cr},
        TRoundTripCase{"AsciiCrNoFinalBreak", "a\rb", Ansi, false, {"a", "b"}, CrNoFinal},
        TRoundTripCase{"AsciiCrLf", "a\r\nb\r\n", Ansi, false, {"a", "b"}, CrLf},
        TRoundTripCase{"AsciiCrLfNoFinalBreak", "a\r\nb", Ansi, false, {"a", "b"}, CrLfNoFinal},
        TRoundTripCase{"OnlyCrLf", "\r\n", Ansi, false, {""}, CrLf},
        TRoundTripCase{"OnlyLfs", "\n\n", Ansi, false, {"", ""}, Lf},
        TRoundTripCase{"ControlCharactersStay", "a\x0C\x01" "b\t", Ansi, false, {"a\x0C\x01" "b\t"}, LfNoFinal},
        TRoundTripCase{"Utf8NoBomCrLf", "caf\xC3\xA9\r\nx\r\n", Utf8, false, {u"café"_qs, "x"}, CrLf},
        TRoundTripCase{"Utf8BomCr", "\xEF\xBB\xBF\xE2\x82\xAC\rb", Utf8, true, {u"€"_qs, "b"}, CrNoFinal},
        // Only the file's own mark is removed; a second one is text.
        TRoundTripCase{"Utf8SecondBomStays", "\xEF\xBB\xBF\xEF\xBB\xBF" "A", Utf8, true, {u"\uFEFFA"_qs}, LfNoFinal},
        TRoundTripCase{"Utf16LeCrLf", Utf16(u"café\r\n😀\r\n"_qs, QStringConverter::Utf16LE), Utf16Le, true,
                       {u"café"_qs, u"😀"_qs}, CrLf},
        TRoundTripCase{"Utf16BeCr", Utf16(u"a\rß"_qs, QStringConverter::Utf16BE), Utf16Be, true, {"a", u"ß"_qs},
                       CrNoFinal},
        TRoundTripCase{"AnsiCrLf", "caf\xE9\r\n\x80\x81\r\n", Ansi, false, {u"café"_qs, u"€\u0081"_qs}, CrLf},
        // Mixed line breaks: the style names the first kind; every line keeps its own.
        TRoundTripCase{"MixedFirstLf", "a\n\rb\r\n", Ansi, false, {"a", "", "b"}, MixedLf},
        TRoundTripCase{"MixedFirstCrLf", "a\r\nb\nc", Ansi, false, {"a", "b", "c"}, MixedCrLfNoFinal},
        TRoundTripCase{"MixedFirstCr", "a\rb\nc\r\n", Ansi, false, {"a", "b", "c"}, MixedCr},
        TRoundTripCase{"Utf16LeMixed", Utf16(u"a\r\nb\n"_qs, QStringConverter::Utf16LE), Utf16Le, true, {"a", "b"},
                       MixedCrLf},
        // Bytes that do not decode in a UTF-8 file are kept, each as its kept-byte unit.
        TRoundTripCase{"Utf8WithAStrayByte", "caf\xC3\xA9\ncaf\xE9\n", Utf8, false, {u"café"_qs, u"caf\xDCE9"_qs}, Lf},
        TRoundTripCase{"Utf8BomThenOverlongAndCutSequence", "\xEF\xBB\xBF\xC0\x80\r\xE2\x82", Utf8, true,
                       {u"\xDCC0\xDC80"_qs, u"\xDCE2\xDC82"_qs}, CrNoFinal},
        TRoundTripCase{"Utf8EncodedSurrogateAndAboveLastCodePoint", "\xC3\xA9\xED\xA0\x80\n\xF4\x90", Utf8, false,
                       {u"é\xDCED\xDCA0\xDC80"_qs, u"\xDCF4\xDC90"_qs}, LfNoFinal},
        // A character above U+FFFF is a surrogate pair, whose low half is no kept byte.
        TRoundTripCase{"Utf8PairBesideAKeptByte", "\xF0\x90\x82\x80\x80", Utf8, false, {u"\U00010080\xDC80"_qs},
                       LfNoFinal}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Changes and the breaks they give, on small sides.

struct TChangeCase {
  const char* Name;
  QByteArray Before;
  std::function<void(TLineStore&)> Change;
  QByteArray After;
};

void PrintTo(const TChangeCase& c, std::ostream* os) { *os << c.Name; }

class LineStoreChangeTest : public ::testing::TestWithParam<TChangeCase> {};

TEST_P(LineStoreChangeTest, WritesTheChangedLinesWithTheirBreaks) {
  TLineStore store(GetParam().Before);
  GetParam().Change(store);
  EXPECT_EQ(store.Bytes(WriterFor(Utf8, false)), GetParam().After) << Shown(store).toStdString();
}

const TLineStore kOther(QByteArray("x\ny\nz\n"));

INSTANTIATE_TEST_SUITE_P(
    Sides, LineStoreChangeTest,
    ::testing::Values(
        TChangeCase{"AnEditKeepsTheBreak", "a\r\nb\n", [](TLineStore& s) { s.SetLine(0, u"e"); }, "e\r\nb\n"},
        TChangeCase{"ReplacedLinesTakeTheirBreaksInsertedOnesTheCommonOne", "a\rb\r\nc\r\n",
                    [](TLineStore& s) { s.Replace(0, 1, {"p", "q", "r"}); }, "p\rq\r\nr\r\nb\r\nc\r\n"},
        TChangeCase{"FewerLines", "a\nb\r\nc\rd\n", [](TLineStore& s) { s.Replace(1, 2, {"p"}); }, "a\np\r\nd\n"},
        TChangeCase{"ALastLineWithoutBreakStaysLast", "a\nb", [](TLineStore& s) { s.Replace(1, 1, {"p", "q"}); },
                    "a\np\nq"},
        TChangeCase{"AnEmptyLastLineGetsABreak", "a\nb", [](TLineStore& s) { s.SetLine(1, u""); }, "a\n\n"},
        TChangeCase{"DeletingTheLastLineLeavesTheNewLastWithoutBreak", "a\nb",
                    [](TLineStore& s) { s.Replace(1, 1, QStringList()); }, "a"},
        TChangeCase{"AnEmptyLineAfterALoneCrEndsWithACr", "a\rb\n", [](TLineStore& s) { s.SetLine(1, u""); }, "a\r\r"},
        TChangeCase{"LinesAddedToAnEmptyFileEndWithABreak", "",
                    [](TLineStore& s) { s.Replace(0, 0, {"p", "q"}); }, "p\nq\n"},
        TChangeCase{"LinesAddedToAnEmptySideTakeTheBreakItWasMadeWith", "",
                    [](TLineStore& s) {
                      s = TLineStore({}, CrLf);
                      s.Replace(0, 0, kOther, 0, 2);
                    },
                    "x\r\ny\r\n"},
        TChangeCase{"ACopyOfAnEmptySideKeepsItsBreak", "",
                    [](TLineStore& s) {
                      const TLineStore empty({}, Cr);
                      s = empty;
                      s.Assign(kOther, {-1, -1, -1});
                    },
                    "x\ry\rz\r"},
        TChangeCase{"EveryLineDeleted", "a\r\nb", [](TLineStore& s) { s.Replace(0, 2, QStringList()); }, ""},
        TChangeCase{"OfKindsAsCommonTheFirstOneIsTaken", "a\rb\nc\r\n",
                    [](TLineStore& s) { s.Replace(3, 0, {"p"}); }, "a\rb\nc\r\np\r"},
        TChangeCase{"OfKindsAsCommonTheFirstOneIsTakenWhereverItIs", "a\r\nb\nc\n\r\n",
                    [](TLineStore& s) { s.Replace(0, 0, {"p"}); }, "p\r\na\r\nb\nc\n\r\n"},
        TChangeCase{"LinesOfAnotherSideTakeThisSidesBreaks", "a\r\nb\r\n",
                    [](TLineStore& s) { s.Replace(1, 1, kOther, 0, 3); }, "a\r\nx\r\ny\r\nz\r\n"},
        TChangeCase{"LinesOfThisSideMoved", "a\nb\r\nc\r",
                    [](TLineStore& s) { s.Replace(0, 1, s, 1, 2); }, "b\nc\nb\r\nc\r"},
        TChangeCase{"AWholeSideTakesTheBreaksItIsGiven", "a\r\nb\nc",
                    [](TLineStore& s) { s.Assign(kOther, {1, -1, 2}); }, "x\ny\r\nz"},
        TChangeCase{"AKeptByteIsWrittenAsItself", "a\n",
                    [](TLineStore& s) { s.SetLine(0, u"caf\xDCE9"); }, "caf\xE9\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LineStoreTest, CanEncodeTellsWhatTheEncodingCannotHold) {
  TLineStore store(QByteArray("a\n"));
  EXPECT_TRUE(store.CanEncode(TEncoding::ANSI()));
  store.SetLine(0, u"€ 1");
  EXPECT_TRUE(store.CanEncode(TEncoding::ANSI()));
  store.SetLine(0, u"ą");
  EXPECT_FALSE(store.CanEncode(TEncoding::ANSI()));
  EXPECT_TRUE(store.CanEncode(TEncoding::UTF8()));
  store.SetLine(0, u"\xDCE9");  // a kept byte: UTF-16 has no place for it
  EXPECT_FALSE(store.CanEncode(TEncoding::Unicode()));
}

TEST(LineStoreTest, SameLinesComparesTextsNotBreaks) {
  const TLineStore crlf(QByteArray("a\r\nb\r\n"));
  const TLineStore lf(QByteArray("a\nb"));
  EXPECT_TRUE(crlf.SameLines(lf));
  EXPECT_FALSE(crlf == lf);
  EXPECT_FALSE(crlf.SameLines(TLineStore(QByteArray("a\nB"))));
  EXPECT_FALSE(crlf.SameLines(TLineStore(QByteArray("a\nb\n\n"))));
}

// --- Against the side text (a list of strings and a break for each), over many random changes
// and sides of several chunks.

class TRandomSides {
public:
  explicit TRandomSides(unsigned seed) : FRandom(seed) {}

  int Pick(int bound) { return int(FRandom() % unsigned(bound)); }

  QString Line() {
    // The line of a thousand characters makes a chunk of many lines outgrow two-byte offsets.
    static const QStringList vocabulary{"", "a", "b", "c d", u"é"_qs, u"€ 1"_qs, u"😀"_qs, "long line of text",
                                        QString(1000, u'w')};
    return vocabulary[Pick(int(vocabulary.size()))];
  }
  QStringList Lines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) lines << Line();
    return lines;
  }
  // A text with breaks of every kind; never a CR before an empty line that ends with an LF.
  QByteArray Text(int count) {
    QByteArray text;
    TLineBreak previous = lbLF;
    for (int i = 0; i < count; ++i) {
      const QString line = Line();
      TLineBreak end = TLineBreak(Pick(3));
      if (previous == lbCR && line.isEmpty() && end == lbLF) end = lbCR;
      if (i + 1 == count && !line.isEmpty() && Pick(2) == 0) end = lbNone;
      text += line.toUtf8() + LineBreakBytes(end).toByteArray();
      previous = end;
    }
    return text;
  }

private:
  std::mt19937 FRandom;
};

// The same lines as a side text: a list of strings and a break for each.
TSideText SideTextOf(const TLineStore& store) {
  QByteArray breaks;
  for (qsizetype i = 0; i < store.size(); ++i) breaks += char(store.End(i));
  return TSideText(store.Texts(), breaks);
}

QByteArray BytesOf(const TSideText& side) {
  QByteArray bytes;
  for (qsizetype i = 0; i < side.size(); ++i)
    bytes += side.Lines()[i].toUtf8() + LineBreakBytes(side.BreakOf(i)).toByteArray();
  return bytes;
}

void ExpectSame(const TLineStore& store, const TSideText& side, const std::string& where) {
  ASSERT_TRUE(SideTextOf(store) == side) << where;
  ASSERT_EQ(store.Bytes(TEncoding::UTF8()).mid(3), BytesOf(side)) << where;
}

// A change taken back the way an undo step takes it: the lines between the ends the change left
// exactly as they were go, and a slice of those of before comes in their place, breaks and all.
void ExpectTakenBack(const TLineStore& before, const TLineStore& after, const std::string& where) {
  const auto [prefix, suffix] = after.ExactEnds(before);
  ASSERT_LE(prefix + suffix, std::min(before.size(), after.size())) << where;
  const TLineStore kept = before.Slice(prefix, before.size() - prefix - suffix);
  TLineStore back = after;
  back.Restore(prefix, after.size() - prefix - suffix, kept);
  ASSERT_TRUE(back == before) << where << ": " << Shown(back).left(200).toStdString();
  ASSERT_EQ(back.Style(), before.Style()) << where;
  ASSERT_EQ(back.Bytes(TEncoding::UTF8()), before.Bytes(TEncoding::UTF8())) << where;
  // And forward again.
  back.Restore(prefix, before.size() - prefix - suffix, after.Slice(prefix, after.size() - prefix - suffix));
  ASSERT_TRUE(back == after) << where;
}

TEST(LineStoreSequenceTest, AgreesWithTheSideTextAndItsSnapshotsStayAsTheyWere) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    TRandomSides random(seed);
    // Sides of a few lines and sides of several chunks.
    const int size = seed % 2 == 0 ? 2 + random.Pick(20) : 2500 + random.Pick(2000);
    TLineStore store(random.Text(size));
    TLineStore other(random.Text(size / 2 + 1));
    TSideText plain = SideTextOf(store);
    const TSideText otherPlain = SideTextOf(other);
    std::vector<std::pair<TLineStore, TSideText>> snapshots;
    for (int step = 0; step < 40; ++step) {
      const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step);
      const qsizetype n = store.size();
      // Often at the end, where the last line's break is kept or given.
      const qsizetype start = random.Pick(4) == 0 ? std::max<qsizetype>(0, n - random.Pick(3)) : random.Pick(int(n) + 1);
      const qsizetype count = random.Pick(int(std::min<qsizetype>(n - start, 1500)) + 1);
      const TLineStore before = store;
      switch (random.Pick(6)) {
        case 0:
          if (start < n) {
            const QString text = random.Line();
            store.SetLine(start, text);
            plain.SetLine(start, text);
          }
          break;
        case 1: {
          const QStringList lines = random.Lines(random.Pick(5) == 0 ? 1200 : random.Pick(4));
          store.Replace(start, count, lines);
          plain.Replace(start, count, lines);
          break;
        }
        case 2: {
          const qsizetype from = random.Pick(int(other.size()));
          const qsizetype fromCount = random.Pick(int(other.size() - from) + 1);
          store.Replace(start, count, other, from, fromCount);
          plain.Replace(start, count, otherPlain.Lines().mid(from, fromCount));
          break;
        }
        case 3: {
          QList<qsizetype> breakFrom;
          for (qsizetype i = 0; i < other.size(); ++i) breakFrom << (i < n && random.Pick(4) != 0 ? i : -1);
          store.Assign(other, breakFrom);
          plain.Assign(otherPlain.Lines(), breakFrom);
          break;
        }
        case 4: {
          const TLineStore copy = store;  // lines of the side itself, moved elsewhere
          const QStringList moved = plain.Lines().mid(start, count);
          const qsizetype at = random.Pick(int(n - count) + 1);
          store.Replace(at, 0, copy, start, count);
          plain.Replace(at, 0, moved);
          break;
        }
        default:
          snapshots.emplace_back(store, plain);
      }
      ExpectSame(store, plain, where);
      ExpectTakenBack(before, store, where);
      // What is written reads back as the same lines and breaks.
      if (step % 4 == 0) {
        ASSERT_TRUE(store == TLineStore(store.Bytes(TEncoding::UTF8()).mid(3))) << where;
      }
    }
    for (const auto& [snapshot, expected] : snapshots) ExpectSame(snapshot, expected, "a snapshot");
  }
}

// A snapshot and an edit: the table of the edited side shares all but the chunks it changed.
TEST(LineStoreTest, ASnapshotSharesWhatAChangeLeftAlone) {
  TRandomSides random(3);
  TLineStore store(random.Text(100000));
  const TLineStore snapshot = store;
  const QString before = store.Text(50000);
  store.SetLine(50000, u"changed");
  store.Replace(70000, 10, QStringList{"p", "q"});
  EXPECT_LT(store.TableBytesApartFrom(snapshot), store.TableBytes() / 10);
  EXPECT_EQ(snapshot.Text(50000), before);
  EXPECT_EQ(store.Text(50000), QStringLiteral("changed"));
}

// --- Odd files, loaded as the program loads them: written back unchanged they are the same file,
// and with one changed line they differ only in that line's bytes.

// Where each line's text starts and ends in a file's units (bytes, or 16-bit units for UTF-16),
// found the plain way: a line ends at CR LF, a lone LF or a lone CR.
template <class Unit>
QList<std::pair<qsizetype, qsizetype>> LineSpans(const Unit* units, qsizetype size) {
  QList<std::pair<qsizetype, qsizetype>> spans;
  qsizetype start = 0;
  for (qsizetype i = 0; i < size; ++i) {
    if (units[i] != Unit('\n') && units[i] != Unit('\r')) continue;
    spans.append({start, i});
    if (units[i] == Unit('\r') && i + 1 < size && units[i + 1] == Unit('\n')) ++i;
    start = i + 1;
  }
  if (start < size) spans.append({start, size});
  return spans;
}

struct TOddFile {
  const char* Name;
  std::function<QByteArray(std::mt19937&)> Make;
};

void PrintTo(const TOddFile& c, std::ostream* os) { *os << c.Name; }

class LineStoreOddFileTest : public ::testing::TestWithParam<TOddFile> {
protected:
  TTempFolder FFolder;
};

TEST_P(LineStoreOddFileTest, ComesBackWholeAndChangesOnlyWhereALineChanged) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::mt19937 random(seed);
    const QByteArray file = GetParam().Make(random);
    const QString path = FFolder.Write(QStringLiteral("odd.txt"), file);
    TLoadedLines loaded = LoadLineStore(path);
    const TDetectedEncoding& encoding = loaded.Format.Encoding;
    const TEncoding& writer = WriterFor(encoding.Encoding, encoding.HasBOM);
    ASSERT_EQ(loaded.Lines.Bytes(writer).toHex(' '), file.toHex(' ')) << "seed " << seed;
    if (loaded.Lines.isEmpty()) continue;

    const bool wide = encoding.Encoding == Utf16Le || encoding.Encoding == Utf16Be;
    const qsizetype bom = encoding.HasBOM ? encoding.Encoding->GetPreamble().size() : 0;
    const QByteArray body = file.sliced(bom);
    std::vector<char16_t> units(size_t(body.size() / 2));
    for (size_t i = 0; i < units.size(); ++i) {
      const auto first = uchar(body[qsizetype(2 * i)]), second = uchar(body[qsizetype(2 * i + 1)]);
      units[i] = char16_t(encoding.Encoding == Utf16Be ? first << 8 | second : second << 8 | first);
    }
    const auto spans = wide ? LineSpans(units.data(), qsizetype(units.size())) : LineSpans(body.constData(), body.size());
    ASSERT_EQ(spans.size(), loaded.Lines.size()) << "seed " << seed;
    const qsizetype line = qsizetype(random() % spans.size());
    const qsizetype unit = wide ? 2 : 1;
    loaded.Lines.SetLine(line, u"changed");
    const QByteArray changed = wide ? writer.Encode(u"changed") : QByteArray("changed");
    const QByteArray expected = file.first(bom + spans[line].first * unit) + changed +
                                file.sliced(bom + spans[line].second * unit);
    ASSERT_EQ(loaded.Lines.Bytes(writer).toHex(' '), expected.toHex(' ')) << "seed " << seed << ", line " << line;
  }
}

QByteArray RandomBytes(std::mt19937& random, const QByteArray& alphabet, int count) {
  QByteArray bytes;
  for (int i = 0; i < count; ++i) bytes += alphabet[qsizetype(random() % alphabet.size())];
  return bytes;
}

// Whole UTF-8 sequences and breaks, in any order.
QByteArray RandomPieces(std::mt19937& random, const QList<QByteArray>& pieces, int count) {
  QByteArray bytes;
  for (int i = 0; i < count; ++i) bytes += pieces[qsizetype(random() % pieces.size())];
  return bytes;
}

QByteArray AllBytes() {
  QByteArray bytes;
  for (int b = 0; b < 256; ++b) bytes += char(b);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineStoreOddFileTest,
    ::testing::Values(
        TOddFile{"Binary", [](std::mt19937& r) { return RandomBytes(r, AllBytes() + "\r\n\r\n\0\0", 3000); }},
        TOddFile{"MixedBreaksAndLoneCrs",
                 [](std::mt19937& r) { return RandomBytes(r, QByteArray("ab \t\r\n\r\r\n"), 3000); }},
        TOddFile{"Utf8WithStrayBytes",
                 [](std::mt19937& r) {
                   QByteArray text;
                   for (int i = 0; i < 400; ++i) text += r() % 50 == 0 ? QByteArray("\xE9") : QByteArray("caf\xC3\xA9\r\n");
                   return text;
                 }},
        TOddFile{"Utf8WithBomAndEveryBreak",
                 [](std::mt19937& r) {
                   return "\xEF\xBB\xBF" + RandomPieces(r, {"x", "\xC3\xA9", "\xE2\x82\xAC", "\r", "\n"}, 2000);
                 }},
        TOddFile{"Ansi", [](std::mt19937& r) { return RandomBytes(r, QByteArray("a\xE9\x80\x81\x9D\xFF\r\n"), 3000); }},
        TOddFile{"Utf16Le",
                 [](std::mt19937& r) {
                   return Utf16(QString::fromUtf8(RandomBytes(r, QByteArray("a\r\n"), 2000)) + u"😀é"_qs,
                                QStringConverter::Utf16LE);
                 }},
        TOddFile{"Utf16Be",
                 [](std::mt19937& r) {
                   return Utf16(u"é"_qs + QString::fromUtf8(RandomBytes(r, QByteArray("b\r\n"), 2000)),
                                QStringConverter::Utf16BE);
                 }}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- The rows of two stores, computed as the headless command computes them, are those of the
// engine for the two lists of lines.

struct TRowsCase {
  const char* Name;
  QByteArray Left;
  QByteArray Right;
  TDiffOptions Options;
};

void PrintTo(const TRowsCase& c, std::ostream* os) { *os << c.Name; }

class LineStoreRowsTest : public ::testing::TestWithParam<TRowsCase> {};

TEST_P(LineStoreRowsTest, AreTheEnginesRows) {
  const TRowsCase& c = GetParam();
  const TLineStore left(c.Left), right(c.Right);
  const std::vector<TMatch> matches = ComputeMatches(TUtf8Lines(c.Left), TUtf8Lines(c.Right), c.Options);
  TDiffItems rows;
  ForEachRow(matches, left, right, c.Options, [&rows](const TDiffItem& row) { rows.append(row); });
  EXPECT_EQ(rows, ComputeDiff(left.Texts(), right.Texts(), c.Options));
  // A changed row's range from the lines as UTF-8 is the one of their strings.
  for (const TDiffItem& row : rows) {
    if (row.Kind != dkDifferent) continue;
    const TChangeRange fromUtf8 = ChangeRangeOf(left.Utf8(row.LeftIndex), right.Utf8(row.RightIndex));
    const TChangeRange fromText = ChangeRangeOf(left.Text(row.LeftIndex), right.Text(row.RightIndex));
    EXPECT_TRUE(fromUtf8 == fromText) << "row of left line " << row.LeftIndex << ": at " << fromUtf8.Start << ", "
                                      << fromUtf8.Len[0] << " and " << fromUtf8.Len[1] << " units; the strings' at "
                                      << fromText.Start << ", " << fromText.Len[0] << " and " << fromText.Len[1];
  }
}

QByteArray ManyLines(int count, int changeEvery) {
  QByteArray text;
  for (int i = 0; i < count; ++i)
    text += (i % changeEvery == 0 ? "changed line " : "line ") + QByteArray::number(i % 700) + (i % 3 ? "\n" : "\r\n");
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, LineStoreRowsTest,
    ::testing::Values(TRowsCase{"ChangedInsertedRemoved", "a\nb\nc\nd\n", "a\nB x\nc\ne\nf", {}},
                      TRowsCase{"ChangeRangesInUtf16Units", "caf\xC3\xA9 \xF0\x9F\x98\x80 x\r\n",
                                "caf\xC3\xA9 \xF0\x9F\x98\x80 y\r\n", {}},
                      TRowsCase{"BlankLinesIgnored", "a\n\n \nb\n", "a\nb\n\nc\n", {false, false, false, false, false, true, {}}},
                      TRowsCase{"CaseAndSpaceIgnored", "A  b\nc\n", "a b\nC\n", {true, false, true, false, false, false, {}}},
                      TRowsCase{"SeveralChunks", ManyLines(5000, 1), ManyLines(5200, 97), {}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
