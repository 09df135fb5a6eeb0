// The window follows the user from a folder comparison into a file pair and back, follows the
// compared files on disk, and takes paths from Enter, drops and the folder choosers.

#include "support/diskchanges.h"
#include "support/windowfixture.h"
#include "workspace/filefollower.h"

#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

#include <unistd.h>

// Failures print texts readably.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const QString kCrLf = QStringLiteral("\r\n");

class FollowingTest : public WindowTest {
protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English));
    qputenv("VARNOQUE_TIKA_URL", "http://127.0.0.1:9/tika");
    WindowTest::SetUp();
  }

  void Run(void (TfrmMain::*command)()) {
    Window->RunCommand([this, command] { (Window.get()->*command)(); });
  }
  QComboBox* Box(TSide side) { return Find<QComboBox>(side == sdLeft ? "cmbLeft" : "cmbRight"); }
  QStringList BoxTexts() { return {Box(sdLeft)->currentText(), Box(sdRight)->currentText()}; }
  QStringList HistoryTops() { return {Box(sdLeft)->itemText(0), Box(sdRight)->itemText(0)}; }
  QAction* BackEntry() { return Find<QAction>("mmBackToFolders"); }

  void DoubleClickRow(int row) {
    const QRect cell = Grid().visualRect(Grid().Model().index(row - 1, 1));
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());
  }
  void PressOnGrid(Qt::Key key) { QTest::keyClick(&Grid(), key); }
};

// ---------------------------------------------------------------------------------------------
// From the folder view into a pair and back

class FolderPairTest : public FollowingTest {
protected:
  void SetUp() override {
    FollowingTest::SetUp();
    Write(QStringLiteral("l/same.txt"), "s\n");
    Write(QStringLiteral("r/same.txt"), "s\n");
    Write(QStringLiteral("l/sub/changed.txt"), "one\ntwo\n");
    Write(QStringLiteral("r/sub/changed.txt"), "one\nthree\nfour\n");
    Write(QStringLiteral("l/zonly.txt"), "z\n");
    L = Path(QStringLiteral("l"));
    R = Path(QStringLiteral("r"));
    ShowFoldersAsAList();
    Compare(L, R);
    ASSERT_TRUE((Window->Shown().Kind() == ckFolders));
    ASSERT_EQ(Window->Folders().Listing().Paths, QStringList({"same.txt", "sub/changed.txt", "zonly.txt"}));
    Ui.Clear();
  }
  QString L;
  QString R;
};

TEST_F(FolderPairTest, ADoubleClickComparesThePairAndBackListsTheFoldersAgain) {
  EXPECT_FALSE(BackEntry()->isEnabled());
  DoubleClickRow(2);
  ASSERT_FALSE((Window->Shown().Kind() == ckFolders));
  const QString leftFile = L + QStringLiteral("/sub/changed.txt");
  const QString rightFile = R + QStringLiteral("/sub/changed.txt");
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"one", "two"}));
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"one", "three", "four"}));
  EXPECT_EQ(BoxTexts(), QStringList({leftFile, rightFile}));
  EXPECT_EQ(HistoryTops(), QStringList({leftFile, rightFile}));
  EXPECT_TRUE(Ui.MessageTexts().value(0).startsWith(QLatin1String("Compared:")));
  EXPECT_TRUE(BackEntry()->isEnabled());
  EXPECT_EQ(BackEntry()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Up));

  // Saved meanwhile, and a file added before it: the folders are listed again and show both, and
  // the pair's row, now the third, is selected wherever the text view's selection was.
  Write(QStringLiteral("r/sub/changed.txt"), "one\ntwo\n");
  Write(QStringLiteral("l/added.txt"), "new\n");
  Grid().SetRow(1);
  BackEntry()->trigger();
  ASSERT_TRUE((Window->Shown().Kind() == ckFolders));
  EXPECT_EQ(BoxTexts(), QStringList({L, R}));
  EXPECT_EQ(HistoryTops(), QStringList({L, R}));
  ASSERT_EQ(Window->Folders().Listing().Paths.value(2), QStringLiteral("sub/changed.txt"));
  EXPECT_EQ(Grid().Row(), 3);
  EXPECT_EQ(Window->Folders().Rows()[2].Kind, dkEqual);
  EXPECT_FALSE(BackEntry()->isEnabled());
}

// Wherever the folder view's selection was, the pair's comparison starts at its first difference.
TEST_F(FolderPairTest, APairOpensAtItsFirstDifference) {
  QByteArray lines;
  for (int i = 0; i < 40; ++i) lines += "line " + QByteArray::number(i) + "\n";
  Write(QStringLiteral("l/sub/changed.txt"), lines + "left\n" + lines);
  Write(QStringLiteral("r/sub/changed.txt"), lines + "right\n" + lines);
  DoubleClickRow(2);
  ASSERT_FALSE((Window->Shown().Kind() == ckFolders));
  EXPECT_EQ(Grid().Row(), 41);
  EXPECT_LE(Grid().TopRow(), 41);
  EXPECT_GT(Grid().TopRow() + Grid().VisibleRowCount(), 41);
}

TEST_F(FolderPairTest, EnterOpensThePairOrAOneSidedFileBesideAnEmptySide) {
  Grid().SetRow(3);
  PressOnGrid(Qt::Key_Return);
  ASSERT_FALSE((Window->Shown().Kind() == ckFolders));
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"z"}));
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList());
  EXPECT_EQ(BoxTexts(), QStringList({L + "/zonly.txt", R + "/zonly.txt"}));
  EXPECT_EQ(Ui.Beeps, 0);
  Run(&TfrmMain::mmBackToFoldersClick);
  ASSERT_TRUE((Window->Shown().Kind() == ckFolders));
  EXPECT_EQ(Grid().Row(), 3);
  // F2 keeps beeping in the folder view.
  Grid().SetRow(1);
  PressOnGrid(Qt::Key_F2);
  EXPECT_EQ(Ui.Beeps, 1);
  PressOnGrid(Qt::Key_Enter);
  EXPECT_FALSE((Window->Shown().Kind() == ckFolders));
  EXPECT_EQ(Ui.MessageTexts().value(0), QStringLiteral("The files are identical."));
  Run(&TfrmMain::mmBackToFoldersClick);
  EXPECT_EQ(Grid().Row(), 1);
}

TEST_F(FolderPairTest, UnsavedChangesAreGuardedBothWays) {
  Grid().SetRow(2);
  PressOnGrid(Qt::Key_Return);
  MakeUnsavedChange();
  Ui.Clear();
  Ui.SaveChoices.enqueue(scCancel);
  Run(&TfrmMain::mmBackToFoldersClick);
  EXPECT_EQ(Ui.SaveQuestions, QStringList({"Compare the specified folders?" + kCrLf + "Current changes will be lost."}));
  EXPECT_FALSE((Window->Shown().Kind() == ckFolders));
  EXPECT_TRUE(Workspace().UnsavedChanges());

  Ui.SaveChoices.enqueue(scDiscard);
  Run(&TfrmMain::mmBackToFoldersClick);
  ASSERT_TRUE((Window->Shown().Kind() == ckFolders));
  EXPECT_FALSE(Workspace().UnsavedChanges());

  // Opening a pair while changes of an earlier comparison wait asks as the Compare button does;
  // Cancel leaves the folders and their paths.
  Compare(Write(QStringLiteral("x.txt"), "x\n"), Write(QStringLiteral("y.txt"), "y\n"));
  MakeUnsavedChange();
  Ui.SaveChoices.enqueue(scDiscard);
  Compare(L, R);  // the Compare button's folder comparison keeps the changes
  ASSERT_TRUE((Window->Shown().Kind() == ckFolders));
  ASSERT_TRUE(Workspace().UnsavedChanges());
  Ui.Clear();
  Ui.SaveChoices.enqueue(scCancel);
  Grid().SetRow(2);
  PressOnGrid(Qt::Key_Return);
  EXPECT_EQ(Ui.SaveQuestions,
            QStringList({"Load and compare the specified files?" + kCrLf + "Current changes will be lost."}));
  EXPECT_TRUE((Window->Shown().Kind() == ckFolders));
  EXPECT_EQ(BoxTexts(), QStringList({L, R}));
}

TEST_F(FolderPairTest, AnotherComparisonEndsTheWayBack) {
  DoubleClickRow(2);
  ASSERT_TRUE(BackEntry()->isEnabled());
  Compare(Write(QStringLiteral("x.txt"), "x\n"), Write(QStringLiteral("y.txt"), "y\n"));
  EXPECT_FALSE(BackEntry()->isEnabled());
  Ui.Clear();
  Run(&TfrmMain::mmBackToFoldersClick);
  EXPECT_EQ(Ui.Beeps, 1);
  EXPECT_FALSE((Window->Shown().Kind() == ckFolders));
}

// ---------------------------------------------------------------------------------------------
// Files changed on disk while they are compared

class DiskChangeTest : public FollowingTest {
protected:
  void SetUp() override {
    FollowingTest::SetUp();
    QByteArray left, right;
    for (int i = 1; i <= 60; ++i) {
      left += "line " + QByteArray::number(i) + "\n";
      right += (i % 20 == 0 ? "changed " : "line ") + QByteArray::number(i) + "\n";
    }
    CompareTexts(left, right);
    LeftFile = Path(QStringLiteral("left.txt"));
    RightFile = Path(QStringLiteral("right.txt"));
    Ui.Clear();
  }
  // Waits for the window to take up a change (a reload, a question or a status line).
  void Settle() { QTest::qWait(TFileFollower::LongestWaitMs + 300); }
  bool StatusSettles(const QString& start) {
    return QTest::qWaitFor([&] { return Window->StatusText().startsWith(start); }, 5000);
  }

  QString LeftFile;
  QString RightFile;
};

struct TDiskCase {
  const char* Name;
  std::function<void(const QString&, const QByteArray&)> Change;
};

void PrintTo(const TDiskCase& c, std::ostream* out) { *out << c.Name; }

// A file written over in place, and one replaced by renaming another over it (as editors save).
const auto DiskChanges = ::testing::Values(TDiskCase{"Rewritten", Rewrite}, TDiskCase{"ReplacedByRename", ReplaceByRename});
std::string DiskChangeName(const ::testing::TestParamInfo<TDiskCase>& info) { return info.param.Name; }

class CleanSideTest : public DiskChangeTest, public ::testing::WithParamInterface<TDiskCase> {};

TEST_P(CleanSideTest, IsReloadedKeepingTheSelectionAndTheScrollPosition) {
  Grid().resize(Grid().width(), 300);
  Grid().SetRow(40);
  Grid().SetTopRow(30);
  GetParam().Change(RightFile, QByteArray(Read(LeftFile)).replace("line 2\n", "new 2\n"));
  ASSERT_TRUE(StatusSettles(QStringLiteral("Right file reloaded from disk.")));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Right file reloaded from disk. 60 lines (left file) vs 60 lines "
                                                 "(right file). Equal lines: 59 of 60 (98.3%). Different lines: 1."));
  EXPECT_EQ(Workspace().Lines(sdRight).value(1), QStringLiteral("new 2"));
  EXPECT_EQ(GridTexts(2).value(1), QStringLiteral("new 2"));
  EXPECT_EQ(Grid().Row(), 40);
  EXPECT_EQ(Grid().TopRow(), 30);
  EXPECT_FALSE(Workspace().UnsavedChanges());
  EXPECT_TRUE(Ui.Confirmations.isEmpty());
  EXPECT_TRUE(Ui.Messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Changes, CleanSideTest, DiskChanges, DiskChangeName);

class ChangedSideTest : public DiskChangeTest, public ::testing::WithParamInterface<TDiskCase> {};

TEST_P(ChangedSideTest, IsReloadedOnlyWhenTheUserAgrees) {
  Workspace().CommitLineEdit(sdLeft, 0, QStringLiteral("my edit"));
  WaitForRows();
  Ui.ConfirmAnswers.enqueue(false);
  GetParam().Change(LeftFile, "outside 1\n");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Ui.Confirmations.isEmpty(); }, 5000));
  Settle();
  EXPECT_EQ(Ui.Confirmations,
            QStringList({"The left file was changed on disk. Reload it?" + kCrLf + "Current changes will be lost."}));
  EXPECT_EQ(Workspace().Lines(sdLeft).value(0), QStringLiteral("my edit"));
  EXPECT_TRUE(Workspace().SideHasUnsavedChanges(sdLeft));

  // The next change asks again; Yes reloads.
  Ui.ConfirmAnswers.enqueue(true);
  GetParam().Change(LeftFile, "outside 2\n");
  ASSERT_TRUE(StatusSettles(QStringLiteral("Left file reloaded from disk.")));
  EXPECT_EQ(Ui.Confirmations.size(), 2);
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"outside 2"}));
  EXPECT_FALSE(Workspace().UnsavedChanges());
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedSideTest, DiskChanges, DiskChangeName);

// Only different bytes count as a change: a file whose mode, owner or times changed, or that was
// written again with the bytes it held, asks nothing and keeps the work; new bytes still ask.
TEST_F(DiskChangeTest, AChangeOfModeOwnerOrTimeAloneAsksNothing) {
  const auto run = [](const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
  };
  const struct {
    const char* Name;
    std::function<bool(const QString&)> Change;
  } cases[] = {
      {"chmod", [&](const QString& path) { return run(QStringLiteral("chmod"), {QStringLiteral("600"), path}); }},
      {"touch", [&](const QString& path) { return run(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2031-02-03 04:05"), path}); }},
      {"chown", [&](const QString& path) {
         return run(QStringLiteral("chown"), {QString::number(::getuid()) + QLatin1Char(':') + QString::number(::getgid()), path});
       }},
      {"the same bytes written again", [](const QString& path) { Rewrite(path, Read(path)); return true; }},
      {"the same bytes renamed over it", [](const QString& path) { ReplaceByRename(path, Read(path)); return true; }},
  };
  Workspace().CommitLineEdit(sdLeft, 0, QStringLiteral("my edit"));
  WaitForRows();
  for (const auto& c : cases) {
    const QString status = Window->StatusText();
    ASSERT_TRUE(c.Change(LeftFile)) << c.Name;
    Settle();
    EXPECT_TRUE(Ui.Confirmations.isEmpty()) << c.Name;
    EXPECT_EQ(Window->StatusText(), status) << c.Name;
    EXPECT_EQ(Workspace().Lines(sdLeft).value(0), QStringLiteral("my edit")) << c.Name;
    EXPECT_TRUE(Workspace().SideHasUnsavedChanges(sdLeft)) << c.Name;
  }
  // A side saved by the program knows its new bytes: touched after the save, it asks nothing.
  Ui.SaveAnswers.enqueue(LeftFile);
  Run(&TfrmMain::btnSaveLeftClick);
  Workspace().CommitLineEdit(sdLeft, 1, QStringLiteral("second edit"));
  WaitForRows();
  ASSERT_TRUE(run(QStringLiteral("touch"), {LeftFile}));
  Settle();
  EXPECT_TRUE(Ui.Confirmations.isEmpty());
  // New bytes of the same size still ask.
  Ui.ConfirmAnswers.enqueue(false);
  QByteArray bytes = Read(LeftFile);
  bytes[0] = 'M';
  Rewrite(LeftFile, bytes);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Ui.Confirmations.isEmpty(); }, 5000));
  EXPECT_EQ(Workspace().Lines(sdLeft).value(1), QStringLiteral("second edit"));
}

TEST_F(DiskChangeTest, AReloadEndsTheBusyPointerOfTheRecomputationItReplaces) {
  std::function<void()> neverRun;
  Workspace().SetJobStarter([&neverRun](std::function<void()> job) { neverRun = std::move(job); });
  Grid().SetRow(20);
  Run(&TfrmMain::btnLeftToRightClick);
  ASSERT_EQ(Ui.LastPointer(), crAppStart);
  Rewrite(LeftFile, "outside\n");
  ASSERT_TRUE(StatusSettles(QStringLiteral("Left file reloaded from disk.")));
  EXPECT_FALSE(Workspace().RecomputationInProgress());
  EXPECT_EQ(Ui.LastPointer(), crDefault);
}

TEST_F(DiskChangeTest, TypingInTheCellEditorCountsAsAChangeOfItsSide) {
  Grid().SetRow(1);
  Grid().SetCol(2);
  Window->BeginCellEdit(2, 1);
  Window->CellEditor()->setPlainText(QStringLiteral("typed"));
  Ui.ConfirmAnswers.enqueue(true);
  Rewrite(RightFile, "outside\n");
  ASSERT_TRUE(StatusSettles(QStringLiteral("Right file reloaded from disk.")));
  EXPECT_EQ(Ui.Confirmations.size(), 1);
  EXPECT_FALSE(Window->CellEditor()->isVisible());
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"outside"}));
}

TEST_F(DiskChangeTest, ARemovedFileLeavesItsSideAsUnsavedText) {
  QFile::remove(LeftFile);
  ASSERT_TRUE(StatusSettles(QStringLiteral("The left file was removed from disk.")));
  EXPECT_EQ(Workspace().Lines(sdLeft).size(), 60);
  EXPECT_TRUE(Workspace().SideHasUnsavedChanges(sdLeft));
  EXPECT_TRUE(Ui.Confirmations.isEmpty());
  // Written again, it is a change of a side with unsaved text: the user is asked.
  Ui.ConfirmAnswers.enqueue(true);
  Rewrite(LeftFile, "back\n");
  ASSERT_TRUE(StatusSettles(QStringLiteral("Left file reloaded from disk.")));
  EXPECT_EQ(Ui.Confirmations.size(), 1);
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"back"}));
}

TEST_F(DiskChangeTest, SavingFromTheProgramIsNoOutsideChange) {
  Workspace().CommitLineEdit(sdLeft, 0, QStringLiteral("saved here"));
  WaitForRows();
  Ui.SaveAnswers.enqueue(LeftFile);
  Run(&TfrmMain::btnSaveLeftClick);
  ASSERT_EQ(Read(LeftFile).left(11), QByteArray("saved here\n"));
  const QString status = Window->StatusText();
  Settle();
  EXPECT_EQ(Window->StatusText(), status);
  EXPECT_TRUE(Ui.Confirmations.isEmpty());
  EXPECT_EQ(Workspace().Lines(sdLeft).value(0), QStringLiteral("saved here"));
}

TEST_F(DiskChangeTest, AChangeDuringACommandIsTakenUpAfterIt) {
  // The question about the change does not come up over a box the user is answering.
  Workspace().CommitLineEdit(sdRight, 0, QStringLiteral("edit"));
  WaitForRows();
  Ui.ConfirmAnswers.enqueue(true);
  Window->RunCommand([this] {
    Rewrite(RightFile, "outside\n");
    Settle();
    EXPECT_TRUE(Ui.Confirmations.isEmpty());
  });
  ASSERT_TRUE(StatusSettles(QStringLiteral("Right file reloaded from disk.")));
  EXPECT_EQ(Ui.Confirmations.size(), 1);
}

// ---------------------------------------------------------------------------------------------
// Getting paths in

TEST_F(FollowingTest, EnterInAPathBoxCompares) {
  Window->SetPaths(Write(QStringLiteral("a.txt"), "a\n"), Write(QStringLiteral("b.txt"), "b\n"));
  QTest::keyClick(Box(sdRight)->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(Find<QWidget>("Panel2")->isVisible());
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"b"}));
  EXPECT_EQ(HistoryTops(), QStringList({Path(QStringLiteral("a.txt")), Path(QStringLiteral("b.txt"))}));
}

class DropTest : public FollowingTest {
protected:
  // A drag of these local paths entering the widget and dropped on it; true when it was taken.
  bool Drop(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    // File managers offer the paths as text too, which a text field would take.
    data.setText(paths.join(QLatin1Char('\n')));
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
  }
};

TEST_F(DropTest, OnePathDroppedOnABoxGoesIntoIt) {
  const QString folder = Path(QStringLiteral("sub"));
  QDir().mkpath(folder);
  EXPECT_TRUE(Drop(Box(sdRight)->lineEdit(), {folder}));
  EXPECT_EQ(BoxTexts(), QStringList({QString(), folder}));
  EXPECT_TRUE(Find<QWidget>("Panel2")->isVisible());  // nothing compared
  // Elsewhere on the window one path is not taken.
  EXPECT_FALSE(Drop(Grid().viewport(), {folder}));
}

TEST_F(DropTest, TwoPathsDroppedAnywhereAreCompared) {
  const QString a = Write(QStringLiteral("a.txt"), "a\n");
  const QString b = Write(QStringLiteral("b.txt"), "b\n");
  for (QWidget* target : {static_cast<QWidget*>(Window.get()), static_cast<QWidget*>(Box(sdLeft)->lineEdit()),
                          Grid().viewport()}) {
    Window->SetPaths(QString(), QString());
    Ui.Clear();
    ASSERT_TRUE(Drop(target, {a, b})) << target->objectName().toStdString();
    EXPECT_EQ(BoxTexts(), QStringList({a, b}));
    EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"a"}));
    EXPECT_TRUE(Ui.MessageTexts().value(0).startsWith(QLatin1String("Compared:")));
  }
  // Three paths, or anything but local files, are not taken.
  EXPECT_FALSE(Drop(Window.get(), {a, b, a}));
}

// The find field and the cell editor take dropped text, but two dropped paths are compared, not
// typed in; one path dropped on them stays theirs.
TEST_F(DropTest, TwoPathsDroppedOnATextFieldAreComparedNotTyped) {
  const QString a = Write(QStringLiteral("a.txt"), "a\n");
  const QString b = Write(QStringLiteral("b.txt"), "b\n");
  Window->mmFindClick();
  QLineEdit* field = Find<QLineEdit>("edtFind");
  ASSERT_TRUE(Drop(field, {a, b}));
  EXPECT_EQ(field->text(), QString());
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"a"}));

  Grid().SetRow(1);
  Grid().SetCol(1);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  QPlainTextEdit* editor = Window->CellEditor();
  ASSERT_TRUE(editor->isVisible());
  Window->SetPaths(QString(), QString());
  ASSERT_TRUE(Drop(editor->viewport(), {b, a}));
  EXPECT_EQ(BoxTexts(), QStringList({b, a}));
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"b"}));
  EXPECT_EQ(Workspace().UndoCount(), 0) << "nothing was typed into the line";
  // One path is text for the field.
  EXPECT_TRUE(Drop(field, {a}));
  EXPECT_EQ(field->text(), a);
}

TEST_F(FollowingTest, TheFolderEntriesPutAChosenFolderIntoTheBox) {
  const QString folder = Path(QStringLiteral("inner"));
  QDir().mkpath(folder);
  Box(sdLeft)->setEditText(Write(QStringLiteral("inner/file.txt"), "x"));
  Ui.FolderAnswers.enqueue(Path(QStringLiteral("chosen")));
  Find<QAction>("mmBrowseLeftFolder")->trigger();
  EXPECT_EQ(Ui.FolderStarts.value(0), folder);  // the folder that holds the box's file
  EXPECT_EQ(Box(sdLeft)->currentText(), Path(QStringLiteral("chosen")));
  // A box naming a folder opens the chooser in it; cancelling changes nothing.
  Box(sdRight)->setEditText(folder);
  Find<QAction>("mmBrowseRightFolder")->trigger();
  EXPECT_EQ(Ui.FolderStarts.value(1), folder);
  EXPECT_EQ(Box(sdRight)->currentText(), folder);
  EXPECT_EQ(Box(sdRight)->count(), 0);
}

}  // namespace
