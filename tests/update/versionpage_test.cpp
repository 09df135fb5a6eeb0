/*
 * Tests the parsing of the version page, case by case on literal input, with no network or
 * signature involved. ParseVersionLine reads the first line's newest and lowest numbers and its
 * display version, and DecodePageLines splits a body into lines. RemoveEmptyLines drops empty
 * lines, NamedDigest finds the digest named for the changes page, and IssuedAt reads the issue
 * time. The digest and issue-time cases show that only lines after the first are searched, the
 * first being the version line.
 */
#include "update/versionpage.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets a failing case print a version line as newest/lowest and its display text.
void PrintTo(const TVersionLine& v, std::ostream* os) {
  *os << v.Newest << "/" << v.Lowest << " shown as " << v.DisplayVersion.toStdString();
}

namespace {

struct TLineCase {
  const char* Name;
  QString Line;
  // nullopt where the line must be rejected.
  std::optional<TVersionLine> Expected;
};

class ParseVersionLineTest : public ::testing::TestWithParam<TLineCase> {};

TEST_P(ParseVersionLineTest, ReadsNewestAndLowest) {
  EXPECT_EQ(ParseVersionLine(GetParam().Line), GetParam().Expected);
}

// The display version puts a point before the last digit: 21 gives "2.1", 105 gives "10.5", and 5
// gives ".5" with no leading zero. Blanks around either part are accepted. A third part, an empty
// part, a blank inside a number, hexadecimal, a value beyond int or non-ASCII digits reject the
// line. The newest number may be below the lowest.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseVersionLineTest,
    ::testing::Values(TLineCase{"Current", "20/20", TVersionLine{20, 20, "2.0"}},
                      TLineCase{"Optional", "21/20", TVersionLine{21, 20, "2.1"}},
                      TLineCase{"Required", "21/21", TVersionLine{21, 21, "2.1"}},
                      TLineCase{"RequiredOlderNewest", "19/25", TVersionLine{19, 25, "1.9"}},
                      TLineCase{"ThreeDigits", "105/20", TVersionLine{105, 20, "10.5"}},
                      TLineCase{"OneDigit", "5/5", TVersionLine{5, 5, ".5"}},
                      TLineCase{"BlanksAroundBothParts", " 21 /\t20 ", TVersionLine{21, 20, "2.1"}},
                      TLineCase{"OnlyTheFirstSlashSplits", "21/20/19", std::nullopt},
                      TLineCase{"NoSlash", "21", std::nullopt},
                      TLineCase{"NotANumber", "2x/20", std::nullopt},
                      TLineCase{"EmptyNewest", "/20", std::nullopt},
                      TLineCase{"EmptyLowest", "21/", std::nullopt},
                      TLineCase{"BlanksOnly", "  /  ", std::nullopt},
                      TLineCase{"BlankInsideTheNumber", "2 1/20", std::nullopt},
                      TLineCase{"HexIsNotDecimal", "0x15/20", std::nullopt},
                      TLineCase{"TooLargeForInt", "99999999999/20", std::nullopt},
                      TLineCase{"NonAsciiDigits", QString::fromUtf8("\xD9\xA2\xD9\xA1/20"), std::nullopt},
                      TLineCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TPageCase {
  const char* Name;
  QByteArray Body;
  QStringList Lines;
};

class DecodePageLinesTest : public ::testing::TestWithParam<TPageCase> {};

TEST_P(DecodePageLinesTest, SplitsAtEveryKindOfBreak) {
  // Compared as whole lists, so an extra or missing empty line fails.
  EXPECT_EQ(DecodePageLines(GetParam().Body), GetParam().Lines);
}

// "\r", "\n" and "\r\n" each end a line, but "\n" followed by "\r" is two breaks. A final break
// adds no empty line, a leading UTF-8 byte order mark is dropped, and the rest is decoded as
// UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Pages, DecodePageLinesTest,
    ::testing::Values(TPageCase{"Empty", "", {}},
                      TPageCase{"OneLineWithoutBreak", "21/20", {"21/20"}},
                      TPageCase{"FinalBreakAddsNoLine", "21/20\r\n", {"21/20"}},
                      TPageCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF" "21/20\nx", {"21/20", "x"}},
                      TPageCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF", {}},
                      TPageCase{"CarriageReturnsOnly", "a\rb\r\rc", {"a", "b", "", "c"}},
                      TPageCase{"MixedBreaks", "a\r\nb\nc\r\n\r\nd", {"a", "b", "c", "", "d"}},
                      TPageCase{"LineFeedThenCarriageReturnIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                      TPageCase{"Utf8Text", "\xC3\xA9t\xC3\xA9\n", {QString::fromUtf8("\xC3\xA9t\xC3\xA9")}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RemoveEmptyLines, DropsOnlyLinesOfLengthZero) {
  // Only zero-length entries go; "  " stays, and the rest keep their order.
  EXPECT_EQ(RemoveEmptyLines({"", "Fixed a", "", "", "  ", "Added b", ""}), (QStringList{"Fixed a", "  ", "Added b"}));
  EXPECT_EQ(RemoveEmptyLines({}), QStringList());
}

}  // namespace

namespace {

const QString kChanges = QStringLiteral("/download/version/varnoque-changes.html");
// 64 hex digits, the 32 bytes of a SHA-256 digest.
const QByteArray kHex = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

struct TDigestCase {
  const char* Name;
  QStringList Lines;
  QByteArray Expected;  // hex; empty for none
};

void PrintTo(const TDigestCase& c, std::ostream* os) { *os << c.Name; }

class NamedDigestTest : public ::testing::TestWithParam<TDigestCase> {};

TEST_P(NamedDigestTest, IsReadFromALaterLine) {
  // toHex gives lower case, so an upper-case digest on the page still matches kHex; no digest
  // gives an empty array.
  EXPECT_EQ(NamedDigest(GetParam().Lines, kChanges).toHex(), GetParam().Expected);
}

// A digest line: algorithm, path and hex digest, separated by blanks.
const QString kLine = QStringLiteral("sha256 ") + kChanges + QLatin1Char(' ') + QString::fromLatin1(kHex);

// No digest is found when the only digest line is the first (the version line) or names another
// path. The same holds for a line with 62 digits, a non-hex last digit or another algorithm, and
// for one whose path is named twice.
INSTANTIATE_TEST_SUITE_P(
    Pages, NamedDigestTest,
    ::testing::Values(
        TDigestCase{"Named", {"21/20", kLine}, kHex},
        TDigestCase{"UpperCaseHex", {"21/20", "sha256 " + kChanges + ' ' + QString::fromLatin1(kHex.toUpper())}, kHex},
        TDigestCase{"BlanksBetweenWords", {"21/20", "sha256   " + kChanges + "  " + QString::fromLatin1(kHex)}, kHex},
        TDigestCase{"OnTheFirstLineItIsTheVersion", {kLine}, ""},
        TDigestCase{"OtherPath", {"21/20", "sha256 /download/varnoque.exe " + QString::fromLatin1(kHex)}, ""},
        TDigestCase{"ShortHex", {"21/20", kLine.chopped(2)}, ""},
        TDigestCase{"NotHex", {"21/20", kLine.chopped(1) + "g"}, ""},
        TDigestCase{"OtherAlgorithm", {"21/20", QString(kLine).replace("sha256", "md5")}, ""},
        TDigestCase{"NamedTwice", {"21/20", kLine, kLine}, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// The issue time: one "issued" line below the version line, an ISO time in UTC.
TEST(IssuedAtTest, IsOneUtcTimeBelowTheVersionLine) {
  const QString line = QStringLiteral("issued 2026-12-14T10:00:00Z");
  // The Z suffix marks UTC.
  EXPECT_EQ(IssuedAt({"21/20", line, "sha256 x y"}), QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC));
  EXPECT_EQ(IssuedAt({"21/20", "sha256 x y"}), std::nullopt) << "none";
  EXPECT_EQ(IssuedAt({line}), std::nullopt) << "the first line is the version";
  EXPECT_EQ(IssuedAt({"21/20", line, line}), std::nullopt) << "twice";
  // Without the Z the time is local, and it is refused.
  EXPECT_EQ(IssuedAt({"21/20", "issued 2026-12-14T10:00:00"}), std::nullopt) << "a local time";
  EXPECT_EQ(IssuedAt({"21/20", "issued yesterday"}), std::nullopt);
}

}  // namespace
