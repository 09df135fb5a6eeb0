// The workspace model on its own, without a window: comparing, merging, editing, undoing, saving
// and the background recomputation that follows every change.

#include "workspace/textcomparison.h"

#include "common/varnoqueerror.h"
#include "../text/tempfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

class WorkspaceModelTest : public ::testing::Test {
protected:
  // Compares two texts written to files.
  void CompareTexts(const QByteArray& left, const QByteArray& right) {
    Model.CompareTextFiles(Files.Write(QStringLiteral("left.txt"), left), Files.Write(QStringLiteral("right.txt"), right));
  }
  void WaitForRows() {
    QElapsedTimer clock;
    clock.start();
    while (Model.RecomputationInProgress() && clock.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(Model.RecomputationInProgress());
  }
  // The rows must be those of the engine for the sides as they now stand.
  void ExpectRowsDescribeTheSides() {
    EXPECT_EQ(Model.DiffItems(), ComputeDiff(Model.Lines(sdLeft), Model.Lines(sdRight), Model.CurrentDiffOptions()));
  }

  TTempFolder Files;
  TTextComparison Model;
};

struct TBlockCopyCase {
  const char* Name;
  QByteArray Left;
  QByteArray Right;
  TSide From;
  int Item;
  QStringList LeftAfter;
  QStringList RightAfter;
};

void PrintTo(const TBlockCopyCase& c, std::ostream* out) { *out << c.Name; }

class ModelBlockCopyTest : public WorkspaceModelTest, public ::testing::WithParamInterface<TBlockCopyCase> {};

TEST_P(ModelBlockCopyTest, ReplacesTheOtherSidesLinesOfTheBlock) {
  const TBlockCopyCase& c = GetParam();
  CompareTexts(c.Left, c.Right);
  ASSERT_TRUE(Model.CopyBlock(c.From, OtherSide(c.From), c.Item));
  EXPECT_EQ(Model.Lines(sdLeft), c.LeftAfter);
  EXPECT_EQ(Model.Lines(sdRight), c.RightAfter);
  EXPECT_EQ(Model.UndoCount(), 1);
  EXPECT_TRUE(Model.SideHasUnsavedChanges(OtherSide(c.From)));
  EXPECT_FALSE(Model.SideHasUnsavedChanges(c.From));
  WaitForRows();
  ExpectRowsDescribeTheSides();
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ModelBlockCopyTest,
    ::testing::Values(
        TBlockCopyCase{"ChangedAndLeftOnlyToRight", "a\nb\nc\nd\n", "a\nx\nd\n", sdLeft, 2, {"a", "b", "c", "d"},
                       {"a", "b", "c", "d"}},
        TBlockCopyCase{"ChangedAndLeftOnlyToLeft", "a\nb\nc\nd\n", "a\nx\nd\n", sdRight, 2, {"a", "x", "d"},
                       {"a", "x", "d"}},
        TBlockCopyCase{"RightOnlyToLeftInsertsBehindTheLineAbove", "a\nd\n", "a\ny\nd\n", sdRight, 1, {"a", "y", "d"},
                       {"a", "y", "d"}},
        TBlockCopyCase{"InsertsBeforeTheLineBelow", "p\na\n", "a\n", sdLeft, 0, {"p", "a"}, {"p", "a"}},
        TBlockCopyCase{"AppendsToAnEmptySide", "p\n", "", sdLeft, 0, {"p"}, {"p"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A block copy that would change nothing cannot act: no snapshot, no unsaved side.
TEST_F(WorkspaceModelTest, ACopyThatChangesNothingIsNoChange) {
  // Rows: a equal, y right-only, d equal.
  CompareTexts("a\nd\n", "a\ny\nd\n");
  EXPECT_FALSE(Model.CopyBlock(sdLeft, sdRight, 1));
  EXPECT_EQ(Model.Lines(sdRight), QStringList({"a", "y", "d"}));
  EXPECT_EQ(Model.UndoCount(), 0);
  EXPECT_FALSE(Model.UnsavedChanges());
  EXPECT_FALSE(Model.RecomputationInProgress());
}

// An equal row is no block: the copy writes no line but is a change, with its snapshot.
TEST_F(WorkspaceModelTest, ACopyOnAnEqualRowIsAChangeThatWritesNoLine) {
  CompareTexts("a\nd\n", "a\ny\nd\n");
  EXPECT_TRUE(Model.CopyBlock(sdLeft, sdRight, 0));
  WaitForRows();
  EXPECT_EQ(Model.Lines(sdRight), QStringList({"a", "y", "d"}));
  EXPECT_EQ(Model.UndoCount(), 1);
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdRight));
  EXPECT_FALSE(Model.SideHasUnsavedChanges(sdLeft));
}

// Each change reports its undo step, and each undo the step it takes back: a view keeps its own
// position by step and goes back to it. Every change is kept.
TEST_F(WorkspaceModelTest, UndoKeepsEveryChangeAndReportsTheStepsItTakesBack) {
  // Four blocks of one changed row each, apart.
  CompareTexts("1\nx\n2\nx\n3\nx\n4\n", "a\nx\nb\nx\nc\nx\nd\n");
  QSignalSpy changes(&Model, &TTextComparison::ChangeMade);
  QList<QStringList> before;
  for (int block = 0; block < 4; ++block) {
    before.append(Model.Lines(sdRight));
    ASSERT_TRUE(Model.CopyBlock(sdLeft, sdRight, 2 * block));
    WaitForRows();
  }
  ASSERT_EQ(changes.size(), 4);
  QList<quint64> steps;
  for (int block = 0; block < 4; ++block) {
    const auto change = changes[block][0].value<TChangeReport>();
    EXPECT_EQ(change.Kind, TChangeReport::crBlockCopy);
    EXPECT_EQ(change.Side, sdRight);
    EXPECT_EQ(change.FirstLine, 2 * block);
    steps.append(change.Step);
  }
  EXPECT_EQ(Model.UndoCount(), 4);
  for (int undo = 0; undo < 4; ++undo) {
    ASSERT_TRUE(Model.Undo());
    EXPECT_EQ(Model.Lines(sdRight), before[3 - undo]);
    const auto change = changes.last()[0].value<TChangeReport>();
    EXPECT_EQ(change.Kind, TChangeReport::crUndo);
    EXPECT_EQ(change.Step, steps[3 - undo]);
    EXPECT_EQ(change.FirstLine, 2 * (3 - undo));
    WaitForRows();
    ExpectRowsDescribeTheSides();
  }
  EXPECT_FALSE(Model.Undo());
  EXPECT_FALSE(Model.UnsavedChanges()) << "back to the files as read";
  EXPECT_EQ(Model.RedoCount(), 4);
}

TEST_F(WorkspaceModelTest, WholeSideCopyComparesExactlyWhateverTheOptions) {
  Model.SetDiffOptions(TDiffOptions{true, true, true, true, true, true});
  CompareTexts("Same\n", "same\n");
  EXPECT_FALSE(Model.HasDifferences());
  ASSERT_TRUE(Model.CopySide(sdRight, sdLeft));
  EXPECT_EQ(Model.Lines(sdLeft), QStringList({"same"}));
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdLeft));
  EXPECT_FALSE(Model.SideHasUnsavedChanges(sdRight));
  WaitForRows();
  EXPECT_FALSE(Model.CopySide(sdLeft, sdRight));
  EXPECT_EQ(Model.UndoCount(), 1);
}

TEST_F(WorkspaceModelTest, AnEditWithLineBreaksBecomesItsLinesInOneStepAndMarksOnlyItsSide) {
  CompareTexts("one\ntwo\n", "one\n2\n");
  Model.CommitLineEdit(sdLeft, 1, QStringLiteral("first\r\nsecond\nthird\u2029fourth"));
  EXPECT_EQ(Model.Lines(sdLeft), QStringList({"one", "first", "second", "third", "fourth"}));
  EXPECT_EQ(Model.UndoCount(), 1);
  EXPECT_EQ(Model.Lines(sdRight).size(), 2);
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdLeft));
  EXPECT_FALSE(Model.SideHasUnsavedChanges(sdRight));
  EXPECT_TRUE(Model.UnsavedChanges());
  WaitForRows();
  ExpectRowsDescribeTheSides();
}

// Saving one side keeps the other side's changes on record, so closing still asks about them.
TEST_F(WorkspaceModelTest, SavingASideClearsOnlyItsOwnFlag) {
  CompareTexts("a\nb\n", "a\nc\n");
  QSignalSpy flagChanges(&Model, &TTextComparison::UnsavedChangesChanged);
  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("A"));
  Model.CommitLineEdit(sdRight, 0, QStringLiteral("Z"));
  WaitForRows();
  Model.SaveSide(sdLeft, Files.Path(QStringLiteral("saved-left.txt")));
  EXPECT_FALSE(Model.SideHasUnsavedChanges(sdLeft));
  EXPECT_TRUE(Model.UnsavedChanges());
  Model.SaveSide(sdRight, Files.Path(QStringLiteral("saved-right.txt")));
  EXPECT_FALSE(Model.UnsavedChanges());
  EXPECT_GE(flagChanges.size(), 3);
  // An undo marks the side whose lines it changes, and only that one: saving never rewrites a file
  // that nobody changed.
  ASSERT_TRUE(Model.Undo());
  EXPECT_FALSE(Model.SideHasUnsavedChanges(sdLeft));
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdRight));
  ASSERT_TRUE(Model.Undo());
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdLeft));
  WaitForRows();
  // A new comparison starts clean.
  CompareTexts("x\n", "y\n");
  EXPECT_FALSE(Model.UnsavedChanges());
  EXPECT_EQ(Model.UndoCount(), 0);
}

// The "*" follows what the file holds: undoing back to the text last read or saved clears it,
// undoing past it or changing again sets it.
TEST_F(WorkspaceModelTest, UndoBackToTheSavedTextClearsTheUnsavedFlag) {
  CompareTexts("a\nb\n", "a\nc\n");
  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("A"));
  ASSERT_TRUE(Model.Undo());
  EXPECT_FALSE(Model.UnsavedChanges()) << "back to the text as read";

  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("A"));
  Model.SaveSide(sdLeft, Model.Source(sdLeft).Path);
  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("AA"));
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdLeft));
  ASSERT_TRUE(Model.Undo());
  EXPECT_FALSE(Model.SideHasUnsavedChanges(sdLeft)) << "back to the text as saved";
  ASSERT_TRUE(Model.Undo());
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdLeft)) << "before the save: the file holds another text";

  // An equal-row copy writes no line but is a change; its undo is back at the saved text too.
  CompareTexts("a\nd\n", "a\ny\nd\n");
  ASSERT_TRUE(Model.CopyBlock(sdLeft, sdRight, 0));
  WaitForRows();
  ASSERT_TRUE(Model.Undo());
  EXPECT_FALSE(Model.UnsavedChanges());
}

// Deleting a block's lines on one side: a change with its undo step, refused where there is
// nothing to delete.
TEST_F(WorkspaceModelTest, DeletingABlocksLinesOnOneSide) {
  // Rows: a equal, b|x changed, c left-only, d equal, y right-only.
  CompareTexts("a\nb\nc\nd\n", "a\nx\nd\ny\n");
  const TDiffItems rows = Model.DiffItems();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_FALSE(Model.DeleteBlock(sdLeft, 0)) << "an equal row is no block";
  EXPECT_FALSE(Model.DeleteBlock(sdLeft, 4)) << "the block has no left line";
  EXPECT_EQ(Model.UndoCount(), 0);
  EXPECT_FALSE(Model.UnsavedChanges());

  QSignalSpy changes(&Model, &TTextComparison::ChangeMade);
  ASSERT_TRUE(Model.DeleteBlock(sdLeft, 2));
  EXPECT_EQ(Model.Lines(sdLeft), QStringList({"a", "d"}));
  EXPECT_EQ(Model.Lines(sdRight), QStringList({"a", "x", "d", "y"}));
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdLeft));
  EXPECT_FALSE(Model.SideHasUnsavedChanges(sdRight));
  const auto change = changes.last()[0].value<TChangeReport>();
  EXPECT_EQ(change.Kind, TChangeReport::crBlockDelete);
  EXPECT_EQ(change.FirstLine, 1);
  WaitForRows();
  ExpectRowsDescribeTheSides();
  ASSERT_TRUE(Model.DeleteBlock(sdRight, 3));
  EXPECT_EQ(Model.Lines(sdRight), QStringList({"a", "x", "d"}));
  ASSERT_TRUE(Model.Undo());
  ASSERT_TRUE(Model.Undo());
  EXPECT_EQ(Model.Lines(sdLeft), QStringList({"a", "b", "c", "d"}));
  EXPECT_FALSE(Model.UnsavedChanges());
}

// Swapping carries everything of a side with it; the rows are the engine's for the new order.
TEST_F(WorkspaceModelTest, SwappingTheSidesCarriesTheirFilesFormatsChangesAndUndoSteps) {
  CompareTexts("a\r\nb\r\n", "a\nc\nd\n");
  const TSideSource leftSource = Model.Source(sdLeft);
  Model.CommitLineEdit(sdRight, 2, QStringLiteral("D"));
  WaitForRows();
  Model.SwapSides();
  EXPECT_EQ(Model.Source(sdRight), leftSource);
  EXPECT_EQ(Model.Lines(sdLeft), QStringList({"a", "c", "D"}));
  EXPECT_EQ(Model.Lines(sdRight), QStringList({"a", "b"}));
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdLeft));
  EXPECT_FALSE(Model.SideHasUnsavedChanges(sdRight));
  EXPECT_EQ(Model.LineBreaks(sdRight).Break, lbCRLF);
  ExpectRowsDescribeTheSides();
  // The swap is a step of its own: undone, the sides are back in their places.
  ASSERT_TRUE(Model.Undo());
  EXPECT_EQ(Model.Source(sdLeft), leftSource);
  EXPECT_EQ(Model.Lines(sdRight), QStringList({"a", "c", "D"}));
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdRight));
  ExpectRowsDescribeTheSides();
  ASSERT_TRUE(Model.Undo());
  EXPECT_EQ(Model.Lines(sdRight), QStringList({"a", "c", "d"}));
  EXPECT_FALSE(Model.UnsavedChanges());
  WaitForRows();
  ExpectRowsDescribeTheSides();
  // Made again, both: the edit, then the swap.
  ASSERT_TRUE(Model.Redo());
  ASSERT_TRUE(Model.Redo());
  EXPECT_EQ(Model.Lines(sdLeft), QStringList({"a", "c", "D"}));
  EXPECT_EQ(Model.Source(sdRight), leftSource);
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdLeft));
  WaitForRows();
  ExpectRowsDescribeTheSides();
}

// Every kind of change is a step; undoing them all gives back the files' texts exactly (every
// line with its break), and redoing them all the texts after the last change, the rows each time
// those of the engine.
TEST_F(WorkspaceModelTest, UndoAndRedoTakeEveryKindOfChangeBackAndForthExactly) {
  CompareTexts("a\r\nb\r\nc\r\nd\r\ne", "a\nx\nd\ny\n");
  std::vector<TSideTexts> states{{Model.Text(sdLeft), Model.Text(sdRight)}};
  const std::function<bool()> changes[] = {
      [&] { return Model.CopyBlock(sdLeft, sdRight, 1); },
      [&] {
        Model.CommitLineEdit(sdLeft, 4, QString());  // the last line, which had no break, empty
        return true;
      },
      [&] { return Model.DeleteBlock(sdRight, Model.DiffItems().size() - 1); },
      [&] { return Model.CopySide(sdRight, sdLeft); },
      [&] {
        Model.CommitLineEdit(sdRight, 0, QStringLiteral("first"));
        return true;
      },
  };
  for (const auto& change : changes) {
    ASSERT_TRUE(change());
    WaitForRows();
    states.push_back({Model.Text(sdLeft), Model.Text(sdRight)});
  }
  const auto expectState = [&](size_t index) {
    for (TSide side : AllSides())
      EXPECT_TRUE(Model.Text(side) == states[index][side]) << "state " << index << " side " << int(side);
  };
  for (size_t back = states.size() - 1; back > 0; --back) {
    ASSERT_TRUE(Model.Undo());
    expectState(back - 1);
    WaitForRows();
    ExpectRowsDescribeTheSides();
  }
  EXPECT_FALSE(Model.Undo());
  EXPECT_FALSE(Model.UnsavedChanges());
  EXPECT_EQ(Model.Text(sdLeft).Bytes(TEncoding::UTF8()).mid(3), QByteArray("a\r\nb\r\nc\r\nd\r\ne"));
  for (size_t forward = 1; forward < states.size(); ++forward) {
    ASSERT_TRUE(Model.Redo());
    expectState(forward);
    WaitForRows();
    ExpectRowsDescribeTheSides();
  }
  EXPECT_FALSE(Model.Redo());
  // A new change after an undo: what was undone cannot be made again.
  ASSERT_TRUE(Model.Undo());
  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("new"));
  EXPECT_EQ(Model.RedoCount(), 0);
  EXPECT_FALSE(Model.Redo());
}

// The "*" follows the saved text through undo and redo: back to it clears it, past it sets it.
TEST_F(WorkspaceModelTest, RedoPastTheSavedTextSetsTheUnsavedFlagAndBackToItClearsIt) {
  CompareTexts("a\nb\n", "a\nc\n");
  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("A"));
  Model.CommitLineEdit(sdLeft, 1, QStringLiteral("B"));
  Model.SaveSide(sdLeft, Model.Source(sdLeft).Path);
  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("AA"));
  const struct {
    bool (TTextComparison::*Command)();
    bool Unsaved;
  } walk[] = {{&TTextComparison::Undo, false}, {&TTextComparison::Undo, true}, {&TTextComparison::Undo, true},
              {&TTextComparison::Redo, true},  {&TTextComparison::Redo, false}, {&TTextComparison::Redo, true},
              {&TTextComparison::Undo, false}};
  for (const auto& step : walk) {
    ASSERT_TRUE((Model.*step.Command)());
    EXPECT_EQ(Model.SideHasUnsavedChanges(sdLeft), step.Unsaved) << Model.Lines(sdLeft).join(u',').toStdString();
    EXPECT_FALSE(Model.SideHasUnsavedChanges(sdRight));
  }
  EXPECT_EQ(Model.Lines(sdLeft), QStringList({"A", "B"}));
  WaitForRows();
}

// A step keeps only what its change touched, sharing the rest with the sides: a thousand edits of
// a pair of a million lines hold hardly more than one, and all of them go back and forth.
TEST_F(WorkspaceModelTest, AThousandStepsOnAMillionLinesHoldLittleMoreThanOne) {
  QByteArray left, right;
  left.reserve(30'000'000);
  for (int line = 0; line < 1'000'000; ++line) {
    const QByteArray text = "line " + QByteArray::number(line) + " of a long file\n";
    left += text;
    right += line % 5000 == 0 ? QByteArray("changed\n") : text;
  }
  CompareTexts(left, right);
  // The rows are not needed here: the recomputations are started and dropped.
  Model.SetJobStarter([](std::function<void()>) {});
  const TSideTexts read{Model.Text(sdLeft), Model.Text(sdRight)};
  const auto edit = [this](int step) {
    const TSide side = TSide(step % 2);
    Model.CommitLineEdit(side, (step * 997) % 1'000'000, QStringLiteral("edit %1").arg(step));
  };
  edit(0);
  const qsizetype oneStep = Model.HeldBytes();
  for (int step = 1; step < 1000; ++step) edit(step);
  const TSideTexts edited{Model.Text(sdLeft), Model.Text(sdRight)};
  const qsizetype thousandSteps = Model.HeldBytes();
  EXPECT_EQ(Model.UndoCount(), 1000);
  EXPECT_LE(double(thousandSteps), 1.2 * double(oneStep)) << oneStep << " bytes, then " << thousandSteps;
  while (Model.Undo()) {
  }
  for (TSide side : AllSides()) EXPECT_TRUE(Model.Text(side) == read[side]);
  EXPECT_FALSE(Model.UnsavedChanges());
  while (Model.Redo()) {
  }
  for (TSide side : AllSides()) EXPECT_TRUE(Model.Text(side) == edited[side]);
}

TEST_F(WorkspaceModelTest, CopiedAndTypedLinesTakeTheSidesOwnLineBreaks) {
  CompareTexts("a\r\nb\r\nc", "a\nB\nc\nd\n");
  ASSERT_TRUE(Model.CopyBlock(sdRight, sdLeft, 1));
  WaitForRows();
  ASSERT_TRUE(Model.CopyBlock(sdRight, sdLeft, 3));
  WaitForRows();
  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("typed"));
  WaitForRows();
  const QString left = Files.Path(QStringLiteral("left-saved.txt"));
  Model.SaveSide(sdLeft, left);
  EXPECT_EQ(TTempFolder::Read(left), QByteArray("typed\r\nB\r\nc\r\nd"));
  const QString right = Files.Path(QStringLiteral("right-saved.txt"));
  Model.SaveSide(sdRight, right);
  EXPECT_EQ(TTempFolder::Read(right), QByteArray("a\nB\nc\nd\n"));
}

TEST_F(WorkspaceModelTest, ADocumentSideRemembersItsDocument) {
  Model.CompareDocumentTexts(QStringLiteral("/docs/a.pdf"), QStringLiteral("one\ntwo"), QStringLiteral("/docs/b.pdf"),
                             std::nullopt);
  EXPECT_EQ(Model.Source(sdLeft).Path, QStringLiteral("/docs/a.pdf"));
  EXPECT_TRUE(Model.Source(sdLeft).IsDocument);
  EXPECT_EQ(Model.Lines(sdLeft), QStringList({"one", "two"}));
  EXPECT_TRUE(Model.Lines(sdRight).isEmpty());
  EXPECT_TRUE(Model.DiffItems().isEmpty()) << "a failed extraction leaves no rows";
  EXPECT_EQ(Model.EncName(sdLeft), QStringLiteral("UTF-8 with BOM"));
}

TEST_F(WorkspaceModelTest, AFailedLoadLeavesNoRowPointingAtALine) {
  CompareTexts("a\nb\n", "a\nc\n");
  EXPECT_THROW(Model.CompareTextFiles(Files.Path(QStringLiteral("left.txt")), Files.Path(QStringLiteral("gone.txt"))),
               EVarnoqueError);
  EXPECT_TRUE(Model.DiffItems().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The background recomputation

TEST_F(WorkspaceModelTest, OnlyTheNewestJobsRowsAreAppliedWhateverOrderTheyFinishIn) {
  QThreadPool::globalInstance()->setMaxThreadCount(std::max(2, QThreadPool::globalInstance()->maxThreadCount()));
  CompareTexts("a\nb\n", "x\nz\n");
  auto firstJobGate = std::make_shared<QSemaphore>();
  Model.SetComputeDiff([firstJobGate](const TLineStore& l, const TLineStore& r, TDiffOptions o) {
    if (r.Texts().value(1) == QLatin1String("y")) firstJobGate->acquire();
    return ComputeDiff(l.Texts(), r.Texts(), o);
  });
  QSignalSpy applied(&Model, &TTextComparison::RowsChanged);
  Model.CommitLineEdit(sdRight, 1, QStringLiteral("y"));  // job 1: right = x, y (held back)
  ASSERT_TRUE(Model.CopySide(sdLeft, sdRight));                     // job 2: right = a, b
  WaitForRows();
  EXPECT_EQ(applied.size(), 1);
  EXPECT_FALSE(Model.HasDifferences());
  firstJobGate->release();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(applied.size(), 1) << "the older job's rows were applied";
  ExpectRowsDescribeTheSides();
}

TEST_F(WorkspaceModelTest, ANewComparisonSupersedesARunningJob) {
  CompareTexts("a\nb\n", "x\ny\n");
  auto gate = std::make_shared<QSemaphore>();
  Model.SetComputeDiff([gate](const TLineStore& l, const TLineStore& r, TDiffOptions o) {
    gate->acquire();
    return ComputeDiff(l.Texts(), r.Texts(), o);
  });
  ASSERT_TRUE(Model.CopyBlock(sdLeft, sdRight, 0));
  CompareTexts("c1\nc2\nc3\n", "c1\n");
  EXPECT_FALSE(Model.RecomputationInProgress());
  gate->release();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(Model.DiffItems().size(), 3);
  ExpectRowsDescribeTheSides();
}

TEST_F(WorkspaceModelTest, AFailedRecomputationIsReportedAndLaterChangesRefuseTheStaleRows) {
  CompareTexts("a\nb\n", "a\nc\n");
  Model.SetComputeDiff([](const TLineStore&, const TLineStore&, TDiffOptions) -> TDiffItems {
    throw std::bad_alloc();
  });
  QSignalSpy failures(&Model, &TTextComparison::RecomputationFailed);
  const TDiffItems before = Model.DiffItems();
  ASSERT_TRUE(Model.CopyBlock(sdLeft, sdRight, 1));
  WaitForRows();
  ASSERT_EQ(failures.size(), 1);
  EXPECT_EQ(failures[0][0].toString(), QStringLiteral("Out of memory."));
  EXPECT_EQ(Model.DiffItems(), before);
  EXPECT_FALSE(Model.CopyBlock(sdLeft, sdRight, 1)) << "a copy on rows that do not describe the sides";
  EXPECT_EQ(Model.LineOfItem(sdLeft, 0), -1);
  // A recomputation that goes through makes the rows current again.
  Model.SetComputeDiff([](const TLineStore& l, const TLineStore& r, TDiffOptions o) { return ComputeDiff(l.Texts(), r.Texts(), o); });
  Model.RecomputeDiffAsync();
  WaitForRows();
  EXPECT_EQ(Model.LineOfItem(sdLeft, 0), 0);
}

TEST_F(WorkspaceModelTest, AJobThatCannotStartLeavesNothingWaiting) {
  CompareTexts("a\nb\n", "a\nc\n");
  Model.SetJobStarter([](std::function<void()>) { throw std::bad_alloc(); });
  EXPECT_THROW(Model.CopyBlock(sdLeft, sdRight, 1), std::bad_alloc);
  EXPECT_FALSE(Model.RecomputationInProgress());
  // The next change does not wait for rows that never come: it refuses the stale rows at once.
  EXPECT_FALSE(Model.RowsCurrent());
  bool ran = false;
  Model.WhenRowsCurrent([&ran] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(Model.CopyBlock(sdLeft, sdRight, 1));
  Model.SetJobStarter([](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); });
  Model.RecomputeDiffAsync();
  WaitForRows();
  ExpectRowsDescribeTheSides();
}

// A command that reads the rows waits for those of the sides as they stand: the commands waiting
// run in order, each on the rows of the change before it, and a new comparison drops them.
TEST_F(WorkspaceModelTest, CommandsWaitingForTheRowsRunInOrderOnTheRowsOfTheSides) {
  CompareTexts("a\nb\nc\n", "a\nc\n");
  Model.CommitLineEdit(sdRight, 0, QStringLiteral("A"));
  QStringList ran;
  Model.WhenRowsCurrent([&] {
    ran << QStringLiteral("copy");
    // Item 1 (b, left only) is in the block of the changed first row: a, b replace A.
    EXPECT_TRUE(Model.CopyBlock(sdLeft, sdRight, 1));
  });
  Model.WhenRowsCurrent([&] {
    ran << QStringLiteral("after the copy");
    EXPECT_TRUE(Model.RowsCurrent());
    ExpectRowsDescribeTheSides();
  });
  EXPECT_TRUE(ran.isEmpty());
  WaitForRows();
  EXPECT_EQ(ran, QStringList({"copy", "after the copy"}));
  EXPECT_EQ(Model.Lines(sdRight), QStringList({"a", "b", "c"}));

  bool dropped = true;
  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("x"));
  Model.WhenRowsCurrent([&dropped] { dropped = false; });
  CompareTexts("p\n", "q\n");
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dropped);
}

TEST_F(WorkspaceModelTest, AJobFinishingAfterTheModelIsGoneReachesNothing) {
  auto gate = std::make_shared<QSemaphore>();
  {
    TTextComparison model;
    model.CompareTextFiles(Files.Write(QStringLiteral("l"), "a\n"), Files.Write(QStringLiteral("r"), "b\n"));
    model.SetComputeDiff([gate](const TLineStore& l, const TLineStore& r, TDiffOptions o) {
      gate->acquire();
      return ComputeDiff(l.Texts(), r.Texts(), o);
    });
    ASSERT_TRUE(model.CopySide(sdLeft, sdRight));
  }
  gate->release();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  SUCCEED();
}

}  // namespace

namespace {

// A file on one side of a folder comparison, opened beside an empty side: copying it across and
// saving creates the file where the other side lacks it, byte for byte.
TEST_F(WorkspaceModelTest, AFileBesideAnEmptySideIsCreatedByItsSave) {
  const QByteArray bytes("\xEF\xBB\xBFone\r\ntwo\r\n");
  const QString present = Files.Write(QStringLiteral("present.txt"), bytes);
  const QString missing = Files.Path(QStringLiteral("missing.txt"));
  Model.CompareWithEmptySide(sdRight, present, missing);
  EXPECT_EQ(Model.Lines(sdLeft), QStringList());
  EXPECT_EQ(Model.Lines(sdRight), QStringList({"one", "two"}));
  ASSERT_EQ(Model.DiffItems().size(), 2);
  EXPECT_EQ(Model.DiffItems()[0].Kind, dkRightOnly);
  EXPECT_EQ(Model.Source(sdLeft).Path, missing);
  ASSERT_TRUE(Model.CopySide(sdRight, sdLeft));
  WaitForRows();
  Model.SaveSide(sdLeft, Model.Source(sdLeft).Path);
  QFile saved(missing);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), bytes);
}

}  // namespace
