// The folder comparison's tree in the real window, offscreen: what it shows, hiding what is
// equal, copying and removing across with the keys and the context menu, undoing, opening a pair
// and coming back, comparing again and the filter.

#include "folderview/folderview.h"
#include "settings/keystoresettings.h"
#include "support/windowfixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeView>

// Failures print texts readably.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Opens the file for reading and writing so that its content stays as it is. A failed ASSERT here
// returns only from this helper, so the test that called it goes on.
void SetTime(const QString& path, const QDateTime& time) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// The fixture fills l and r with four kinds of entry, compares them, and asserts that the folder
// comparison is shown. Every test starts from that tree.
class FolderViewTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // same.txt and eq/x.txt are equal on both sides. sub/changed.txt differs in its second line,
    // so the left file is 8 bytes and the right one 10, the sizes the replace question names
    // later. only.txt exists on the left only.
    Write(QStringLiteral("l/same.txt"), "s\n");
    Write(QStringLiteral("r/same.txt"), "s\n");
    Write(QStringLiteral("l/eq/x.txt"), "x\n");
    Write(QStringLiteral("r/eq/x.txt"), "x\n");
    Write(QStringLiteral("l/sub/changed.txt"), "one\ntwo\n");
    Write(QStringLiteral("r/sub/changed.txt"), "one\nthree\n");
    Write(QStringLiteral("l/only.txt"), "left only\n");
    L = Path(QStringLiteral("l"));
    R = Path(QStringLiteral("r"));
    Compare(L, R);
    ASSERT_TRUE((Window->Shown().Kind() == ckFolders));
    // Drops what the setup left in Ui, so the counts of beeps, questions and messages that tests
    // check start from their own actions; Beeps == 1 relies on this.
    Ui.Clear();
  }

  QTreeView& Tree() { return *Find<QTreeView>("tvFolders"); }
  // The cast assumes the tree's model is the folder tree model, which IndexOf and ShownRows both
  // go through.
  TFolderTreeModel& TreeModel() { return *static_cast<TFolderTreeModel*>(Tree().model()); }
  // Goes from a relative path to the window's folder node and then to that node's model index in
  // the given column. The name column is the default, and fcState gives the state text the tests
  // read.
  QModelIndex IndexOf(const QString& path, int column = fcName) {
    return TreeModel().IndexOf(Window->Folders().NodeOf(path), column);
  }
  // The rows the tree shows, folders open, as "path: state".
  QStringList ShownRows(const QModelIndex& parent = {}) {
    QStringList rows;
    // Walks the model's rows in their order and descends only into expanded rows, so a collapsed
    // folder's children are left out. Each row pairs the node's path with the state column's text,
    // e.g. "sub: 1 different".
    for (int row = 0; row < TreeModel().rowCount(parent); ++row) {
      const QModelIndex index = TreeModel().index(row, fcName, parent);
      rows.append(Window->Folders().Tree().Path(TreeModel().NodeOf(index)) + QStringLiteral(": ") +
                  index.siblingAtColumn(fcState).data().toString());
      if (Tree().isExpanded(index)) rows += ShownRows(index);
    }
    return rows;
  }
  void Select(const QString& path) {
    // Focus comes first, because keys such as Ctrl+Z reach the tree only while it has the focus.
    // ClearAndSelect with Rows leaves exactly this one whole row selected.
    Tree().setFocus();
    Tree().selectionModel()->setCurrentIndex(IndexOf(path), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  void Press(QKeyCombination key) { QTest::keyClick(&Tree(), key.key(), key.keyboardModifiers()); }
  // Captions are compared with their & marks removed, because access keys are put into the menu's
  // captions. When no caption matches, a non-fatal failure names the wanted caption and null is
  // returned.
  QAction* MenuCommand(const char* english) {
    for (QAction* action : Find<QMenu>("mnuFolders")->actions())
      if (action->text().remove(QLatin1Char('&')) == QLatin1String(english)) return action;
    ADD_FAILURE() << english;
    return nullptr;
  }
  QString Status() { return Window->StatusText(); }

  QString L;
  QString R;
};

// The tree's order is eq, only.txt, same.txt, sub. First difference is therefore only.txt, next is
// sub/changed.txt, and a further next has nothing left, which beeps once. The status counts the
// one changed file and the one left-only file.
TEST_F(FolderViewTest, TheTreeTakesTheGridsPlaceWithFoldersOpenAndSummarised) {
  EXPECT_TRUE(Tree().isVisible());
  EXPECT_FALSE(Grid().isVisible());
  EXPECT_EQ(ShownRows(), QStringList({"eq: equal", "eq/x.txt: equal", "only.txt: only left", "same.txt: equal",
                                      "sub: 1 different", "sub/changed.txt: different"}));
  EXPECT_TRUE(Status().contains(QStringLiteral("Different: 1, only left: 1, only right: 0."))) << Status().toStdString();
  // Ctrl+N walks the differences in the tree.
  Window->RunCommand([this] { Window->btnFirstDiffClick(); });
  EXPECT_EQ(Tree().currentIndex(), IndexOf(QStringLiteral("only.txt")));
  Window->RunCommand([this] { Window->btnNextDiffClick(); });
  EXPECT_EQ(Tree().currentIndex(), IndexOf(QStringLiteral("sub/changed.txt")));
  Window->RunCommand([this] { Window->btnNextDiffClick(); });
  EXPECT_EQ(Ui.Beeps, 1);
  // The flat list is a switch away, and back.
  ShowFoldersAsAList();
  EXPECT_TRUE(Grid().isVisible());
  EXPECT_FALSE(Tree().isVisible());
  // The flat list has files only: the folders eq and sub are no rows of their own.
  EXPECT_EQ(GridTexts(1), QStringList({"eq/x.txt", "only.txt", "same.txt", "sub/changed.txt"}));
  Find<QAction>("mmFolderTree")->trigger();
  EXPECT_TRUE(Tree().isVisible());
}

TEST_F(FolderViewTest, OnlyDifferencesHidesWhatIsEqualAndIsKept) {
  // With the switch on, the equal file rows and the equal folder eq are hidden. sub stays because
  // it holds a difference.
  Find<QCheckBox>("chkOnlyDifferences")->click();
  EXPECT_EQ(ShownRows(), QStringList({"only.txt: only left", "sub: 1 different", "sub/changed.txt: different"}));
  EXPECT_TRUE(StoredOnlyDifferences());
  // A new window must read the stored setting back, which shows it was saved, not merely shown.
  MakeWindow();
  EXPECT_TRUE(Find<QCheckBox>("chkOnlyDifferences")->isChecked()) << "a new window starts with it";
  Find<QCheckBox>("chkOnlyDifferences")->click();
  EXPECT_FALSE(StoredOnlyDifferences());
}

TEST_F(FolderViewTest, CopyAcrossAndUndoWithTheKeys) {
  // Ctrl+Shift+Right copies from the left to the right. Nothing on the right is replaced, so no
  // question is asked, and the row and the only-left count change at once.
  Select(QStringLiteral("only.txt"));
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Right);
  EXPECT_EQ(Read(R + QStringLiteral("/only.txt")), "left only\n");
  EXPECT_TRUE(Ui.Confirmations.isEmpty()) << "a new file needs no question";
  EXPECT_EQ(IndexOf(QStringLiteral("only.txt"), fcState).data().toString(), QStringLiteral("equal"));
  EXPECT_TRUE(Status().contains(QStringLiteral("Different: 1, only left: 0, only right: 0."))) << Status().toStdString();

  // Ctrl+Z is the tree's while it has the focus.
  Press(Qt::CTRL | Qt::Key_Z);
  EXPECT_FALSE(QFileInfo::exists(R + QStringLiteral("/only.txt")));
  EXPECT_TRUE(Status().contains(QStringLiteral("Different: 1, only left: 1, only right: 0."))) << Status().toStdString();
  // After the one copy was undone, the second undo has nothing to do and beeps.
  Press(Qt::CTRL | Qt::Key_Z);
  EXPECT_EQ(Ui.Beeps, 1) << "nothing left to undo";

  // Replacing asks first, naming the entries with both sizes and the newer one; Cancel leaves them.
  const QDateTime now = QDateTime::currentDateTime();
  // The left file is made one day old and the right one two days, so the left file, the one to be
  // replaced, is the newer. F5 compares again so that these times are used.
  SetTime(L + QStringLiteral("/sub/changed.txt"), now.addDays(-1));
  SetTime(R + QStringLiteral("/sub/changed.txt"), now.addDays(-2));
  Press(Qt::Key_F5);
  Select(QStringLiteral("sub"));
  // Selecting the folder sub copies its contents from the right to the left. No answer is queued,
  // so the question is declined and the left file keeps its text.
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Left);
  ASSERT_EQ(Ui.Confirmations.size(), 1);
  EXPECT_EQ(Ui.Confirmations[0], QStringLiteral("Replace these entries on the left? The old ones go to the trash.\r\n"
                                                "1 of them are newer than the files that replace them.\r\n"
                                                "sub/changed.txt: left 8 bytes, right 10 bytes; the one replaced is newer"));
  EXPECT_EQ(Read(L + QStringLiteral("/sub/changed.txt")), "one\ntwo\n");
  Ui.ConfirmAnswers.enqueue(true);
  // With Yes queued, the same key replaces the left file. sub then has no difference left and
  // shows as equal.
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Left);
  EXPECT_EQ(Read(L + QStringLiteral("/sub/changed.txt")), "one\nthree\n");
  EXPECT_EQ(IndexOf(QStringLiteral("sub"), fcState).data().toString(), QStringLiteral("equal"));
}

// The context menu offers an action only for the sides that hold the selected rows.
TEST_F(FolderViewTest, TheMenuOffersActionsOnlyForTheSidesThatHoldTheRow) {
  // Emitting aboutToShow lets the menu set each action's enabled state as it would when opened.
  // Only enabled actions that are not separators are collected, with their & marks removed.
  const auto offered = [this] {
    QMenu& menu = *Find<QMenu>("mnuFolders");
    emit menu.aboutToShow();
    QStringList names;
    for (QAction* action : menu.actions())
      if (!action->isSeparator() && action->isEnabled()) names.append(action->text().remove(QLatin1Char('&')));
    emit menu.aboutToHide();
    return names;
  };
  Select(QStringLiteral("only.txt"));
  // only.txt exists on the left only, so only copying to the right and trashing on the left are
  // offered. sub exists on both sides and gets all four actions.
  EXPECT_EQ(offered(), QStringList({"Open", "Copy to Right", "Move to Trash on the Left", "Compare Again"}));
  Select(QStringLiteral("sub"));
  EXPECT_EQ(offered(), QStringList({"Open", "Copy to Right", "Copy to Left", "Move to Trash on the Left",
                                    "Move to Trash on the Right", "Compare Again"}));
  // The keys stay live: one that has nothing to do beeps.
  Select(QStringLiteral("only.txt"));
  // Copying to the left needs a right-side file, which only.txt lacks, so the key beeps.
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Left);
  EXPECT_EQ(Ui.Beeps, 1);
}

// The contents switch is on the bar: on, every pair of equal size is read; kept for the next start.
TEST_F(FolderViewTest, TheContentsSwitchIsOnTheBar) {
  const QDateTime time = QDateTime::currentDateTime().addDays(-1);
  // Both twin files are 4 bytes long and get the same time, yet their contents differ. They count
  // as equal until contents are compared.
  Write(QStringLiteral("l/twin.txt"), "abc\n");
  Write(QStringLiteral("r/twin.txt"), "xyz\n");
  SetTime(L + QStringLiteral("/twin.txt"), time);
  SetTime(R + QStringLiteral("/twin.txt"), time);
  Press(Qt::Key_F5);
  EXPECT_EQ(IndexOf(QStringLiteral("twin.txt"), fcState).data().toString(), QStringLiteral("equal"));
  EXPECT_TRUE(Status().contains(QStringLiteral("Files of equal size and time count as equal"))) << Status().toStdString();
  // Switching contents on compares the folders again at once, without F5, and twin.txt becomes
  // different.
  Find<QCheckBox>("chkContents")->click();
  EXPECT_EQ(IndexOf(QStringLiteral("twin.txt"), fcState).data().toString(), QStringLiteral("different"));
  EXPECT_TRUE(Status().endsWith(QStringLiteral("Files of equal size were compared by contents."))) << Status().toStdString();
  EXPECT_TRUE(StoredCompareFolderContents());
  Find<QCheckBox>("chkContents")->click();
  EXPECT_FALSE(StoredCompareFolderContents());
}

// A folder on one side only is a row that differs, in the tree and in the counts.
TEST_F(FolderViewTest, AnEmptyFolderOnOneSideIsARow) {
  ASSERT_TRUE(QDir().mkpath(R + QStringLiteral("/empty")));
  Press(Qt::Key_F5);
  // The counts become only left 1 (only.txt) and only right 1 (the empty folder).
  EXPECT_EQ(IndexOf(QStringLiteral("empty"), fcState).data().toString(), QStringLiteral("only right"));
  EXPECT_TRUE(Status().contains(QStringLiteral("only left: 1, only right: 1."))) << Status().toStdString();
  // Removed to the trash as one item, and back.
  Select(QStringLiteral("empty"));
  Ui.ConfirmAnswers.enqueue(true);
  MenuCommand("Move to Trash on the Right")->trigger();
  // The question ends the folder's path with a slash. Undo brings it back as a folder.
  EXPECT_EQ(Ui.Confirmations.value(0), QStringLiteral("Move these entries on the right to the trash?\r\nempty/"));
  EXPECT_FALSE(QFileInfo::exists(R + QStringLiteral("/empty")));
  MenuCommand("Undo Last Action")->trigger();
  EXPECT_TRUE(QFileInfo(R + QStringLiteral("/empty")).isDir());
}

TEST_F(FolderViewTest, RemovingGoesToTheTrashAfterAQuestionAndFailuresAreReported) {
  Select(QStringLiteral("same.txt"));
  // No answer is queued, so the first question is declined and the file stays.
  MenuCommand("Move to Trash on the Right")->trigger();
  EXPECT_EQ(Ui.Confirmations, QStringList({"Move these entries on the right to the trash?\r\nsame.txt"}));
  EXPECT_TRUE(QFileInfo::exists(R + QStringLiteral("/same.txt"))) << "not without Yes";
  Ui.ConfirmAnswers.enqueue(true);
  MenuCommand("Move to Trash on the Right")->trigger();
  EXPECT_FALSE(QFileInfo::exists(R + QStringLiteral("/same.txt")));
  // With the right copy gone, same.txt becomes a left-only row. Undo restores its content.
  EXPECT_EQ(IndexOf(QStringLiteral("same.txt"), fcState).data().toString(), QStringLiteral("only left"));
  MenuCommand("Undo Last Action")->trigger();
  EXPECT_EQ(Read(R + QStringLiteral("/same.txt")), "s\n");

  // What could not be copied is named with the reason; the rest is copied.
  Write(QStringLiteral("l/blocked"), "b\n");
  Write(QStringLiteral("r/blocked/inner.txt"), "i\n");
  Press(Qt::Key_F5);
  // blocked is a file on the left but a folder on the right. The second selection uses Select
  // rather than ClearAndSelect, so both blocked and only.txt are selected when copying.
  Tree().selectionModel()->select(IndexOf(QStringLiteral("blocked")), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  Tree().selectionModel()->select(IndexOf(QStringLiteral("only.txt")), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  MenuCommand("Copy to Right")->trigger();
  // Exactly one error message lists what failed, with its reason, while only.txt is still copied.
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_EQ(Ui.Messages[0].Kind, mkError);
  EXPECT_EQ(Ui.Messages[0].Text, QStringLiteral("These entries could not be copied:\r\nblocked: A folder of that name is in the way."));
  EXPECT_EQ(Read(R + QStringLiteral("/only.txt")), "left only\n");
}

// Back from a pair, the folders are listed again and the tree is as it was left: closed folders
// stay closed, and the pair's row is selected.
TEST_F(FolderViewTest, APairOpensWithEnterAndBackKeepsTheTree) {
  // eq is collapsed before the pair opens, so that coming back can show whether a folder's open or
  // closed state is kept.
  Tree().collapse(IndexOf(QStringLiteral("eq")));
  Select(QStringLiteral("sub/changed.txt"));
  Press(Qt::Key_Return);
  ASSERT_FALSE((Window->Shown().Kind() == ckFolders));
  EXPECT_FALSE(Tree().isVisible());
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"one", "three"}));
  // The right file is made equal while the pair is open. Coming back lists the folders again,
  // which turns the row equal.
  Write(QStringLiteral("r/sub/changed.txt"), "one\ntwo\n");
  Find<QAction>("mmBackToFolders")->trigger();
  ASSERT_TRUE((Window->Shown().Kind() == ckFolders));
  EXPECT_TRUE(Tree().isVisible());
  EXPECT_FALSE(Tree().isExpanded(IndexOf(QStringLiteral("eq"))));
  EXPECT_TRUE(Tree().isExpanded(IndexOf(QStringLiteral("sub"))));
  EXPECT_EQ(Tree().currentIndex(), IndexOf(QStringLiteral("sub/changed.txt")));
  EXPECT_EQ(IndexOf(QStringLiteral("sub/changed.txt"), fcState).data().toString(), QStringLiteral("equal"));

  // A file on one side opens beside an empty side.
  Select(QStringLiteral("only.txt"));
  // Key_Enter, the keypad key, opens a pair as Return does.
  Press(Qt::Key_Enter);
  ASSERT_FALSE((Window->Shown().Kind() == ckFolders));
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"left only"}));
  // The side without the file shows no lines.
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList());
}

TEST_F(FolderViewTest, F5AndTheFilterListTheFoldersAgain) {
  Write(QStringLiteral("r/added.txt"), "a\n");
  Select(QStringLiteral("only.txt"));
  // F5 finds the file added on the right and keeps only.txt as the current row.
  Press(Qt::Key_F5);
  EXPECT_TRUE(IndexOf(QStringLiteral("added.txt")).isValid());
  EXPECT_EQ(Tree().currentIndex(), IndexOf(QStringLiteral("only.txt")));

  QLineEdit& exclude = *Find<QLineEdit>("edtExclude");
  EXPECT_TRUE(exclude.text().startsWith(QStringLiteral(".git .hg"))) << exclude.text().toStdString();
  // The text is split at blanks into patterns. Every file here ends in .txt, so the listing has no
  // paths once editingFinished applies the filter, and the stored filter holds the two patterns.
  exclude.setText(QStringLiteral("*.txt sub/"));
  emit exclude.editingFinished();
  EXPECT_EQ(Window->Folders().Listing().Paths, QStringList());
  EXPECT_EQ(StoredFolderFilter().ExcludePatterns, QStringList({"*.txt", "sub/"}));
}

}  // namespace
