// How the two sides' changes combine: what is taken, what conflicts, how conflicts are narrowed
// and how they are written.

#include "mergefixture.h"

#include <gtest/gtest.h>

namespace {

// One trio with the bytes its merge must give; Style chooses the marker layout handed to Markers,
// so the same case type holds both merge-style and diff3-style expectations.
struct TMergeCase {
  const char* Name;
  QByteArray Base, Local, Remote;
  QByteArray Expected;  // in the merge style, or the diff3 style where Style says so
  TConflictStyle Style = csMerge;
};

// gtest prints a parameter through this function, so a failing case is reported by its Name
// instead of by its raw byte arrays.
void PrintTo(const TMergeCase& c, std::ostream* out) { *out << c.Name; }

class CombinationTest : public ::testing::TestWithParam<TMergeCase> {};

// Besides the bytes, this checks that conflicts remain exactly when the expectation holds an
// opening marker: an expectation without markers requires ConflictsLeft to be zero, and one with
// markers requires at least one.
TEST_P(CombinationTest, MergesAsGitMergeFileDoes) {
  const TMergeCase& c = GetParam();
  const TMergeDocument document(Texts(c.Local, c.Base, c.Remote), TDiffOptions{});
  const QByteArray merged = document.MergedBytes(Markers(c.Style));
  EXPECT_EQ(merged, c.Expected) << Shown(merged);
  EXPECT_EQ(document.ConflictsLeft() > 0, c.Expected.contains("<<<<<<<"));
}

// The conflict of LOCAL's B against REMOTE's X under the L and R labels that Markers gives.
// Several expectations embed it between their unchanged lines.
const QByteArray kConflictBX = "<<<<<<< L\nB\n=======\nX\n>>>>>>> R\n";

INSTANTIATE_TEST_SUITE_P(
    Examples, CombinationTest,
    ::testing::Values(
        TMergeCase{"LocalChangeIsTaken", Lines("a b c"), Lines("a B c"), Lines("a b c"), Lines("a B c")},
        TMergeCase{"RemoteChangeIsTaken", Lines("a b c"), Lines("a b c"), Lines("a b C"), Lines("a b C")},
        TMergeCase{"ChangesApartAreBothTaken", Lines("a b c d e"), Lines("a B c d e"), Lines("a b c D e"),
                   Lines("a B c D e")},
        TMergeCase{"TheSameChangeIsTakenOnce", Lines("a b c"), Lines("a B x c"), Lines("a B x c"), Lines("a B x c")},
        TMergeCase{"DifferentChangesOfALineConflict", Lines("a b c"), Lines("a B c"), Lines("a X c"),
                   "a\n" + kConflictBX + "c\n"},
        TMergeCase{"ChangesOfNeighbouringLinesConflict", Lines("a b c d"), Lines("a B c d"), Lines("a b C d"),
                   "a\n<<<<<<< L\nB\nc\n=======\nb\nC\n>>>>>>> R\nd\n"},
        TMergeCase{"AnInsertionRightAfterAChangedLineConflicts", Lines("a b c"), Lines("a b x c"), Lines("a B c"),
                   "a\n<<<<<<< L\nb\nx\n=======\nB\n>>>>>>> R\nc\n"},
        TMergeCase{"DifferentInsertionsAtOnePlaceConflict", Lines("a c"), Lines("a x c"), Lines("a y c"),
                   "a\n<<<<<<< L\nx\n=======\ny\n>>>>>>> R\nc\n"},
        TMergeCase{"ADeletionAgainstAChangeConflicts", Lines("a b c"), Lines("a c"), Lines("a B c"),
                   "a\n<<<<<<< L\n=======\nB\n>>>>>>> R\nc\n"},
        TMergeCase{"DeletionsApartAreBothTaken", Lines("a b c d e"), Lines("a c d e"), Lines("a b c e"), Lines("a c e")},
        TMergeCase{"LinesBothSidesAddAroundAConflictLeaveIt", Lines("a b c"), Lines("a p B q c"), Lines("a p X q c"),
                   "a\np\n" + kConflictBX + "q\nc\n"},
        TMergeCase{"TheSameFileAddedOnBothSidesIsTaken", "", Lines("x y"), Lines("x y"), Lines("x y")},
        TMergeCase{"FilesAddedOnBothSidesShareTheirStart", "", Lines("h a"), Lines("h b"),
                   "h\n<<<<<<< L\na\n=======\nb\n>>>>>>> R\n"},
        TMergeCase{"ALastLineThatGainsABreakIsAChangedLine", "a\nb", "a\nb", "a\nb\nc\n", "a\nb\nc\n"},
        TMergeCase{"LinesWithoutABreakGetOneInAConflict", "a\nb", "a\nb\nc", "a\nb\nd",
                   "a\nb\n<<<<<<< L\nc\n=======\nd\n>>>>>>> R\n"},
        TMergeCase{"EveryLineKeepsTheBreakOfItsSide", "a\r\nb\r\n", "a\r\nb\r\nc\r\n", "a\nb\r\n", "a\nb\r\nc\r\n"},
        TMergeCase{"MarkersEndAsLocalsLines", "a\r\nb\r\n", "a\r\nB\r\n", "a\r\nX\r\n",
                   "a\r\n<<<<<<< L\r\nB\r\n=======\r\nX\r\n>>>>>>> R\r\n"},
        TMergeCase{"TheDiff3StyleShowsBase", Lines("a b c"), Lines("a B c"), Lines("a X c"),
                   "a\n<<<<<<< L\nB\n||||||| B\nb\n=======\nX\n>>>>>>> R\nc\n", csDiff3},
        TMergeCase{"TheDiff3StyleShowsABaseWithoutLines", Lines("a c"), Lines("a x c"), Lines("a y c"),
                   "a\n<<<<<<< L\nx\n||||||| B\n=======\ny\n>>>>>>> R\nc\n", csDiff3}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CombinationTest, UnresolvedConflictsAreCounted) {
  const TMergeDocument document(Texts(Lines("a B c D e"), Lines("a b c d e"), Lines("a X c Y e")), TDiffOptions{});
  EXPECT_EQ(document.ConflictsLeft(), 2);
}

// Chunks made from alignments given here, as a test of git's alignments feeds them.
TMergeChunks Combined(const TMergeTexts& texts, const std::vector<TSideChange>& local,
                      const std::vector<TSideChange>& remote) {
  // Keys with default options, then CombineChanges against BASE's line count, then RefineConflicts
  // on the result. These are the steps and the order that Agrees in the git differential test
  // uses, so the expected chunks here are refined ones.
  const TMergeKeys keys(texts, {});
  TMergeChunks chunks = CombineChanges(local, remote, qint32(texts[msBase]->LineCount()), keys);
  RefineConflicts(chunks, keys);
  return chunks;
}

// Ranges are written {start, count} and given in LOCAL, BASE, REMOTE order.
TMergeChunk Chunk(TMergeChunkKind kind, TLineRange local, TLineRange base, TLineRange remote) {
  return {kind, {local, base, remote}};
}

TEST(RefinementTest, AChainOfChangesWhoseSidesEndAlikeIsOneChangeMadeOnBothSides) {
  // LOCAL changes b and d, REMOTE the three lines b to d, into the same lines.
  const TMergeTexts texts = Texts(Lines("a X c Y e"), Lines("a b c d e"), Lines("a X c Y e"));
  const TMergeChunks chunks = Combined(texts, {{1, 2, 1, 2}, {3, 4, 3, 4}}, {{1, 4, 1, 4}});
  EXPECT_EQ(chunks, (TMergeChunks{Chunk(mkUnchanged, {0, 1}, {0, 1}, {0, 1}), Chunk(mkBoth, {1, 3}, {1, 3}, {1, 3}),
                                  Chunk(mkUnchanged, {4, 1}, {4, 1}, {4, 1})}));
}

TEST(RefinementTest, SharedLinesThatBaseHasAtTheSameEndStayUnchanged) {
  // Both sides replaced "p b" by "p" and a line of their own; BASE's "p" leaves the conflict with
  // them, as an unchanged line, and the diff3 style shows the rest of BASE.
  const TMergeTexts texts = Texts(Lines("p B q"), Lines("p b q"), Lines("p X q"));
  const TMergeChunks chunks = Combined(texts, {{0, 2, 0, 2}}, {{0, 2, 0, 2}});
  EXPECT_EQ(chunks, (TMergeChunks{Chunk(mkUnchanged, {0, 1}, {0, 1}, {0, 1}), Chunk(mkConflict, {1, 1}, {1, 1}, {1, 1}),
                                  Chunk(mkUnchanged, {2, 1}, {2, 1}, {2, 1})}));
  // A document built from given chunks writes them as they are. The diff3 section shows only b,
  // the one BASE line still inside the conflict.
  EXPECT_EQ(TMergeDocument(texts, chunks).MergedBytes(Markers(csDiff3)),
            "p\n<<<<<<< L\nB\n||||||| B\nb\n=======\nX\n>>>>>>> R\nq\n");
}

TEST(RefinementTest, AConflictWithOneSideEmptyStaysWhole) {
  const TMergeTexts texts = Texts(Lines("a"), Lines("a b"), Lines("a b c"));
  const TMergeChunks chunks = Combined(texts, {{1, 2, 1, 1}}, {{2, 2, 2, 3}});
  EXPECT_EQ(chunks.back(), Chunk(mkConflict, {1, 0}, {1, 1}, {1, 2}));
}

}  // namespace
