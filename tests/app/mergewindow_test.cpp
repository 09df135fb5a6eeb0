// The merge window: it opens on the first unresolved conflict; Save writes MERGED (asking first
// while conflicts are left, or for a file when there is none); closing with unsaved work asks Save,
// Discard or Cancel; the exit status is 0 only when MERGED was saved without a conflict left. Also
// the command line that opens it, and a key for every command.

#include "app/comparecommand.h"
#include "app/tfrmmerge.h"
#include "mergeview/mergemodel.h"
#include "mergeview/mergeview.h"
#include "support/recordingui.h"
#include "workspace/keptmerges.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

// Two conflicts (b and e) and a change of REMOTE only (g).
constexpr const char* kLocal = "a\nB\nc\nd\nE1\nf\ng\n";
constexpr const char* kBase = "a\nb\nc\nd\ne\nf\ng\n";
constexpr const char* kRemote = "a\nb2\nc\nd\nE2\nf\nG\n";
constexpr const char* kLeftByGit = "git's conflict markers\n";

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

mode_t ModeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class MergeWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test starts without resolutions kept by another.
    QDir(KeptMergesFolder()).removeRecursively();
    for (const auto& [name, text] : {std::pair{"local.txt", kLocal}, {"base.txt", kBase}, {"remote.txt", kRemote},
                                     {"merged.txt", kLeftByGit}}) {
      QFile file(FDir.filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(text);
    }
  }

  void Open(const QString& output) {
    FWindow = std::make_unique<TfrmMerge>(FUi);
    QSignalSpy opened(FWindow.get(), &TfrmMerge::Opened);
    FWindow->OpenMerge(Path("local.txt"), Path("base.txt"), Path("remote.txt"), output);
    FWindow->show();
    ASSERT_TRUE(opened.wait(10000));
  }

  QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }
  TMergeView& View() { return *FWindow->View(); }
  void Run(const std::function<void()>& command) { FWindow->RunCommand(command); }
  void ResolveAll() {
    Run([this] { FWindow->Choose(ccLocal); });
    Run([this] { FWindow->mmNextConflictClick(); });
    Run([this] { FWindow->Choose(ccRemote); });
  }
  bool Closes() { return FWindow->close(); }

  QTemporaryDir FDir;
  TRecordingUserInterface FUi;
  std::unique_ptr<TfrmMerge> FWindow;
};

TEST_F(MergeWindowTest, OpensOnTheFirstUnresolvedConflictAndCountsThoseLeft) {
  Open(Path("merged.txt"));
  const TMergeDocument& document = FWindow->Comparison().Document();
  EXPECT_EQ(View().CurrentChunk(), document.NextConflict(-1));
  EXPECT_EQ(FWindow->StatusText().toStdString(), "Changes: 3, conflicts left: 2.");
  ResolveAll();
  EXPECT_EQ(FWindow->StatusText().toStdString(), "Changes: 3, conflicts left: 0.");
  EXPECT_EQ(FUi.Beeps, 0);
  Run([this] { FWindow->mmNextConflictClick(); });
  EXPECT_EQ(FUi.Beeps, 1) << "no conflict is left to walk to";
}

struct TSaveCase {
  const char* Name;
  bool Resolve;
  bool Confirm;  // the answer to the question about conflicts left
  const char* Written;
  int Questions;
  int ExitStatus;
};

TEST_F(MergeWindowTest, SaveWritesMergedAndTheExitStatusSaysWhetherConflictsWereLeft) {
  const TSaveCase cases[] = {
      {"conflicts left, the user cancels", false, false, kLeftByGit, 1, 1},
      {"conflicts left, written with markers", false, true,
       "a\n<<<<<<< L\nB\n=======\nb2\n>>>>>>> R\nc\nd\n<<<<<<< L\nE1\n=======\nE2\n>>>>>>> R\nf\nG\n", 1, 1},
      {"every conflict resolved", true, false, "a\nB\nc\nd\nE2\nf\nG\n", 0, 0},
  };
  for (const TSaveCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    FUi.Clear();
    FUi.ConfirmAnswers = {};
    FUi.ConfirmAnswers.enqueue(c.Confirm);
    Open(Path("merged.txt"));
    // The labels are the paths as given; the expected bytes name them L and R.
    if (c.Resolve) ResolveAll();
    Run([this] { FWindow->mmSaveClick(); });
    QByteArray written = Read(Path("merged.txt"));
    written.replace(Path("local.txt").toUtf8(), "L").replace(Path("remote.txt").toUtf8(), "R");
    EXPECT_EQ(written, c.Written);
    EXPECT_EQ(FUi.Confirmations.size(), c.Questions);
    EXPECT_EQ(FWindow->ExitStatus(), c.ExitStatus);
    EXPECT_TRUE(FUi.Messages.isEmpty());
  }
}

TEST_F(MergeWindowTest, TheExitStatusFollowsTheLastSave) {
  FUi.ConfirmAnswers.enqueue(true);
  Open(Path("merged.txt"));
  ResolveAll();
  Run([this] { FWindow->mmSaveClick(); });
  EXPECT_EQ(FWindow->ExitStatus(), 0);
  // An unresolved conflict again, saved with its markers: git must not take the file.
  Run([this] { FWindow->mmUndoClick(); });
  Run([this] { FWindow->mmSaveClick(); });
  EXPECT_TRUE(Read(Path("merged.txt")).contains("<<<<<<< "));
  EXPECT_EQ(FWindow->ExitStatus(), 1);
}

struct TCloseCase {
  const char* Name;
  bool Change;
  TSaveChoice Answer;
  bool Closes;
  const char* Left;  // MERGED afterwards
  int ExitStatus;
};

TEST_F(MergeWindowTest, ClosingWithUnsavedWorkAsksSaveDiscardOrCancel) {
  const TCloseCase cases[] = {
      {"nothing changed: no question", false, scCancel, true, kLeftByGit, 1},
      {"Cancel stays", true, scCancel, false, kLeftByGit, 1},
      {"Discard closes without writing", true, scDiscard, true, kLeftByGit, 1},
      {"Save writes and closes", true, scSave, true, "a\nB\nc\nd\nE2\nf\nG\n", 0},
  };
  for (const TCloseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    FUi.Clear();
    FUi.SaveChoices = {};
    FUi.SaveChoices.enqueue(c.Answer);
    Open(Path("merged.txt"));
    if (c.Change) ResolveAll();
    EXPECT_EQ(Closes(), c.Closes);
    EXPECT_EQ(FUi.SaveQuestions.size(), c.Change ? 1 : 0);
    EXPECT_EQ(Read(Path("merged.txt")), c.Left);
    EXPECT_EQ(FWindow->ExitStatus(), c.ExitStatus);
  }
}

// A merge closed with its resolutions discarded is offered again when the same three files are
// opened: the offer has the focus, Return takes it, and the window goes to the conflict left.
TEST_F(MergeWindowTest, AMergeLeftUnfinishedIsOfferedAgainAndReturnTakesTheOffer) {
  Open(Path("merged.txt"));
  EXPECT_TRUE(FWindow->findChild<QWidget*>(QStringLiteral("pnlResume"))->isHidden());
  Run([this] { FWindow->Choose(ccRemote); });  // the first conflict
  FUi.SaveChoices.enqueue(scDiscard);
  EXPECT_TRUE(Closes());
  EXPECT_EQ(Read(Path("merged.txt")), kLeftByGit);

  Open(Path("merged.txt"));
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
  QWidget* offer = FWindow->findChild<QWidget*>(QStringLiteral("pnlResume"));
  ASSERT_TRUE(offer->isVisible());
  EXPECT_TRUE(FWindow->findChild<QLabel*>(QStringLiteral("lblResume"))->text().contains(QStringLiteral(": 1.")));
  auto* resume = FWindow->findChild<QPushButton*>(QStringLiteral("btnResume"));
  ASSERT_EQ(QApplication::focusWidget(), resume);
  QTest::keyClick(resume, Qt::Key_Return);
  EXPECT_FALSE(offer->isVisible());
  const TMergeDocument& document = FWindow->Comparison().Document();
  EXPECT_EQ(document.ConflictsLeft(), 1);
  EXPECT_EQ(View().CurrentChunk(), document.NextConflict(-1));
  EXPECT_EQ(QApplication::focusWidget(), &View());
  // Resumed, they are unsaved work: undo takes them back one at a time.
  EXPECT_TRUE(FWindow->windowTitle().contains(QStringLiteral("*merged.txt")));
  Run([this] { FWindow->mmUndoClick(); });
  EXPECT_EQ(document.ConflictsLeft(), 2);
  Run([this] { FWindow->mmRedoClick(); });
  FUi.SaveChoices.enqueue(scDiscard);
  EXPECT_TRUE(Closes());

  // Started over: the merge as it comes, and the offer stays for a later session.
  Open(Path("merged.txt"));
  QTest::mouseClick(FWindow->findChild<QPushButton*>(QStringLiteral("btnStartOver")), Qt::LeftButton);
  EXPECT_TRUE(FWindow->findChild<QWidget*>(QStringLiteral("pnlResume"))->isHidden());
  EXPECT_EQ(FWindow->Comparison().Document().ConflictsLeft(), 2);
  EXPECT_FALSE(FWindow->Comparison().UnsavedChanges());
  EXPECT_TRUE(Closes());
  Open(Path("merged.txt"));
  EXPECT_FALSE(FWindow->findChild<QWidget*>(QStringLiteral("pnlResume"))->isHidden());
  EXPECT_TRUE(FUi.Messages.isEmpty());
}

// Ctrl+Q quits as in every other window: it closes the merge window, asking as Ctrl+W does.
TEST_F(MergeWindowTest, CtrlQQuitsAskingAsCtrlWDoes) {
  Open(Path("merged.txt"));
  ResolveAll();
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
  FUi.SaveChoices.enqueue(scCancel);
  QTest::keyClick(FWindow->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(FUi.SaveQuestions.size(), 1);
  EXPECT_TRUE(FWindow->isVisible()) << "Cancel stays";
  FUi.SaveChoices.enqueue(scDiscard);
  QTest::keyClick(FWindow->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(FUi.SaveQuestions.size(), 2);
  EXPECT_FALSE(FWindow->isVisible());
  EXPECT_EQ(Read(Path("merged.txt")), kLeftByGit);
}

// Long lines scroll sideways in every pane, BASE shown or not; the columns fill the view.
TEST_F(MergeWindowTest, EveryPaneScrollsSidewaysToTheEndOfItsLongestLine) {
  const QByteArray longLine = QByteArray("x").repeated(300) + "END";
  for (const char* name : {"local.txt", "remote.txt"}) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(longLine + "\n");
  }
  Open(Path("merged.txt"));
  FWindow->resize(800, 500);
  for (const bool base : {false, true}) {
    SCOPED_TRACE(base ? "BASE shown" : "BASE hidden");
    View().SetBaseShown(base);
    QCoreApplication::processEvents();
    const int text = View().fontMetrics().horizontalAdvance(QString::fromLatin1(longLine));
    int total = 0;
    for (int col = 0; col < View().model()->columnCount(); ++col) {
      if (View().isColumnHidden(col)) continue;
      EXPECT_GT(View().columnWidth(col), text) << col;
      total += View().columnWidth(col);
    }
    EXPECT_GT(View().horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(View().horizontalScrollBar()->maximum(), total - View().viewport()->width());
  }
}

// A choice and an undo leave the chunk where it stood on screen: the rows above it do not move.
TEST_F(MergeWindowTest, AChoiceOrAnUndoKeepsTheChunkWhereItWasOnScreen) {
  QByteArray local, base, remote;
  for (int i = 0; i < 120; ++i) {
    const QByteArray n = QByteArray::number(i);
    base += "line " + n + "\n";
    local += (i % 10 == 5 ? "local " : "line ") + n + "\n";
    remote += (i % 10 == 5 ? "remote " + n + "\nmore\n" : "line " + n + "\n");
  }
  for (const auto& [name, text] : {std::pair{"local.txt", local}, {"base.txt", base}, {"remote.txt", remote}}) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  Open(Path("merged.txt"));
  FWindow->resize(800, 400);
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
  // The fifth conflict, scrolled near the bottom of the view.
  for (int i = 0; i < 4; ++i) Run([this] { FWindow->mmNextConflictClick(); });
  const qsizetype chunk = View().CurrentChunk();
  const int row = View().Model()->FirstRowOf(chunk);
  View().verticalScrollBar()->setValue(View().rowViewportPosition(row) + View().verticalScrollBar()->value() -
                                       View().viewport()->height() + 4 * View().rowHeight(row));
  const int shownAt = View().rowViewportPosition(row);
  ASSERT_GT(shownAt, View().viewport()->height() / 2);
  for (const auto& [key, name] : {std::pair{Qt::Key_3, "Ctrl+3"}, {Qt::Key_Z, "Ctrl+Z"}, {Qt::Key_4, "Ctrl+4"}}) {
    QTest::keyClick(FWindow->windowHandle(), key, Qt::ControlModifier);
    EXPECT_EQ(View().CurrentChunk(), chunk) << name;
    EXPECT_EQ(View().rowViewportPosition(row), shownAt) << name;
  }
}

TEST_F(MergeWindowTest, SaveWithoutAnOutputAsksForOne) {
  Open(QString());
  ResolveAll();
  Run([this] { FWindow->mmSaveClick(); });  // cancelled: nothing written
  EXPECT_EQ(FUi.SaveRequests.size(), 1);
  EXPECT_EQ(FWindow->ExitStatus(), 1);
  FUi.SaveAnswers.enqueue(Path("chosen.txt"));
  Run([this] { FWindow->mmSaveClick(); });
  EXPECT_EQ(Read(Path("chosen.txt")), "a\nB\nc\nd\nE2\nf\nG\n");
  EXPECT_FALSE(FWindow->Comparison().UnsavedChanges());
  EXPECT_TRUE(FWindow->windowTitle().endsWith(QStringLiteral(" - chosen.txt")));
}

TEST_F(MergeWindowTest, ASaveThatFailsSaysWhyAndKeepsTheWorkUnsaved) {
  Open(Path("missing-folder/merged.txt"));
  ResolveAll();
  Run([this] { FWindow->mmSaveClick(); });
  ASSERT_EQ(FUi.Messages.size(), 1);
  EXPECT_EQ(FUi.Messages[0].Kind, mkError);
  EXPECT_TRUE(FWindow->Comparison().UnsavedChanges());
  EXPECT_EQ(FWindow->ExitStatus(), 1);
  EXPECT_TRUE(FWindow->windowTitle().contains(QStringLiteral("*merged.txt")));
}

TEST_F(MergeWindowTest, AFileThatCannotBeReadIsReportedAndTheWindowCloses) {
  FWindow = std::make_unique<TfrmMerge>(FUi);
  QSignalSpy failed(&FWindow->Comparison(), &TMergeComparison::OpenFailed);
  FWindow->OpenMerge(Path("local.txt"), Path("no-base.txt"), Path("remote.txt"), Path("merged.txt"));
  FWindow->show();
  ASSERT_TRUE(failed.wait(10000));
  EXPECT_EQ(FUi.Messages.size(), 1);
  EXPECT_FALSE(FWindow->isVisible());
  EXPECT_EQ(FWindow->ExitStatus(), 1);
}

TEST_F(MergeWindowTest, EveryCommandHasAKeyShownInItsToolTip) {
  Open(Path("merged.txt"));
  int commands = 0;
  for (QAction* menu : FWindow->menuBar()->actions()) {
    for (QAction* action : menu->menu()->actions()) {
      if (action->isSeparator()) continue;
      ++commands;
      SCOPED_TRACE(action->text().toStdString());
      ASSERT_FALSE(action->shortcut().isEmpty());
      EXPECT_TRUE(action->toolTip().contains(action->shortcut().toString(QKeySequence::NativeText)));
    }
  }
  EXPECT_GT(commands, 0);
}

// A window that ends with unsaved resolutions (as on SIGTERM or SIGHUP) keeps them in a file only
// the user may read; the next window on the same merge offers them: Cancel keeps the file for a
// later start, Restore brings them back unsaved, and a Discard on closing removes the file.
TEST_F(MergeWindowTest, UnsavedResolutionsAreKeptAndOfferedAtTheNextStart) {
  Open(Path("merged.txt"));
  Run([this] { FWindow->Choose(ccLocal); });
  ASSERT_TRUE(FWindow->Comparison().Document().EditLine(0, QStringLiteral("alpha")));
  FWindow->KeepUnsavedWork();
  const QString kept = FWindow->Recovery().FilePath();
  ASSERT_TRUE(QFile::exists(kept));
  EXPECT_EQ(ModeOf(kept), 0600u);
  EXPECT_EQ(ModeOf(QFileInfo(kept).path()), 0700u);
  FWindow.reset();  // the program ended

  FUi.RestoreChoices.enqueue(rcCancel);
  Open(Path("merged.txt"));
  ASSERT_EQ(FUi.RestoreQuestions.size(), 1);
  EXPECT_TRUE(FUi.RestoreQuestions[0].contains(Path("merged.txt"))) << FUi.RestoreQuestions[0].toStdString();
  EXPECT_FALSE(FWindow->Comparison().UnsavedChanges());
  EXPECT_TRUE(QFile::exists(kept));
  FWindow.reset();

  FUi.RestoreChoices.enqueue(rcRestore);
  Open(Path("merged.txt"));
  EXPECT_EQ(FUi.RestoreQuestions.size(), 2);
  EXPECT_TRUE(FWindow->Comparison().UnsavedChanges());
  EXPECT_FALSE(QFile::exists(kept)) << "this run keeps them in a file of its own";
  EXPECT_TRUE(QFile::exists(FWindow->Recovery().FilePath()));
  EXPECT_EQ(FWindow->StatusText().toStdString(), "Changes: 3, conflicts left: 1.");
  FUi.ConfirmAnswers.enqueue(true);
  Run([this] { FWindow->mmSaveClick(); });
  QByteArray written = Read(Path("merged.txt"));
  written.replace(Path("local.txt").toUtf8(), "L").replace(Path("remote.txt").toUtf8(), "R");
  EXPECT_EQ(written, "alpha\nB\nc\nd\n<<<<<<< L\nE1\n=======\nE2\n>>>>>>> R\nf\nG\n");
  EXPECT_FALSE(QFile::exists(FWindow->Recovery().FilePath())) << "saved: nothing left to keep";

  // Unsaved again, then given up on closing: no file is left for the next start.
  Run([this] { FWindow->mmUndoClick(); });
  FWindow->KeepUnsavedWork();
  ASSERT_TRUE(QFile::exists(FWindow->Recovery().FilePath()));
  FUi.SaveChoices.enqueue(scDiscard);
  EXPECT_TRUE(Closes());
  EXPECT_TRUE(QDir(QFileInfo(kept).path()).entryList({QStringLiteral("*.mrec")}).isEmpty());
}

// Encodings changed differently on both sides: the window says so at once and in its status line.
TEST_F(MergeWindowTest, EncodingsChangedDifferentlyAreShownAsAConflict) {
  QFile local(Path("local.txt"));
  ASSERT_TRUE(local.open(QIODevice::WriteOnly));
  local.write(QByteArray("\xEF\xBB\xBF") + kLocal);
  local.close();
  QFile remote(Path("remote.txt"));
  ASSERT_TRUE(remote.open(QIODevice::WriteOnly));
  remote.write(QByteArray("\xFF\xFE" "a\0\n\0", 6));
  remote.close();
  Open(Path("merged.txt"));
  const QString note = QStringLiteral(
      "LOCAL and REMOTE changed the encoding differently (LOCAL: UTF-8 with BOM, REMOTE: UTF-16 LE with BOM); the "
      "merge keeps LOCAL's.");
  ASSERT_EQ(FUi.Messages.size(), 1);
  EXPECT_EQ(FUi.Messages[0].Kind, mkWarning);
  EXPECT_EQ(FUi.Messages[0].Text, note);
  EXPECT_TRUE(FWindow->StatusText().endsWith(note)) << FWindow->StatusText().toStdString();
}

// The offer belongs to the same merge: other texts into the same output are not offered it.
TEST_F(MergeWindowTest, ResolutionsOfOtherTextsAreNotOffered) {
  Open(Path("merged.txt"));
  Run([this] { FWindow->Choose(ccLocal); });
  FWindow->KeepUnsavedWork();
  FWindow.reset();
  QFile remote(Path("remote.txt"));
  ASSERT_TRUE(remote.open(QIODevice::Append));
  remote.write("more\n");
  remote.close();
  Open(Path("merged.txt"));
  EXPECT_TRUE(FUi.RestoreQuestions.isEmpty());
}

struct TCommandLineCase {
  const char* Name;
  QStringList Arguments;
  bool Window;
  QStringList Paths;
  QString Output;
};

TEST(MergeWindowCommandLineTest, OnlyTheMergeWindowsFormOpensIt) {
  const TCommandLineCase cases[] = {
      {"git's command", {"--merge", "l", "b", "r", "--output", "m"}, true, {"l", "b", "r"}, "m"},
      {"without an output", {"--merge", "l", "b", "r"}, true, {"l", "b", "r"}, ""},
      {"paths after --", {"--merge", "--output", "m", "--", "-l", "b", "r"}, true, {"-l", "b", "r"}, "m"},
      {"two paths", {"--merge", "l", "b", "--output", "m"}, false, {}, ""},
      {"the headless merge", {"--compare", "--merge", "l", "b", "r"}, false, {}, ""},
      {"an option of the headless merge", {"--merge", "l", "b", "r", "--ignore-case"}, false, {}, ""},
      {"an output without a name", {"--merge", "l", "b", "r", "--output"}, false, {}, ""},
  };
  for (const TCommandLineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::optional<TMergeWindowArguments> parsed = MergeWindowArguments(c.Arguments);
    EXPECT_EQ(parsed.has_value(), c.Window);
    if (!parsed) continue;
    EXPECT_EQ(parsed->Paths, c.Paths);
    EXPECT_EQ(parsed->Output, c.Output);
  }
}

}  // namespace
