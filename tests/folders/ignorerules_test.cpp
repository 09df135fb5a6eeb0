// The .gitignore syntax the filters understand: one table of rules, paths and verdicts.

#include "folders/ignorerules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the table: the lines of one .gitignore, the folder it lies in relative to the top (""
// for the top itself), the path asked about, whether that path is a folder, and the verdict
// expected.
struct TRuleCase {
  const char* Name;
  QList<QByteArray> Lines;
  QByteArray Folder;  // where the rules' .gitignore lies
  const char* Path;
  bool IsFolder;
  TIgnoreVerdict Verdict;
};

// Lets gtest show a case by its Name rather than by its bytes.
void PrintTo(const TRuleCase& c, std::ostream* out) { *out << c.Name; }

class IgnoreRulesTest : public ::testing::TestWithParam<TRuleCase> {};

TEST_P(IgnoreRulesTest, TheLastMatchingRuleDecides) {
  const TRuleCase& c = GetParam();
  // Each case builds its own rules and asks one question. ivNone means no rule matched, ivExcluded
  // that the last match left the path out, and ivIncluded that a negated rule took it back.
  EXPECT_EQ(TIgnoreRules(c.Lines, c.Folder).Verdict(c.Path, c.IsFolder), c.Verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, IgnoreRulesTest,
    ::testing::Values(
        TRuleCase{"NameAtAnyDepth", {"build"}, "", "src/build", true, ivExcluded},
        TRuleCase{"NameIsWhole", {"build"}, "", "src/builder", true, ivNone},
        TRuleCase{"StarSuffix", {"*.o"}, "", "a/b/main.o", false, ivExcluded},
        TRuleCase{"StarSuffixNeedsTheDot", {"*.o"}, "", "a/b/maino", false, ivNone},
        TRuleCase{"StarPrefix", {"tmp*"}, "", "tmp-1", false, ivExcluded},
        TRuleCase{"StarInTheMiddle", {"a*c"}, "", "abbbc", false, ivExcluded},
        TRuleCase{"Question", {"?.txt"}, "", "a.txt", false, ivExcluded},
        TRuleCase{"QuestionIsOneCharacter", {"?.txt"}, "", "ab.txt", false, ivNone},
        TRuleCase{"QuestionTakesAWholeUtf8Character", {"?.txt"}, "", "\xC3\xA4.txt", false, ivExcluded},
        TRuleCase{"Class", {"file[0-9]"}, "", "file7", false, ivExcluded},
        TRuleCase{"NegatedClass", {"file[!0-9]"}, "", "file7", false, ivNone},
        // As git reads them: a '[' that no ']' closes, or an unknown class, makes a pattern match
        // nothing; POSIX classes of ASCII characters; a '-' after a class is a character.
        TRuleCase{"UnclosedBracketMatchesNothing", {"a[b"}, "", "a[b", false, ivNone},
        TRuleCase{"PosixClass", {"[[:alpha:]]b"}, "", "zb", false, ivExcluded},
        TRuleCase{"PosixClassNotADigit", {"[[:alpha:]]b"}, "", "1b", false, ivNone},
        TRuleCase{"PosixClassesAndRanges", {"x[[:digit:][:upper:]_a-c]"}, "", "xQ", false, ivExcluded},
        TRuleCase{"NegatedPosixClass", {"[![:space:]]"}, "", "q", false, ivExcluded},
        TRuleCase{"PosixClassIsAsciiOnly", {"[[:alpha:]]"}, "", "\xc3\xa9", false, ivNone},
        TRuleCase{"UnknownClassMatchesNothing", {"x[[:foo:]]"}, "", "xf", false, ivNone},
        TRuleCase{"DashAfterAClassIsACharacter", {"[[:digit:]-z]q"}, "", "-q", false, ivExcluded},
        TRuleCase{"ColonWithoutClassIsInTheSet", {"[[:a]"}, "", ":", false, ivExcluded},
        TRuleCase{"Comment", {"# build"}, "", "# build", false, ivNone},
        TRuleCase{"EscapedHash", {"\\#notes"}, "", "#notes", false, ivExcluded},
        TRuleCase{"TrailingBlanksDropped", {"notes.txt   "}, "", "notes.txt", false, ivExcluded},
        TRuleCase{"EscapedTrailingBlankKept", {"notes\\ "}, "", "notes ", false, ivExcluded},
        TRuleCase{"CarriageReturnDropped", {"notes.txt\r"}, "", "notes.txt", false, ivExcluded},
        TRuleCase{"TrailingSlashMatchesFoldersOnly", {"out/"}, "", "out", false, ivNone},
        TRuleCase{"TrailingSlashMatchesAFolder", {"out/"}, "", "deep/out", true, ivExcluded},
        TRuleCase{"LeadingSlashAnchors", {"/out"}, "", "deep/out", true, ivNone},
        TRuleCase{"LeadingSlashMatchesAtTheTop", {"/out"}, "", "out", true, ivExcluded},
        TRuleCase{"MiddleSlashAnchors", {"doc/*.html"}, "", "doc/index.html", false, ivExcluded},
        TRuleCase{"MiddleSlashIsNotAtAnyDepth", {"doc/*.html"}, "", "x/doc/index.html", false, ivNone},
        TRuleCase{"StarDoesNotCrossFolders", {"doc/*.html"}, "", "doc/a/index.html", false, ivNone},
        TRuleCase{"LeadingDoubleStar", {"**/logs"}, "", "a/b/logs", true, ivExcluded},
        TRuleCase{"LeadingDoubleStarAtTheTop", {"**/logs"}, "", "logs", true, ivExcluded},
        TRuleCase{"LeadingDoubleStarWholeNames", {"**/logs"}, "", "a/xlogs", true, ivNone},
        TRuleCase{"TrailingDoubleStar", {"cache/**"}, "", "cache/a/b.bin", false, ivExcluded},
        TRuleCase{"TrailingDoubleStarNotTheFolder", {"cache/**"}, "", "cache", true, ivNone},
        TRuleCase{"MiddleDoubleStar", {"a/**/b"}, "", "a/x/y/b", false, ivExcluded},
        TRuleCase{"MiddleDoubleStarNoFolder", {"a/**/b"}, "", "a/b", false, ivExcluded},
        TRuleCase{"MiddleDoubleStarWholeNames", {"a/**/b"}, "", "a/xb", false, ivNone},
        TRuleCase{"NegationReincludes", {"*.log", "!keep.log"}, "", "keep.log", false, ivIncluded},
        TRuleCase{"LaterRuleWins", {"!keep.log", "*.log"}, "", "keep.log", false, ivExcluded},
        TRuleCase{"EscapedExclamation", {"\\!bang"}, "", "!bang", false, ivExcluded},
        TRuleCase{"NestedFileAnchorsBelowItsFolder", {"/gen"}, "sub", "sub/gen", true, ivExcluded},
        TRuleCase{"NestedFileIgnoresOtherFolders", {"/gen"}, "sub", "gen", true, ivNone},
        TRuleCase{"NestedFileNameAtAnyDepthBelow", {"*.tmp"}, "sub", "sub/x/a.tmp", false, ivExcluded},
        TRuleCase{"BytesThatAreNoUtf8", {"caf\xE9"}, "", "caf\xE9", false, ivExcluded},
        TRuleCase{"CaseCounts", {"README"}, "", "readme", false, ivNone}),
    [](const auto& info) { return std::string(info.param.Name); });

// The nearest .gitignore decides before those above it; a rule there can take back what an
// upper one left out.
TEST(IgnoreFilesTest, TheNearestFileDecidesFirst) {
  // Each set of rules is added under the folder of its file and is made with that same folder.
  TIgnoreFiles files;
  files.Add("", TIgnoreRules({"*.log", "tmp/"}, ""));
  files.Add("keep", TIgnoreRules({"!important.log"}, "keep"));
  EXPECT_TRUE(files.Excludes("a.log", false));
  // keep's file has no rule for other.log, so the verdict falls through to the top file's *.log.
  EXPECT_TRUE(files.Excludes("keep/other.log", false));
  // The nearest file matches first and re-includes the name, so the top file's *.log never
  // decides.
  EXPECT_FALSE(files.Excludes("keep/important.log", false));
  // No rule at either level matches.
  EXPECT_FALSE(files.Excludes("keep/important.txt", false));
  // Excludes asks about the path alone: tmp/ matches the folder tmp, not a file inside it.
  EXPECT_FALSE(files.Excludes("tmp/inside.txt", false)) << "one level only";
  // ExcludesAtAnyLevel also asks about each folder above the path, and the top file leaves tmp
  // out.
  EXPECT_TRUE(files.ExcludesAtAnyLevel("tmp/inside.txt", false)) << "the folder above is left out";
  // tmp/ has no other slash, so it matches a folder named tmp at any depth, here keep/tmp.
  EXPECT_TRUE(files.ExcludesAtAnyLevel("keep/tmp/x", false));
}

// A .gitignore may come from anyone: a matcher that tried every way of splitting the name among
// the stars would not finish this in years.
TEST(IgnoreFilesTest, ManyStarsAgainstALongNameFinish) {
  const TIgnoreRules rules({QByteArray("a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b")}, "");
  // With no b in 255 a's, no split of the name among the stars can match, so the only right
  // verdict is ivNone.
  EXPECT_EQ(rules.Verdict(QByteArray(255, 'a'), false), ivNone);
  // The same length ending in b matches, with the stars taking up the run of a's.
  EXPECT_EQ(rules.Verdict(QByteArray(254, 'a') + 'b', false), ivExcluded);
}

}  // namespace
