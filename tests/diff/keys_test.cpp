// The key rule: which lines count as equal under which options, and the keys themselves.

#include "diff/diffchecks.h"
#include "diff/generatedlines.h"
#include "diff/keytable.h"
#include "diff/linekeys.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

struct TKeyPairCase {
  const char* Name;
  QString A, B;
  int Options;  // bits as in diffchecks::OptionsFromBits
  bool Equal;
  friend void PrintTo(const TKeyPairCase& c, std::ostream* os) { *os << c.Name; }
};

constexpr int kCase = 1, kAllWs = 2, kWsAmount = 4, kLeading = 8, kTrailing = 16, kBlank = 32;

const TKeyPairCase kKeyPairs[] = {
    {"ExactCaseMatters", "a", "A", 0, false},
    {"ExactTrailingSpaceMatters", "a", "a ", 0, false},
    {"ExactEmptyIsNotSpace", "", " ", 0, false},
    {"AmountRunsBecomeOneSpace", "a  \tb", "a b", kWsAmount, true},
    {"AmountKeepsLeadingRunAsSpace", " a", "a", kWsAmount, false},
    {"AmountTabEqualsSpace", " a", "\ta", kWsAmount, true},
    {"LeadingAndAmount", "  x  y", "x y", kLeading | kWsAmount, true},
    {"LeadingOnlyAtStart", "  x  y", "x y", kLeading, false},
    {"TrailingTabsAndSpaces", "a \t ", "a", kTrailing, true},
    {"TrailingKeepsCarriageReturn", "a\r", "a", kTrailing, false},
    {"AllWhiteSpaceRemoved", "a b", "ab", kAllWs, true},
    {"AllWhiteSpaceLineIsEmptyWithoutBlankOption", " \t ", "", kAllWs, true},
    {"AllWhiteSpaceWinsOverAmount", "a b", "ab", kAllWs | kWsAmount, true},
    {"AllWhiteSpaceKeepsFormFeed", "a\fb", "ab", kAllWs, false},
    {"LeadingKeepsNoBreakSpace", "\u00A0a", "a", kLeading, false},
    {"BlankEmptyAndSpace", "", " ", kBlank, true},
    {"BlankTabAndFormFeed", "\t", "\f", kBlank, true},
    {"BlankControlCharacters", "\x01\x1F", "", kBlank, true},
    {"BlankKeepsLeadingSpaceOfText", " a", "a", kBlank, false},
    {"BlankNoBreakSpaceIsText", "\u00A0", "", kBlank, false},
    {"CaseUnicodeLetters", "\u00C4BC", "\u00E4bc", kCase, true},
    {"CaseOneUnitAtATime", "STRASSE", "stra\u00DFe", kCase, false},
    {"CaseAfterAmount", "A  B", "a b", kCase | kWsAmount, true},
    {"CaseLeavesSurrogatesAlone", "\U00010400", "\U00010428", kCase, false},
};

class KeyPairTest : public testing::TestWithParam<TKeyPairCase> {};

TEST_P(KeyPairTest, LinesAreEqualExactlyWhenTheirKeysAre) {
  const TKeyPairCase& c = GetParam();
  const TDiffOptions options = diffchecks::OptionsFromBits(c.Options);
  EXPECT_EQ(NormalizeLine(c.A, options) == NormalizeLine(c.B, options), c.Equal);
  // A line held as UTF-8 has the UTF-8 form of the key.
  for (const QString& line : {c.A, c.B}) {
    QByteArray scratch;
    EXPECT_EQ(KeyOf(line.toUtf8(), options, scratch).toByteArray(), NormalizeLine(line, options).toUtf8());
  }
  // The engine must agree with the keys: equal lines give one equal row, unequal ones a changed row.
  const TDiffItems rows = ComputeDiff({c.A}, {c.B}, options);
  ASSERT_EQ(rows.size(), 1);
  if (!(options.IgnoreBlankLines && (IsBlankLine(c.A) || IsBlankLine(c.B)))) {
    EXPECT_EQ(rows[0].Kind, c.Equal ? dkEqual : dkDifferent);
  }
}

INSTANTIATE_TEST_SUITE_P(KeyRule, KeyPairTest, testing::ValuesIn(kKeyPairs),
                         [](const testing::TestParamInfo<TKeyPairCase>& info) { return info.param.Name; });

struct TKeyCase {
  const char* Name;
  QString Line;
  int Options;
  QString Key;
  friend void PrintTo(const TKeyCase& c, std::ostream* os) { *os << c.Name; }
};

const TKeyCase kKeys[] = {
    {"Untouched", " a\tB ", 0, " a\tB "},
    {"AmountAtBothEnds", "\t a \t b\t", kWsAmount, " a b "},
    {"TrimmedThenAmount", "\t a \t b\t", kLeading | kTrailing | kWsAmount, "a b"},
    {"AllRemoved", "\t a \t b\t", kAllWs, "ab"},
    {"BlankBecomesEmpty", " \t\f", kBlank, ""},
    {"TextIsNotTrimmedByBlankOption", " a ", kBlank, " a "},
    {"LowerUnicodeLetters", "\u03A3\u00C9X", kCase, "\u03C3\u00E9x"},
    // Its full lower case has two characters; a one-unit mapping cannot change the length.
    {"LowerKeepsLength", "\u0130", kCase, "\u0130"},
    {"EverythingTogether", "  Foo\t\tBAR  ", kCase | kLeading | kTrailing | kWsAmount | kBlank, "foo bar"},
};

class KeyTest : public testing::TestWithParam<TKeyCase> {};

TEST_P(KeyTest, NormalizeLineGivesTheKey) {
  const TKeyCase& c = GetParam();
  EXPECT_EQ(NormalizeLine(c.Line, diffchecks::OptionsFromBits(c.Options)), c.Key);
}

INSTANTIATE_TEST_SUITE_P(KeyRule, KeyTest, testing::ValuesIn(kKeys),
                         [](const testing::TestParamInfo<TKeyCase>& info) { return info.param.Name; });

TEST(KeyRule, BlankMeansOnlyCodesUpToSpace) {
  for (const QString& blank : {QString(), QStringLiteral(" "), QStringLiteral("\t\r\n\f\x01")})
    EXPECT_TRUE(IsBlankLine(blank)) << blank.toStdString();
  for (const QString& text : {QStringLiteral("a"), QStringLiteral(" \u00A0"), QStringLiteral("\x7F")})
    EXPECT_FALSE(IsBlankLine(text)) << text.toStdString();
}

// Keys are ids inside the engine; more than 65,535 distinct lines must stay distinct.
TEST(KeyRule, ManyDistinctLinesKeepDistinctKeys) {
  QStringList left, right;
  for (int i = 0; i < 70000; ++i) left.append(QString::number(i));
  for (int i = 0; i < 70000; ++i) right.append(QString::number(i + 65536));
  const TDiffItems rows = ComputeDiff(left, right, {});
  EXPECT_EQ(diffchecks::CountKind(rows, dkEqual), 70000 - 65536);
  EXPECT_EQ(rows.front(), (TDiffItem{0, -1, dkLeftOnly}));
}

// The numbering of large sides, where the right side is matched to the left one on a thread of its
// own: ids are the keys numbered in order of first appearance, left side first, exactly as a plain
// table of keys gives them, for lines held as strings and as UTF-8.
TEST(KeyRule, LargeSidesAreNumberedInOrderOfFirstAppearance) {
  const QStringList left = generated::SourceLines(80000, 31);
  QStringList right = generated::WithEdits(left, 400, 32);
  right.insert(100, QStringLiteral("  padded  "));
  right.append(left.mid(0, 500));  // keys the left side numbered long before
  for (int bits : {0, kTrailing | kLeading, kCase | kWsAmount, kBlank}) {
    const TDiffOptions options = diffchecks::OptionsFromBits(bits);
    QHash<QString, std::int32_t> numbered;
    const auto plainIds = [&](const QStringList& lines) {
      std::vector<std::int32_t> ids;
      for (const QString& line : lines) {
        const QString key = NormalizeLine(line, options);
        ids.push_back(numbered.contains(key) ? numbered[key] : numbered.insert(key, std::int32_t(numbered.size())).value());
      }
      return ids;
    };
    const std::vector<std::int32_t> expectedLeft = plainIds(left), expectedRight = plainIds(right);
    const TLineIds strings = InternKeys(left, right, options);
    const TLineIds utf8 = InternKeys(TUtf8Lines(left.join(u'\n').toUtf8()), TUtf8Lines(right.join(u'\n').toUtf8()), options);
    for (const TLineIds& ids : {strings, utf8}) {
      EXPECT_EQ(ids.Left, expectedLeft) << bits;
      EXPECT_EQ(ids.Right, expectedRight) << bits;
      EXPECT_EQ(ids.DistinctCount, numbered.size()) << bits;
    }
  }
}

// Kept keys come back as the very views kept, whatever their length: those too long for the
// packed length included, and across the blocks the list is held in.
TEST(KeyTableTest, KeptViewsComeBackExactly) {
  const QByteArray text(0x10000 + 8, 'k');
  const qsizetype lengths[] = {0, 1, 7, 0xFFFE, 0xFFFF, 0x10000};
  TKeyViews views;
  std::vector<QByteArrayView> expected;
  for (int i = 0; i < 40000; ++i) {
    const qsizetype length = lengths[i % std::size(lengths)];
    expected.push_back(QByteArrayView(text.constData() + i % 8, length));
    views.push_back(expected.back());
  }
  views.push_back({});
  expected.push_back({});
  ASSERT_EQ(views.size(), qsizetype(expected.size()));
  for (std::size_t id = 0; id < expected.size(); ++id) {
    const QByteArrayView kept = views[std::int32_t(id)];
    ASSERT_EQ(kept.data(), expected[id].data()) << id;
    ASSERT_EQ(kept.size(), expected[id].size()) << id;
  }
}

// A table grown many times still finds every key's id. The hashes here share all their high bits,
// so every probe that meets another key has to ask whether the keys are the same.
TEST(KeyTableTest, IdsSurviveGrowingWithHashesThatCollide) {
  for (const std::uint32_t highBits : {0u, 0xFFFF0000u}) {
    std::vector<int> keys;
    for (int i = 0; i < 5000; ++i) keys.push_back(i * 7);
    const auto hashOfKey = [highBits](int key) { return highBits | std::uint32_t(key % 97); };
    TKeyTable table(0);
    std::vector<int> kept;
    const auto intern = [&](int key, bool& added) {
      return table.Intern(
          hashOfKey(key), [&](std::int32_t id) { return kept[std::size_t(id)] == key; },
          [&](std::int32_t id) { return hashOfKey(kept[std::size_t(id)]); }, added);
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
      bool added = false;
      ASSERT_EQ(intern(keys[i], added), std::int32_t(i));
      ASSERT_TRUE(added);
      kept.push_back(keys[i]);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      bool added = false;
      ASSERT_EQ(intern(keys[i], added), std::int32_t(i)) << highBits;
      ASSERT_FALSE(added);
    }
    EXPECT_EQ(table.Count(), std::int32_t(keys.size()));
  }
}

}  // namespace
