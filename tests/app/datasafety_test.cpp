// Nothing the user did is lost through the window: closing offers to save changes that are
// unsaved, and the cell editor never writes into another line nor costs an undo step.

#include "support/windowfixture.h"

#include <QDataStream>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>

#include <functional>

namespace {

class DataSafetyTest : public WindowTest {
protected:
  void Select(int row, int col) {
    Grid().SetRow(row);
    Grid().SetCol(col);
  }
  void Run(void (TfrmMain::*command)()) {
    Window->RunCommand([this, command] { (Window.get()->*command)(); });
  }
  QPlainTextEdit& Editor() { return *Window->CellEditor(); }
  // Opens the editor on a cell and types a text over the line, without committing it.
  void Type(int row, int col, const QString& text) {
    Select(row, col);
    QTest::keyClick(&Grid(), Qt::Key_F2);
    ASSERT_TRUE(Editor().isVisible());
    Editor().selectAll();
    QTest::keyClicks(&Editor(), text);
  }
  void ExpectCloseQuestion() {
    EXPECT_EQ(Ui.SaveQuestions, QStringList({"Exit without saving?\r\nCurrent changes will be lost."}));
  }
};

TEST_F(DataSafetyTest, ClosingWithoutUnsavedChangesAsksNothing) {
  CompareTexts("a\n", "b\n");
  EXPECT_TRUE(Window->close());
  EXPECT_TRUE(Ui.SaveQuestions.isEmpty());
  EXPECT_FALSE(Window->isVisible());
}

TEST_F(DataSafetyTest, CancelKeepsTheWindowAndTheChanges) {
  CompareTexts("a\nb\n", "a\nc\n");
  Select(2, 1);
  Run(&TfrmMain::btnLeftToRightClick);
  WaitForRows();
  Ui.SaveChoices.enqueue(scCancel);
  EXPECT_FALSE(Window->close());
  ExpectCloseQuestion();
  EXPECT_TRUE(Window->isVisible());
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"a", "b"}));
  EXPECT_EQ(Workspace().UndoCount(), 1);
  EXPECT_TRUE(Workspace().UnsavedChanges());
}

TEST_F(DataSafetyTest, DiscardClosesAndTheSettingsAreWritten) {
  CompareTexts("a\n", "b\n");
  MakeUnsavedChange();
  const QString settings = Window->SettingsFileInUse();
  QFile::remove(settings);
  Ui.SaveChoices.enqueue(scDiscard);
  Find<QAction>("mmExit")->trigger();
  ExpectCloseQuestion();
  EXPECT_FALSE(Window->isVisible());
  Window.reset();
  EXPECT_TRUE(QFile::exists(settings));
  EXPECT_EQ(Read(Path(QStringLiteral("left.txt"))), QByteArray("a\n"));
}

// Save writes every side with unsaved changes, typing in the editor included, as Ctrl+S does.
TEST_F(DataSafetyTest, SaveWritesEverySideAndCloses) {
  CompareTexts("a\nb\n", "a\nc\n");
  Select(2, 1);
  Run(&TfrmMain::btnLeftToRightClick);
  WaitForRows();
  Type(1, 1, QStringLiteral("typed"));
  Ui.Clear();
  Ui.SaveChoices.enqueue(scSave);
  EXPECT_TRUE(Window->close());
  ExpectCloseQuestion();
  EXPECT_EQ(Read(Path(QStringLiteral("left.txt"))), QByteArray("typed\nb\n"));
  EXPECT_EQ(Read(Path(QStringLiteral("right.txt"))), QByteArray("a\nb\n"));
  EXPECT_TRUE(Ui.Messages.isEmpty()) << Ui.MessageTexts().join(" | ").toStdString();
}

// A save that fails leaves the window open, with its changes: nothing is lost.
TEST_F(DataSafetyTest, SaveThatFailsKeepsTheWindowOpen) {
  CompareTexts("a\n", "b\n");
  MakeUnsavedChange();
  const QString left = Path(QStringLiteral("left.txt"));
  ASSERT_TRUE(QFile::remove(left) && QDir().mkdir(left));  // nothing can write it now
  Ui.Clear();
  Ui.SaveChoices.enqueue(scSave);
  EXPECT_FALSE(Window->close());
  EXPECT_TRUE(Window->isVisible());
  EXPECT_TRUE(Workspace().UnsavedChanges());
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_TRUE(Ui.Messages[0].Text.startsWith(QStringLiteral("Cannot write the file"))) << Ui.Messages[0].Text.toStdString();
}

TEST_F(DataSafetyTest, TypingStillOpenInTheEditorCountsAsUnsaved) {
  CompareTexts("a\n", "b\n");
  Type(1, 1, QStringLiteral("typed"));
  Ui.SaveChoices.enqueue(scCancel);
  EXPECT_FALSE(Window->close());
  ExpectCloseQuestion();
  EXPECT_TRUE(Editor().isVisible()) << "Cancel leaves the typing where it was";
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("typed"));
}

TEST_F(DataSafetyTest, ATerminationSignalClosesWithoutAsking) {
  CompareTexts("a\n", "b\n");
  MakeUnsavedChange();
  Window->EndWithoutAsking();
  EXPECT_TRUE(Ui.SaveQuestions.isEmpty());
  EXPECT_FALSE(Window->isVisible());
}

// While a side holds unsaved changes, its text is kept in a recovery file of the user's data
// folder; the next start offers it.
class RecoveryTest : public DataSafetyTest {
protected:
  void SetUp() override {
    QDir(RecoveryFolder()).removeRecursively();
    DataSafetyTest::SetUp();
  }
  static QString RecoveryFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
  }
  QStringList RecoveryFiles() const { return QDir(RecoveryFolder()).entryList({QStringLiteral("*.rec")}, QDir::Files); }
  // A file whose second line is typed over, then the program ends without a question.
  void EndWithAnEdit(const QByteArray& left = "one\r\ntwo\r\n") {
    FLeft = Write(QStringLiteral("left.txt"), left);
    Compare(FLeft, Write(QStringLiteral("right.txt"), "one\r\n"));
    Type(2, 1, QStringLiteral("zwei"));
    QTest::keyClick(&Editor(), Qt::Key_Return);
    WaitForRows();
    Window->EndWithoutAsking();
    MakeWindow();
    Ui.Clear();
  }
  QString FLeft;
};

TEST_F(RecoveryTest, ChangesReachTheFileWithinSecondsAndGoWithTheSave) {
  CompareTexts("a\n", "b\n");
  MakeUnsavedChange();
  EXPECT_TRUE(RecoveryFiles().isEmpty()) << "written in the background, a little later";
  ASSERT_TRUE(QTest::qWaitFor([this] { return RecoveryFiles().size() == 1; }, 2 * TRecoveryKeeper::DelayMs + 1000));
  EXPECT_EQ(QFileInfo(QDir(RecoveryFolder()).absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());
  Window->RunCommand([this] { Window->mmSaveClick(); });
  EXPECT_TRUE(QTest::qWaitFor([this] { return RecoveryFiles().isEmpty(); }, 5000)) << "removed once saved";
}

TEST_F(RecoveryTest, TheNextStartRestoresTheChangesAsUnsaved) {
  EndWithAnEdit();
  ASSERT_EQ(RecoveryFiles().size(), 1);
  Ui.RestoreChoices.enqueue(rcRestore);
  bool restored = false;
  Window->RunCommand([&] { restored = Window->OfferRecovery(); });
  EXPECT_TRUE(restored);
  EXPECT_EQ(Ui.RestoreQuestions, QStringList({"Unsaved changes from an earlier run were kept:\r\n" +
                                              QDir::toNativeSeparators(FLeft) + "\r\nRestore them?"}));
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"one", "zwei"}));
  EXPECT_TRUE(Workspace().SideHasUnsavedChanges(sdLeft));
  EXPECT_FALSE(Workspace().SideHasUnsavedChanges(sdRight));
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("Varnoque 2.0 - *left.txt : right.txt"));
  EXPECT_EQ(Read(FLeft), QByteArray("one\r\ntwo\r\n")) << "nothing is written before the user saves";
  // This run keeps the changes now, in a file of its own.
  EXPECT_EQ(RecoveryFiles(), QStringList({QFileInfo(Window->Recovery().FilePath()).fileName()}));
  Window->RunCommand([this] { Window->mmSaveClick(); });
  EXPECT_EQ(Read(FLeft), QByteArray("one\r\nzwei\r\n"));
}

// A kept side comes back byte for byte: mixed breaks, a lone CR before an empty line, a byte that
// does not decode. A file of the earlier format (each side's lines and breaks) is read too.
TEST_F(RecoveryTest, KeptSidesComeBackByteForByteInEitherFormat) {
  EndWithAnEdit("one\r\ntwo\n\xC3\xA9t\xE9\r\r\nlast");
  Ui.RestoreChoices.enqueue(rcRestore);
  Window->RunCommand([this] { Window->OfferRecovery(); });
  EXPECT_EQ(Workspace().Text(sdLeft).Bytes(Workspace().SaveEncoder(sdLeft)),
            QByteArray("one\r\nzwei\n\xC3\xA9t\xE9\r\r\nlast"));

  QDir().mkpath(RecoveryFolder());
  QFile earlier(RecoveryFolder() + QStringLiteral("/1-1.rec"));
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  QDataStream out(&earlier);
  out.setVersion(QDataStream::Qt_6_0);
  out << quint32(0x56524356) << quint32(1) << QDateTime::currentDateTimeUtc();
  for (const QByteArray& breaks : {QByteArray("\x02\x02\x03", 3), QByteArray()}) {
    out << FLeft << false << true << quint8(0) << false << QStringLiteral("ANSI/ASCII")
        << (breaks.isEmpty() ? QStringList() : QStringList({"a", "", "b"})) << breaks;
  }
  earlier.close();
  const QList<TRecoveryFile> found = OrphanedRecoveryFiles();
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].Sides[sdLeft].State.Text.Bytes(TEncoding::ANSI()), QByteArray("a\r\rb"));
  EXPECT_TRUE(found[0].Sides[sdRight].State.Text.isEmpty());
}

TEST_F(RecoveryTest, DiscardRemovesTheChangesAndCancelKeepsThemForLater) {
  EndWithAnEdit();
  Ui.RestoreChoices.enqueue(rcCancel);
  EXPECT_FALSE(Window->OfferRecovery());
  EXPECT_EQ(RecoveryFiles().size(), 1);
  Ui.RestoreChoices.enqueue(rcDiscard);
  EXPECT_FALSE(Window->OfferRecovery());
  EXPECT_TRUE(RecoveryFiles().isEmpty());
  EXPECT_EQ(Ui.RestoreQuestions.size(), 2);
  EXPECT_TRUE(Workspace().Lines(sdLeft).isEmpty());
}

// A side without changes of its own comes back from its file: as the file is now, and the user
// is told that it changed.
TEST_F(RecoveryTest, AFileChangedSinceIsShownAsItIsNowAndTheUserIsTold) {
  EndWithAnEdit();
  Write(QStringLiteral("right.txt"), "one\r\nmore\r\n");
  Ui.RestoreChoices.enqueue(rcRestore);
  Window->RunCommand([this] { Window->OfferRecovery(); });
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"one", "zwei"}));
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"one", "more"}));
  EXPECT_FALSE(Workspace().SideHasUnsavedChanges(sdRight));
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_EQ(Ui.Messages[0].Kind, mkWarning);
  EXPECT_EQ(Ui.Messages[0].Text,
            QStringLiteral("The right file changed after the changes were kept: it is shown as it is now."));
}

TEST_F(DataSafetyTest, SavingOneSideStillAsksForTheOther) {
  CompareTexts("a\nb\n", "a\nc\n");
  Type(2, 1, QStringLiteral("left"));
  QTest::keyClick(&Editor(), Qt::Key_Return);
  WaitForRows();
  Type(2, 2, QStringLiteral("right"));
  QTest::keyClick(&Editor(), Qt::Key_Return);
  WaitForRows();
  Ui.SaveAnswers.enqueue(Path(QStringLiteral("saved-left.txt")));
  Run(&TfrmMain::btnSaveLeftClick);
  EXPECT_TRUE(Workspace().UnsavedChanges());
  Ui.SaveChoices.enqueue(scCancel);
  EXPECT_FALSE(Window->close());
  ExpectCloseQuestion();
  Ui.Clear();
  Ui.SaveAnswers.enqueue(Path(QStringLiteral("saved-right.txt")));
  Run(&TfrmMain::btnSaveRightClick);
  EXPECT_FALSE(Workspace().UnsavedChanges());
  EXPECT_TRUE(Window->close());
  EXPECT_TRUE(Ui.SaveQuestions.isEmpty());
}

TEST_F(DataSafetyTest, AnEditSavedKeepsTheFilesLineBreaks) {
  const QString left = Write(QStringLiteral("script.sh"), "#!/bin/sh\necho one\necho two\n");
  Compare(left, Write(QStringLiteral("other.sh"), "#!/bin/sh\necho one\n"));
  Type(3, 1, QStringLiteral("echo three"));
  QTest::keyClick(&Editor(), Qt::Key_Return);
  WaitForRows();
  Ui.SaveAnswers.enqueue(left);
  Run(&TfrmMain::btnSaveLeftClick);
  EXPECT_EQ(Read(left), QByteArray("#!/bin/sh\necho one\necho three\n"));
}

// The typed text goes to the line the editor was opened on; the merge then runs on the rows that
// follow from it.
TEST_F(DataSafetyTest, AMergeWithTheEditorOpenKeepsTheTypingInItsLine) {
  CompareTexts("a\nb\nc\n", "a\nx\nc\n");
  Type(1, 1, QStringLiteral("A"));
  Select(2, 1);
  Run(&TfrmMain::btnLeftToRightClick);
  WaitForRows();
  EXPECT_FALSE(Editor().isVisible());
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"A", "b", "c"}));
  // Rows after the edit: A/a changed, b/x changed, c equal: one block, copied whole.
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"A", "b", "c"}));
  EXPECT_EQ(Workspace().UndoCount(), 2);
}

// An editor opened and left as it was is no edit: the merge costs one undo step, not two.
TEST_F(DataSafetyTest, AMergeWithAnUntouchedEditorOpenCostsNoUndoStep) {
  CompareTexts("a\nb\nc\n", "x\nb\ny\n");
  Select(1, 1);
  Run(&TfrmMain::btnLeftToRightClick);
  WaitForRows();
  Select(2, 2);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_TRUE(Editor().isVisible());
  Select(3, 1);
  Run(&TfrmMain::btnLeftToRightClick);
  WaitForRows();
  EXPECT_FALSE(Editor().isVisible());
  EXPECT_EQ(Workspace().UndoCount(), 2);
  for (int undo = 0; undo < 2; ++undo) {
    Run(&TfrmMain::ActionUndoExecute);
    WaitForRows();
  }
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"x", "b", "y"})) << "both copies were undone";
}

// Moving to another row closes the editor, keeping its typing in the line it was opened on; the
// editor never stays behind over a row it was not opened on.
TEST_F(DataSafetyTest, NavigatingAwayFromTheEditorKeepsTheTypingInItsLine) {
  CompareTexts("a\nb\nc\nd\ne\n", "a\nB\nc\nd\nE\n");
  const std::function<void()> moves[] = {[this] { Run(&TfrmMain::btnLastDiffClick); },
                                         [this] { Window->CenterOnRow(5); }};
  for (const auto& move : moves) {
    Type(1, 1, QStringLiteral("typed"));
    move();
    EXPECT_FALSE(Editor().isVisible());
    WaitForRows();
    EXPECT_EQ(Workspace().Lines(sdLeft).value(0), QStringLiteral("typed"));
    Run(&TfrmMain::ActionUndoExecute);
    WaitForRows();
  }
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"a", "b", "c", "d", "e"}));
}

// Scrolling takes the editor along with its cell; it leaves the cell's line number in sight.
TEST_F(DataSafetyTest, TheEditorFollowsItsCellWhenTheRowsScroll) {
  QByteArray lines;
  for (int i = 0; i < 300; ++i) lines += "line " + QByteArray::number(i) + '\n';
  CompareTexts(lines, lines + "more\n");
  Type(2, 1, QStringLiteral("typed"));
  const auto editorCell = [this] {
    return Editor().geometry().translated(Grid().viewport()->pos()).adjusted(-2 - Grid().LineNumberWidth(), -1, 2, 1);
  };
  EXPECT_EQ(editorCell(), Grid().CellRect(1, 2));
  Grid().SetTopRow(5);
  EXPECT_EQ(editorCell(), Grid().CellRect(1, 2)) << "over its own cell, now out of sight";
  EXPECT_FALSE(Grid().viewport()->rect().intersects(Editor().geometry()));
  Grid().SetTopRow(1);
  EXPECT_TRUE(Grid().viewport()->rect().contains(Editor().geometry()));
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("typed"));
}

TEST_F(DataSafetyTest, UndoWithTheEditorOpenDropsTheTypingAndUndoesTheLastChange) {
  CompareTexts("a\nb\nx\nd\n", "a\nc\nx\ne\n");
  for (int row : {2, 4}) {
    Select(row, 1);
    Run(&TfrmMain::btnLeftToRightClick);
    WaitForRows();
  }
  ASSERT_EQ(Workspace().UndoCount(), 2);
  for (auto undo : {&TfrmMain::btnUndoClick, &TfrmMain::ActionUndoExecute}) {
    Type(1, 2, QStringLiteral("typed"));
    Run(undo);
    EXPECT_FALSE(Editor().isVisible());
    WaitForRows();
  }
  EXPECT_EQ(Workspace().UndoCount(), 0);
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"a", "b", "x", "d"}));
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"a", "c", "x", "e"}));
  EXPECT_EQ(Ui.Beeps, 0);
}

TEST_F(DataSafetyTest, CtrlZInTheEditorUndoesTheTyping) {
  CompareTexts("a\nb\n", "a\nc\n");
  Select(2, 1);
  Run(&TfrmMain::btnLeftToRightClick);
  WaitForRows();
  Type(1, 1, QStringLiteral("xyz"));
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(Editor().isVisible());
  EXPECT_NE(Editor().toPlainText(), QStringLiteral("xyz"));
  EXPECT_EQ(Workspace().UndoCount(), 1) << "the window's undo did not run";
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"a", "b"}));
  QTest::keyClick(&Editor(), Qt::Key_Escape);
  // Outside the editor Ctrl+Z is the window's undo.
  QTest::keyClick(&Grid(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Workspace().UndoCount(), 0);
  WaitForRows();
}

TEST_F(DataSafetyTest, ARecomputationThatCannotStartIsReportedAndNothingHangs) {
  CompareTexts("a\nb\n", "a\nc\n");
  Workspace().SetJobStarter([](std::function<void()>) { throw std::bad_alloc(); });
  Select(2, 1);
  Ui.Clear();
  Run(&TfrmMain::btnLeftToRightClick);
  EXPECT_EQ(Ui.MessageTexts(), QStringList({"Out of memory."}));
  EXPECT_EQ(Ui.LastPointer(), crDefault);
  EXPECT_FALSE(Window->RecomputationInProgress());
  // The next change does not wait for rows that never come.
  Run(&TfrmMain::btnRightToLeftClick);
  EXPECT_EQ(Ui.Beeps, 1);
  Workspace().SetJobStarter([](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); });
}

// The patch carries the sides as they stand, unsaved edits included: GNU patch turns the left
// file into the right side as it would be saved.
TEST_F(DataSafetyTest, ThePatchHoldsTheUnsavedChanges) {
  const QString left = Write(QStringLiteral("left.txt"), "a\r\nb\r\nc\r\n");
  Compare(left, Write(QStringLiteral("right.txt"), "a\r\nB\r\nc\r\n"));
  Type(3, 2, QStringLiteral("C"));
  QTest::keyClick(&Editor(), Qt::Key_Return);
  WaitForRows();
  const QString patch = Path(QStringLiteral("changes.patch"));
  Ui.SaveAnswers.enqueue(patch);
  Run(&TfrmMain::mmSavePatchClick);
  EXPECT_EQ(Ui.SaveRequests.value(0), FDir.path() + QStringLiteral("|left.txt.patch"));
  EXPECT_TRUE(Workspace().UnsavedChanges()) << "a patch does not save the sides";
  QProcess tool;
  tool.start(QStringLiteral("patch"), {QStringLiteral("-s"), QStringLiteral("-o"), Path(QStringLiteral("out.txt")),
                                       left, patch});
  ASSERT_TRUE(tool.waitForFinished(30000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  EXPECT_EQ(Read(Path(QStringLiteral("out.txt"))), QByteArray("a\r\nB\r\nC\r\n"));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Patch saved as %1.").arg(patch));
}

}  // namespace
