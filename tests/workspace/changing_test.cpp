// Changing the sides through the window: block and whole-side copies, undo, in-cell editing and
// the background recomputation that follows every change.

#include "support/windowfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <mutex>

namespace {

class ChangingTest : public WindowTest {
protected:
  void Select(int row, int col = 1) {
    Grid().SetRow(row);
    Grid().SetCol(col);
  }
  void Run(void (TfrmMain::*command)()) {
    Window->RunCommand([this, command] { (Window.get()->*command)(); });
  }
  void DoubleClick(int col, int row) {
    const QRect cell = Grid().visualRect(Grid().Model().index(row - 1, col));
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());
  }
  QPlainTextEdit& Editor() { return *Window->CellEditor(); }
};

TEST_F(ChangingTest, CopyToRightReplacesTheBlockAndTheRowsFollow) {
  CompareTexts("a\nb\nc\nd\n", "a\nx\nd\n");
  Select(3);
  Run(&TfrmMain::btnLeftToRightClick);
  EXPECT_TRUE(Window->Workspace().UnsavedChanges());
  EXPECT_EQ(Window->Workspace().UndoCount(), 1);
  EXPECT_EQ(Ui.LastPointer(), crAppStart);
  EXPECT_EQ(Window->Workspace().Lines(sdRight), QStringList({"a", "b", "c", "d"}));
  WaitForRows();
  EXPECT_EQ(GridTexts(2), QStringList({"a", "b", "c", "d"}));
  EXPECT_FALSE(Window->Workspace().HasDifferences());
  EXPECT_EQ(Ui.LastPointer(), crDefault);
  EXPECT_EQ(Window->StatusText(), QStringLiteral("4 lines (left file) vs 4 lines (right file). "
                                                 "Equal lines: 4 of 4 (100.0%). Different lines: 0."));
}

TEST_F(ChangingTest, CopyToLeftOfABlockWithoutLeftLinesInsertsBehindTheLineAbove) {
  CompareTexts("a\nd\n", "a\ny\nd\n");
  Select(2);
  Run(&TfrmMain::btnRightToLeftClick);
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"a", "y", "d"}));
  WaitForRows();
  // Copying the other way finds no source line: nothing changes, and a copy that cannot act beeps
  // like every command that cannot, leaving no change behind.
  Ui.SaveChoices.enqueue(scDiscard);
  CompareTexts("a\nd\n", "a\ny\nd\n");
  Ui.Clear();
  Select(2);
  Run(&TfrmMain::btnLeftToRightClick);
  EXPECT_EQ(Window->Workspace().Lines(sdRight), QStringList({"a", "y", "d"}));
  EXPECT_EQ(Window->Workspace().UndoCount(), 0);
  EXPECT_FALSE(Window->Workspace().UnsavedChanges());
  EXPECT_EQ(Ui.Beeps, 1);
  EXPECT_TRUE(Ui.Messages.isEmpty());
  // The beep says why, and what deletes the block's lines instead.
  EXPECT_EQ(Window->StatusText(), QStringLiteral("The block has no lines on the left to copy. To delete its lines on "
                                                 "the right, select the right side and press Ctrl+Delete."));
  Select(2, 2);
  Window->RunCommand([this] { Window->mmDeleteBlockClick(); });
  EXPECT_EQ(Window->Workspace().Lines(sdRight), QStringList({"a", "d"}));
  WaitForRows();
  Window->RunCommand([this] { Window->btnUndoClick(); });
  WaitForRows();
  // An equal row is no block: the copy writes no line, but is a change that can be undone.
  Select(1);
  Run(&TfrmMain::btnLeftToRightClick);
  EXPECT_EQ(Window->Workspace().Lines(sdRight), QStringList({"a", "y", "d"}));
  EXPECT_EQ(Window->Workspace().UndoCount(), 1);
  EXPECT_TRUE(Window->Workspace().SideHasUnsavedChanges(sdRight));
  EXPECT_EQ(Ui.Beeps, 1);
}

// Every change can be undone and made again by the keys and the tool bar, however many there are;
// the "*" of the side in the caption follows what its file holds, and a swap is a step too.
TEST_F(ChangingTest, KeysUndoAndRedoEveryChangeAndTheCaptionFollowsTheSavedFile) {
  CompareTexts("1\nx\n2\nx\n3\nx\n4\n", "a\nx\nb\nx\nc\nx\nd\n");
  const QString rightPath = Workspace().Source(sdRight).Path;
  const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&Grid(), key, modifiers);
    WaitForRows();
  };
  const auto marked = [this] { return Window->windowTitle().contains(QStringLiteral("*right.txt")); };
  QList<QStringList> states{Workspace().Lines(sdRight)};
  for (int row : {1, 3, 5, 7}) {
    Select(row);
    press(Qt::Key_Right, Qt::AltModifier);
    states.append(Workspace().Lines(sdRight));
    if (row == 3) press(Qt::Key_S, Qt::ControlModifier);
  }
  ASSERT_EQ(states.last(), QStringList({"1", "x", "2", "x", "3", "x", "4"}));
  EXPECT_EQ(Read(rightPath), QByteArray("1\nx\n2\nx\nc\nx\nd\n"));
  EXPECT_TRUE(marked());
  // Back to the text saved: no "*"; beyond it, the "*" again.
  for (int undo = 3; undo >= 0; --undo) {
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Workspace().Lines(sdRight), states[undo]);
    EXPECT_EQ(marked(), undo != 2) << undo;
  }
  EXPECT_EQ(GridTexts(2), states[0]);
  EXPECT_EQ(Ui.Beeps, 0);
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Ui.Beeps, 1) << "nothing left to undo";
  // Ctrl+Y and Ctrl+Shift+Z make them again.
  for (int redo = 1; redo <= 4; ++redo) {
    press(redo % 2 ? Qt::Key_Y : Qt::Key_Z, redo % 2 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Workspace().Lines(sdRight), states[redo]);
    EXPECT_EQ(marked(), redo != 2) << redo;
  }
  EXPECT_EQ(GridTexts(2), states[4]);
  press(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Ui.Beeps, 2) << "nothing left to redo";
  // The tool bar's buttons do the same.
  QTest::mouseClick(Find<QToolButton>("btnUndo"), Qt::LeftButton);
  WaitForRows();
  EXPECT_EQ(Workspace().Lines(sdRight), states[3]);
  ASSERT_TRUE(Find<QToolButton>("btnRedo")->isEnabled());
  QTest::mouseClick(Find<QToolButton>("btnRedo"), Qt::LeftButton);
  WaitForRows();
  EXPECT_EQ(Workspace().Lines(sdRight), states[4]);
  // A swap is undone as well: the sides, the path boxes and the caption go back.
  press(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Find<QComboBox>("cmbLeft")->currentText(), QDir::toNativeSeparators(rightPath));
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Workspace().Source(sdRight).Path, rightPath);
  EXPECT_EQ(Find<QComboBox>("cmbRight")->currentText(), QDir::toNativeSeparators(rightPath));
  EXPECT_TRUE(marked());
  EXPECT_EQ(GridTexts(2), states[4]);
  press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Read(rightPath), QByteArray("1\nx\n2\nx\n3\nx\n4\n"));
  EXPECT_FALSE(marked());
  EXPECT_EQ(Ui.Beeps, 2);
}

TEST_F(ChangingTest, UndoRestoresTheSelectedRowAndColumn) {
  CompareTexts("a\nb\nc\n", "a\nx\nc\n");
  Select(2, 2);
  Run(&TfrmMain::btnLeftToRightClick);
  WaitForRows();
  Select(3, 1);
  Run(&TfrmMain::btnUndoClick);
  EXPECT_EQ(Grid().Row(), 2);
  EXPECT_EQ(Grid().Col(), 2);
  WaitForRows();
  EXPECT_EQ(GridTexts(2), QStringList({"a", "x", "c"}));
}

TEST_F(ChangingTest, WholeSideCopies) {
  CompareTexts("Same\n", "same\n");
  Run(&TfrmMain::btnAllRightDiffsToLeftClick);
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"same"}));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Left side replaced with RIGHT (files made identical)."));
  WaitForRows();
  Ui.Clear();
  const int undoStates = Window->Workspace().UndoCount();
  Run(&TfrmMain::btnAllLeftDiffsToRightClick);
  EXPECT_EQ(Ui.MessageTexts(), QStringList({"Files are already identical."}));
  EXPECT_EQ(Window->Workspace().UndoCount(), undoStates);
}

TEST_F(ChangingTest, CopyAllFromAnEmptySideLeavesNoRows) {
  CompareTexts("a\nb\n", "");
  Run(&TfrmMain::btnAllRightDiffsToLeftClick);
  WaitForRows();
  EXPECT_EQ(Grid().RowCount(), 2);
  EXPECT_EQ(Window->StatusText(), QStringLiteral("0 lines (left file) vs 0 lines (right file). No comparable lines."));
  EXPECT_EQ(Ui.LastPointer(), crDefault);
}

TEST_F(ChangingTest, MergingBeepsInFolderMode) {
  Write(QStringLiteral("l/x"), "1");
  Write(QStringLiteral("r/x"), "12");
  Compare(Path(QStringLiteral("l")), Path(QStringLiteral("r")));
  Ui.Clear();
  for (auto command : {&TfrmMain::btnLeftToRightClick, &TfrmMain::btnRightToLeftClick,
                       &TfrmMain::btnAllLeftDiffsToRightClick, &TfrmMain::ActionUndoExecute})
    Run(command);
  EXPECT_EQ(Ui.Beeps, 4);
  // Editing beeps too: the rows are files, not lines.
  Select(1, 1);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  EXPECT_EQ(Ui.Beeps, 5);
  EXPECT_FALSE(Editor().isVisible());
  EXPECT_TRUE(Ui.Messages.isEmpty());
}

TEST_F(ChangingTest, EnterCommitsAnEditAndCtrlZTakesItBack) {
  CompareTexts("one\ntwo\n", "one\n2\n");
  Select(2, 1);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_TRUE(Editor().isVisible());
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("two"));
  EXPECT_EQ(Editor().textCursor().selectedText(), QStringLiteral("two"));
  QTest::keyClicks(&Editor(), QStringLiteral("abc"));
  QTest::keyClick(&Editor(), Qt::Key_Return);
  EXPECT_FALSE(Editor().isVisible());
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"one", "abc"}));
  EXPECT_EQ(Grid().Cells(1, 2), QStringLiteral("abc"));
  EXPECT_EQ(Window->Workspace().UndoCount(), 1);
  EXPECT_TRUE(Find<QToolButton>("btnUndo")->isEnabled());
  WaitForRows();
  QTest::keyClick(&Grid(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"one", "two"}));
  WaitForRows();
}

TEST_F(ChangingTest, EscCancelsWithoutASnapshot) {
  CompareTexts("one\n", "two\n");
  Select(1, 2);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  QTest::keyClicks(&Editor(), QStringLiteral("changed"));
  QTest::keyClick(&Editor(), Qt::Key_Escape);
  EXPECT_FALSE(Editor().isVisible());
  EXPECT_EQ(Window->Workspace().Lines(sdRight), QStringList({"two"}));
  EXPECT_EQ(Window->Workspace().UndoCount(), 0);
  EXPECT_FALSE(Window->Workspace().UnsavedChanges());
}

// F2, End, Ctrl+V of two lines from the clipboard, Enter: the cell's line and the pasted lines
// are lines of the side, saved as such, and one Ctrl+Z takes them back.
TEST_F(ChangingTest, PastedLinesBecomeLinesOfTheSideInOneUndoStep) {
  CompareTexts("x\nz\n", "y\nz\n");
  Select(1, 1);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  QTest::keyClick(&Editor(), Qt::Key_End);
  QTest::keyClick(&Editor(), Qt::Key_Tab);
  QGuiApplication::clipboard()->setText(QStringLiteral("first\r\nsecond"));
  QTest::keyClick(&Editor(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&Editor(), Qt::Key_Enter);
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"x\tfirst", "second", "z"}));
  WaitForRows();
  EXPECT_EQ(GridTexts(1), QStringList({"x\tfirst", "second", "z"}));
  Run(&TfrmMain::mmSaveClick);
  EXPECT_EQ(Read(Path(QStringLiteral("left.txt"))), QByteArray("x\tfirst\nsecond\nz\n"));
  Window->RunCommand([this] { Window->btnUndoClick(); });
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"x", "z"}));
  WaitForRows();
}

// F2 on a row where the side has no line opens an empty editor; what is typed there becomes a
// line of that side at that place. Left empty, nothing is added.
TEST_F(ChangingTest, F2WhereTheSideHasNoLineAddsOne) {
  CompareTexts("a\nb\nc\n", "a\nc\n");
  ASSERT_EQ(GridTexts(2), QStringList({"a", "", "c"}));
  Select(2, 2);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_TRUE(Editor().isVisible());
  EXPECT_EQ(Editor().toPlainText(), QString());
  QTest::keyClick(&Editor(), Qt::Key_Enter);
  EXPECT_EQ(Window->Workspace().UndoCount(), 0) << "an empty cell adds nothing";
  EXPECT_EQ(Ui.Beeps, 0);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  QTest::keyClicks(&Editor(), QStringLiteral("B"));
  QTest::keyClick(&Editor(), Qt::Key_Enter);
  EXPECT_EQ(Window->Workspace().Lines(sdRight), QStringList({"a", "B", "c"}));
  WaitForRows();
  EXPECT_EQ(GridTexts(2), QStringList({"a", "B", "c"}));
  Run(&TfrmMain::mmSaveClick);
  EXPECT_EQ(Read(Path(QStringLiteral("right.txt"))), QByteArray("a\nB\nc\n"));
  // At the end of a side, after its last line.
  CompareTexts("a\nb\n", "a\n");
  Select(2, 2);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  QTest::keyClicks(&Editor(), QStringLiteral("end"));
  QTest::keyClick(&Editor(), Qt::Key_Enter);
  EXPECT_EQ(Window->Workspace().Lines(sdRight), QStringList({"a", "end"}));
  WaitForRows();
}

TEST_F(ChangingTest, LeavingTheEditorCommitsEvenWithoutAChange) {
  CompareTexts("a\nb\nc\n", "a\nb\nc\n");
  Select(1, 1);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_TRUE(Editor().hasFocus());
  const QRect third = Grid().visualRect(Grid().Model().index(2, 1));
  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_FALSE(Editor().isVisible());
  EXPECT_EQ(Window->Workspace().UndoCount(), 1);
  EXPECT_TRUE(Window->Workspace().UnsavedChanges());
  WaitForRows();
}

TEST_F(ChangingTest, ADoubleClickOnAnotherRowCommitsTheOpenEditFirst) {
  QByteArray text;
  for (int i = 1; i <= 10; ++i) text += "line" + QByteArray::number(i) + "\n";
  CompareTexts(text, text);
  DoubleClick(1, 5);
  ASSERT_TRUE(Editor().isVisible());
  Editor().selectAll();
  QTest::keyClicks(&Editor(), QStringLiteral("five"));
  DoubleClick(2, 9);
  // The cell is found in the rows that the commit brings.
  ASSERT_TRUE(QTest::qWaitFor([this] { return Editor().isVisible(); }, 30000));
  EXPECT_EQ(Window->Workspace().Lines(sdLeft)[4], QStringLiteral("five"));
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("line9"));
  EXPECT_EQ(Window->Workspace().UndoCount(), 1);
  QTest::keyClick(&Editor(), Qt::Key_Escape);
  WaitForRows();
}

// Only the sides' cells are edited: the column of row numbers beeps.
TEST_F(ChangingTest, TheRowNumberColumnBeeps) {
  CompareTexts("a\nc\n", "a\nb\nc\n");
  Select(2, 0);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  EXPECT_EQ(Ui.Beeps, 1);
  EXPECT_FALSE(Editor().isVisible());
  // A double-click on the left side's empty cell opens its editor.
  DoubleClick(1, 2);
  EXPECT_TRUE(Editor().isVisible());
  EXPECT_EQ(Ui.Beeps, 1);
  QTest::keyClick(&Editor(), Qt::Key_Escape);
}

TEST_F(ChangingTest, CtrlCCopiesTheCellOfTheCurrentColumn) {
  CompareTexts("left text\n", "right text\n");
  Select(1, 2);
  QTest::keyClick(&Grid(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("right text"));
}

// An engine that waits until the test lets each call finish, in the order the test chooses.
class TGatedEngine {
public:
  TComputeDiffFunction Function() {
    return [this](const TLineStore& left, const TLineStore& right, TDiffOptions options) {
      const int ticket = FCalls++;
      FGates[ticket].acquire();
      return ComputeDiff(left.Texts(), right.Texts(), options);
    };
  }
  void Release(int ticket) { FGates[ticket].release(); }
  void ReleaseAll() {
    for (QSemaphore& gate : FGates) gate.release(100);
  }
  int Calls() const { return FCalls; }

private:
  std::atomic<int> FCalls{0};
  QSemaphore FGates[16];
};

TEST_F(ChangingTest, OnlyTheNewestJobsRowsAreAppliedWhateverOrderTheyFinishIn) {
  // Both jobs run at once, so the second one can finish first.
  QThreadPool::globalInstance()->setMaxThreadCount(std::max(2, QThreadPool::globalInstance()->maxThreadCount()));
  CompareTexts("a\nb\n", "x\ny\nz\n");
  // The first job (right = a, y, z) waits until the test lets it go; the second one does not.
  auto firstJobGate = std::make_shared<QSemaphore>();
  Workspace().SetComputeDiff([firstJobGate](const TLineStore& l, const TLineStore& r, TDiffOptions o) {
    const QStringList lines = r.Texts();
    if (lines.value(0) == QLatin1String("a") && lines.value(1) == QLatin1String("y")) firstJobGate->acquire();
    return ComputeDiff(l.Texts(), r.Texts(), o);
  });
  Select(1, 2);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  Editor().selectAll();
  Editor().insertPlainText(QStringLiteral("a"));
  QTest::keyClick(&Editor(), Qt::Key_Return);  // job 1: right = a, y, z
  // An undo needs no rows, so it runs while job 1 is pending: job 2, right = x, y, z.
  Run(&TfrmMain::ActionUndoExecute);
  EXPECT_EQ(Window->Workspace().UndoCount(), 0);
  WaitForRows();
  EXPECT_EQ(GridTexts(2), QStringList({"x", "y", "z"}));
  firstJobGate->release();
  QTest::qWait(300);  // job 1 finishes last and is dropped
  EXPECT_EQ(GridTexts(2), QStringList({"x", "y", "z"}));
  EXPECT_FALSE(Window->RecomputationInProgress());
}

TEST_F(ChangingTest, ANewComparisonDropsTheRowsOfARunningJob) {
  CompareTexts("a\nb\n", "x\ny\n");
  TGatedEngine engine;
  Workspace().SetComputeDiff(engine.Function());
  Select(1);
  Run(&TfrmMain::btnLeftToRightClick);
  Ui.SaveChoices.enqueue(scDiscard);
  Compare(Write(QStringLiteral("c.txt"), "c1\nc2\nc3\n"), Write(QStringLiteral("d.txt"), "c1\n"));
  EXPECT_FALSE(Window->RecomputationInProgress());
  engine.ReleaseAll();
  QTest::qWait(200);
  EXPECT_EQ(GridTexts(1), QStringList({"c1", "c2", "c3"}));
  EXPECT_EQ(Window->Workspace().DiffItems().size(), 3);
}

TEST_F(ChangingTest, ClosingTheWindowWhileAJobRunsIsSafe) {
  CompareTexts("a\nb\n", "x\ny\n");
  auto engine = std::make_shared<TGatedEngine>();
  Workspace().SetComputeDiff(engine->Function());
  Select(1);
  Run(&TfrmMain::btnLeftToRightClick);
  Window.reset();
  engine->ReleaseAll();
  QTest::qWait(200);  // the finished job must find no window to reach
  SUCCEED();
}

TEST_F(ChangingTest, ABlockCopyWhileRowsArePendingWaitsForThemAndCopiesTheRightLines) {
  CompareTexts("a\nb\nc\n", "a\nc\n");
  // Slow but not gated: every recomputation takes a while.
  Workspace().SetComputeDiff([](const TLineStore& l, const TLineStore& r, TDiffOptions o) {
    QThread::msleep(300);
    return ComputeDiff(l.Texts(), r.Texts(), o);
  });
  Select(1, 2);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  Editor().selectAll();
  QTest::keyClicks(&Editor(), QStringLiteral("A"));
  QTest::keyClick(&Editor(), Qt::Key_Return);  // right = A, c; rows pending
  ASSERT_TRUE(Window->RecomputationInProgress());
  Select(2);
  Run(&TfrmMain::btnLeftToRightClick);
  // On the rows of the new contents, row 2 belongs to the block of the changed first row, so the
  // block a, b replaces A. The stale rows would have inserted b alone behind A.
  WaitForRows();
  EXPECT_EQ(Window->Workspace().Lines(sdRight), QStringList({"a", "b", "c"}));
}

TEST_F(ChangingTest, AFailingRecomputationIsReportedAndLeavesTheRowsAlone) {
  CompareTexts("a\nb\n", "a\nc\n");
  Workspace().SetComputeDiff([](const TLineStore&, const TLineStore&, TDiffOptions) -> TDiffItems {
    throw std::bad_alloc();
  });
  Select(2);
  Ui.Clear();
  Run(&TfrmMain::btnLeftToRightClick);
  WaitForRows();
  EXPECT_EQ(Ui.LastPointer(), crDefault);
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_EQ(Ui.Messages[0].Kind, mkError);
  EXPECT_EQ(Ui.Messages[0].Text, QStringLiteral("The comparison could not be recomputed: Out of memory."));
  // The rows no longer describe the sides: commands that read them refuse.
  Run(&TfrmMain::btnLeftToRightClick);
  EXPECT_EQ(Ui.Beeps, 1);
  EXPECT_EQ(Window->Workspace().UndoCount(), 1);
}

TEST_F(ChangingTest, SavingAnAnsiSideWithCharactersItCannotHoldAsksFirst) {
  CompareTexts("plain\n", "other\n");
  Select(1, 1);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  Editor().selectAll();
  Editor().insertPlainText(QStringLiteral("caf\u00E9 \u20AC \u0100"));
  QTest::keyClick(&Editor(), Qt::Key_Return);
  WaitForRows();
  const QString target = Path(QStringLiteral("saved.txt"));
  Ui.SaveAnswers.enqueue(target);
  Ui.ConfirmAnswers.enqueue(false);
  Run(&TfrmMain::btnSaveLeftClick);
  EXPECT_EQ(Ui.Confirmations.size(), 1);
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_TRUE(Window->Workspace().UnsavedChanges());

  Ui.SaveAnswers.enqueue(target);
  Ui.ConfirmAnswers.enqueue(true);
  Run(&TfrmMain::btnSaveLeftClick);
  EXPECT_EQ(Read(target), QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xC4\x80\n"));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Left file saved as UTF-8."));
  EXPECT_FALSE(Window->Workspace().UnsavedChanges());
}

TEST_F(ChangingTest, SavingAnAnsiSideThatCanHoldEveryCharacterAsksNothing) {
  CompareTexts("plain\n", "other\n");
  Select(1, 1);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  Editor().selectAll();
  Editor().insertPlainText(QStringLiteral("caf\u00E9 \u20AC"));
  QTest::keyClick(&Editor(), Qt::Key_Return);
  WaitForRows();
  const QString target = Path(QStringLiteral("saved.txt"));
  Ui.SaveAnswers.enqueue(target);
  Run(&TfrmMain::btnSaveLeftClick);
  EXPECT_TRUE(Ui.Confirmations.isEmpty());
  EXPECT_EQ(Read(target), QByteArray("caf\xE9 \x80\n"));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Left file saved as ANSI/ASCII."));
}

}  // namespace
