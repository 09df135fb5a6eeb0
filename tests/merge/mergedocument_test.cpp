// The merge document: its rows, the choices and edits, undo and redo, and the walk through the
// changes and conflicts.

#include "mergefixture.h"

#include <gtest/gtest.h>

namespace {

// BASE a b c d e f: LOCAL changes b and appends to e, REMOTE deletes d and changes e. Chunks:
// a | b→B (LOCAL) | c | d e→(e x | E) conflict | f.
class MergeDocumentTest : public ::testing::Test {
protected:
  MergeDocumentTest()
      : FDocument(Texts(Lines("a B c d e x f"), Lines("a b c d e f"), Lines("a b c E f")), TDiffOptions{}) {
    QObject::connect(&FDocument, &TMergeDocument::ChunkChanged, [this](qsizetype chunk) { FChanged.push_back(chunk); });
  }

  QByteArray Merged() const { return FDocument.MergedBytes(Markers()); }

  static constexpr qsizetype kChange = 1, kConflict = 3;
  TMergeDocument FDocument;
  std::vector<qsizetype> FChanged;
};

TEST_F(MergeDocumentTest, ChunksFollowEachOtherOnEverySide) {
  const TMergeChunks& chunks = FDocument.Chunks();
  ASSERT_EQ(chunks.size(), 5u);
  EXPECT_EQ(chunks[kChange].Kind, mkLocal);
  EXPECT_EQ(chunks[kConflict], (TMergeChunk{mkConflict, {TLineRange{3, 3}, TLineRange{3, 2}, TLineRange{3, 1}}}));
  EXPECT_EQ(FDocument.ConflictsLeft(), 1);
  EXPECT_TRUE(FDocument.IsUnresolved(kConflict));
}

TEST_F(MergeDocumentTest, RowsPairTheKthLinesOfAChunk) {
  const TMergeRows rows = FDocument.Rows();
  ASSERT_EQ(rows.size(), 7u);
  // Local, Base, Merged, Remote, kind, chunk. An unresolved conflict has no merged lines.
  EXPECT_EQ(rows[1], (TMergeRow{1, 1, 1, 1, mkLocal, 1}));
  EXPECT_EQ(rows[3], (TMergeRow{3, 3, -1, 3, mkConflict, 3}));
  EXPECT_EQ(rows[4], (TMergeRow{4, 4, -1, -1, mkConflict, 3}));
  EXPECT_EQ(rows[5], (TMergeRow{5, -1, -1, -1, mkConflict, 3}));
  EXPECT_EQ(rows[6], (TMergeRow{6, 5, 3, 4, mkUnchanged, 4}));
  // With BASE shown a chunk has room for all of its BASE lines.
  const TMergeDocument deleted(Texts(Lines("a"), Lines("a b c"), Lines("a")), TDiffOptions{});
  EXPECT_EQ(deleted.Rows().size(), 1u);
  const TMergeRows withBase = deleted.Rows(true);
  ASSERT_EQ(withBase.size(), 3u);
  EXPECT_EQ(withBase[2], (TMergeRow{-1, 2, -1, -1, mkBoth, 1}));
}

struct TChoiceCase {
  const char* Name;
  TChunkChoice Choice;
  QByteArray Merged;
};

void PrintTo(const TChoiceCase& c, std::ostream* out) { *out << c.Name; }

class ChoiceTest : public MergeDocumentTest, public ::testing::WithParamInterface<TChoiceCase> {};

TEST_P(ChoiceTest, GivesTheChunkTheChosenLines) {
  EXPECT_TRUE(FDocument.Choose(kConflict, GetParam().Choice));
  EXPECT_EQ(Merged(), GetParam().Merged) << Shown(Merged());
  EXPECT_EQ(FDocument.ConflictsLeft(), 0);
  EXPECT_EQ(FChanged, std::vector<qsizetype>{kConflict});
}

INSTANTIATE_TEST_SUITE_P(Choices, ChoiceTest,
                         ::testing::Values(TChoiceCase{"Local", ccLocal, Lines("a B c d e x f")},
                                           TChoiceCase{"Base", ccBase, Lines("a B c d e f")},
                                           TChoiceCase{"Remote", ccRemote, Lines("a B c E f")},
                                           TChoiceCase{"LocalThenRemote", ccLocalRemote, Lines("a B c d e x E f")},
                                           TChoiceCase{"RemoteThenLocal", ccRemoteLocal, Lines("a B c E d e x f")}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MergeDocumentTest, AChangeCanBeUndoneByChoosingTheOtherSide) {
  EXPECT_TRUE(FDocument.Choose(kChange, ccRemote));
  EXPECT_EQ(FDocument.MergedLineText(1), QStringLiteral("b"));
  EXPECT_TRUE(FDocument.Choose(kConflict, ccLocal));
  EXPECT_TRUE(FDocument.Choose(kConflict, ccMerge));  // unresolved again
  EXPECT_EQ(FDocument.ConflictsLeft(), 1);
}

TEST_F(MergeDocumentTest, ACommandThatChangesNothingIsRefused) {
  EXPECT_FALSE(FDocument.Choose(0, ccRemote));         // unchanged chunks have no choice
  EXPECT_FALSE(FDocument.Choose(kChange, ccLocal));    // LOCAL's lines are what it has
  EXPECT_FALSE(FDocument.Choose(kConflict, ccMerge));  // unresolved already
  EXPECT_FALSE(FDocument.EditLine(0, QStringLiteral("a")));
  EXPECT_FALSE(FDocument.EditLine(FDocument.MergedLineCount(), QStringLiteral("z")));
  EXPECT_FALSE(FDocument.CanUndo());
  EXPECT_TRUE(FChanged.empty());
}

TEST_F(MergeDocumentTest, AnEditedLineKeepsItsLineBreakAndSplitsItsRun) {
  const QByteArray text = "\xC3\xA4\r\nb\r\nc";  // UTF-8, the last line without a break
  TMergeDocument document(Texts(text, text, text), TDiffOptions{});
  EXPECT_TRUE(document.EditLine(1, QStringLiteral("B\u00E9")));
  EXPECT_TRUE(document.EditLine(2, QStringLiteral("C")));
  EXPECT_EQ(document.MergedLineText(1), QStringLiteral("B\u00E9"));
  EXPECT_EQ(document.MergedBytes(Markers()), "\xC3\xA4\r\nB\xC3\xA9\r\nC");
  EXPECT_TRUE(document.EditLine(1, QStringLiteral("again")));  // an edited line edited again
  EXPECT_EQ(document.MergedBytes(Markers()), "\xC3\xA4\r\nagain\r\nC");
}

TEST_F(MergeDocumentTest, UndoAndRedoWalkTheHistoryAndNameTheChunk) {
  const QByteArray before = Merged();
  FDocument.Choose(kConflict, ccRemote);
  FDocument.EditLine(0, QStringLiteral("first"));
  const QByteArray after = Merged();
  EXPECT_EQ(FDocument.Undo(), 0);
  EXPECT_EQ(FDocument.Undo(), kConflict);
  EXPECT_EQ(FDocument.Undo(), -1);
  EXPECT_EQ(Merged(), before);
  EXPECT_EQ(FDocument.ConflictsLeft(), 1);
  EXPECT_EQ(FDocument.Redo(), kConflict);
  EXPECT_EQ(FDocument.Redo(), 0);
  EXPECT_EQ(FDocument.Redo(), -1);
  EXPECT_EQ(Merged(), after);
  EXPECT_EQ(FChanged, (std::vector<qsizetype>{kConflict, 0, 0, kConflict, kConflict, 0}));
  // A new command drops what could be redone.
  FDocument.Undo();
  FDocument.Choose(kChange, ccBase);
  EXPECT_FALSE(FDocument.CanRedo());
}

TEST_F(MergeDocumentTest, UndoHasNoDepthLimit) {
  const QByteArray before = Merged();
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(FDocument.EditLine(i % 3, QString::number(i)));
  while (FDocument.CanUndo()) FDocument.Undo();
  EXPECT_EQ(Merged(), before);
}

// What a session leaves (choices, typed lines with their breaks, a choice taken back) is resumed by
// another document of the same merge exactly: the same merged bytes, each chunk one undo step.
TEST_F(MergeDocumentTest, ResolutionsResumeInAnotherDocumentOfTheSameMerge) {
  EXPECT_TRUE(FDocument.Resolutions().empty());
  FDocument.Choose(kChange, ccBase);
  FDocument.Choose(kChange, ccMerge);  // back to the merge's own: nothing to keep there
  FDocument.Choose(kConflict, ccLocalRemote);
  FDocument.EditLine(FDocument.MergedLines(kConflict).Start + 1, QStringLiteral("typed \u00E9"));
  FDocument.EditLine(0, QStringLiteral("A"));
  const TResolutions kept = FDocument.Resolutions();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].Chunk, 0);
  EXPECT_EQ(kept[1].Chunk, kConflict);
  EXPECT_EQ(kept[1].Choice, ccLocalRemote);
  ASSERT_EQ(kept[1].Pieces.size(), 4u);  // e | typed x | E, from LOCAL, typed, and REMOTE
  EXPECT_EQ(kept[1].Pieces[1].Typed, QStringLiteral("typed \u00E9"));
  EXPECT_EQ(kept[1].Pieces[1].Break, int(lbLF));

  TMergeDocument again(Texts(Lines("a B c d e x f"), Lines("a b c d e f"), Lines("a b c E f")), TDiffOptions{});
  ASSERT_TRUE(again.Resume(kept));
  EXPECT_EQ(again.MergedBytes(Markers()), Merged()) << Shown(again.MergedBytes(Markers()));
  EXPECT_EQ(again.ConflictsLeft(), 0);
  EXPECT_EQ(again.Resolutions(), kept);
  EXPECT_EQ(again.Undo(), kConflict);
  EXPECT_EQ(again.ConflictsLeft(), 1);
  EXPECT_EQ(again.Undo(), 0);
  EXPECT_FALSE(again.CanUndo());
}

// Resolutions of another merge are refused whole: nothing changes.
TEST_F(MergeDocumentTest, ResolutionsThatDoNotFitAreRefused) {
  const QByteArray before = Merged();
  const TKeptPiece localLine{msLocal, 3, 1, std::nullopt, -1};
  const struct {
    const char* Name;
    TChunkResolution Resolution;
  } cases[] = {
      {"a chunk it does not have", {9, ccLocal, {localLine}}},
      {"a choice in an unchanged chunk", {0, ccLocal, {TKeptPiece{msLocal, 0, 1, std::nullopt, -1}}}},
      {"a line beyond the side", {kConflict, ccLocal, {TKeptPiece{msRemote, 4, 2, std::nullopt, -1}}}},
      {"a typed run of two lines", {kConflict, ccLocal, {TKeptPiece{msLocal, 3, 2, QStringLiteral("x"), -1}}}},
      {"a choice there is not", {kConflict, TChunkChoice(17), {localLine}}},
  };
  for (const auto& c : cases) {
    // The first resolution fits; the whole set is refused for the second.
    EXPECT_FALSE(FDocument.Resume({{kChange, ccBase, {TKeptPiece{msBase, 1, 1, std::nullopt, -1}}}, c.Resolution}))
        << c.Name;
    EXPECT_EQ(Merged(), before) << c.Name;
    EXPECT_FALSE(FDocument.CanUndo()) << c.Name;
  }
}

TEST_F(MergeDocumentTest, TheWalkFindsChangesAndUnresolvedConflictsApart) {
  EXPECT_EQ(FDocument.NextChange(-1), kChange);
  EXPECT_EQ(FDocument.NextChange(kChange), kConflict);
  EXPECT_EQ(FDocument.NextChange(kConflict), -1);
  EXPECT_EQ(FDocument.PreviousChange(FDocument.ChunkCount()), kConflict);
  EXPECT_EQ(FDocument.PreviousChange(kChange), -1);
  EXPECT_EQ(FDocument.NextConflict(-1), kConflict);
  EXPECT_EQ(FDocument.PreviousConflict(kConflict), -1);
  FDocument.Choose(kConflict, ccLocal);
  EXPECT_EQ(FDocument.NextConflict(-1), -1);
  EXPECT_EQ(FDocument.NextChange(kChange), kConflict);  // a resolved conflict is still a change
}

TEST(MergedLineTest, AnEmptyLfLineAfterALoneCrKeepsItsLine) {
  // LOCAL's x ends in CR, REMOTE's empty line in LF: written side by side, CR and LF would read
  // as one break, so the empty line gets a CR of its own.
  TMergeDocument document(Texts("a\nx\r", "a\n", "a\n\ny\n"), TDiffOptions{});
  ASSERT_EQ(document.ConflictsLeft(), 1);
  document.Choose(document.NextConflict(-1), ccLocalRemote);
  EXPECT_EQ(document.MergedBytes(Markers()), "a\nx\r\r\ny\n");
}

TEST(MergedLineTest, ChunksWithoutMergedLinesAreSkipped) {
  // Both sides delete b: a chunk without merged lines between a and c.
  const TMergeDocument document(Texts(Lines("a c"), Lines("a b c"), Lines("a c")), TDiffOptions{});
  ASSERT_EQ(document.ChunkCount(), 3);
  EXPECT_EQ(document.MergedLines(1).Count, 0);
  EXPECT_EQ(document.ChunkOfMergedLine(1), 2);
  EXPECT_EQ(document.MergedLineText(1), QStringLiteral("c"));
}

}  // namespace
