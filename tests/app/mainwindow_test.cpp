// The main window end to end: comparing two text files from the path boxes, the automatic
// choice, the histories, the confirmations, navigation, saving and the grid's rows.

#include "settings/keystoresettings.h"
#include "support/windowfixture.h"
#include "view/celltext.h"

#include <QDir>
#include <QLocale>
#include <QProgressBar>
#include <QThreadPool>
#include <QScopeGuard>
#include <QScrollBar>

#include <cmath>

namespace {

// The line separator inside message texts; the about box's text is split on it below to check its
// lines one by one.
const QString kCrLf = QStringLiteral("\r\n");

class MainWindowTest : public WindowTest {
protected:
  // The default locale and the variable are set before WindowTest::SetUp, which leaves a built
  // Window behind, so the window made there already shows the English texts these tests expect and
  // sees this address.
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English));
    qputenv("VARNOQUE_TIKA_URL", "http://127.0.0.1:9/tika");
    WindowTest::SetUp();
  }
};

TEST_F(MainWindowTest, StartsWithTheGettingStartedPanelAndTheComparisonCommandsOff) {
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("Varnoque 2.0"));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Ready."));
  EXPECT_TRUE(Find<QWidget>("Panel2")->isVisible());
  // Row 0 is the taller row above the lines (its height is checked below), so the first compared
  // line is row 1 and a row number equals a line number.
  EXPECT_EQ(Grid().height(), 1);  // collapsed under the panel
  EXPECT_FALSE(Find<QToolButton>("btnUndo")->isEnabled());
  EXPECT_FALSE(Find<QToolButton>("btnNextDiff")->isEnabled());
  EXPECT_TRUE(Find<QToolButton>("btnCompare")->isEnabled());
  EXPECT_FALSE(Find<QAction>("mmEditSelected")->isEnabled());
  // Checked on the action itself, not through a key press, so it holds even before any comparison
  // enables the command.
  EXPECT_EQ(Find<QAction>("mmNextDiff")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
}

// One path on the command line (a file manager's selection) goes into the left box; the status
// line says so and the right box takes the other, typed, and Enter compares.
TEST_F(MainWindowTest, OnePathOpensInTheLeftBoxAndSaysSo) {
  const QString left = Write(QStringLiteral("l.txt"), "a\n");
  const QString right = Write(QStringLiteral("r.txt"), "b\n");
  // The window must be the active one: the keys below go through its window handle to whichever
  // widget has the focus, which must be the right box.
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  Window->OpenWithOnePath(left);
  EXPECT_EQ(Find<QComboBox>("cmbLeft")->currentText(), left);
  EXPECT_EQ(Find<QComboBox>("cmbRight")->currentText(), QString());
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Only one path was given; it is in the left box. Choose the right "
                                                 "file or folder and click Compare."));
  EXPECT_TRUE(Find<QComboBox>("cmbRight")->hasFocus());
  // Each character goes as a key press of its Latin-1 value, so this typing reaches only paths
  // made of such characters, like the test folder's.
  for (const QChar c : right) QTest::keyClick(Window->windowHandle(), c.toLatin1());
  QTest::keyClick(Window->windowHandle(), Qt::Key_Return);
  // Enter starts the comparison; the rows are waited for before the workspace is read.
  WaitForRows();
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"b"}));
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"a"}));
}

TEST_F(MainWindowTest, ComparesTwoFilesEndToEnd) {
  // CompareTexts writes left.txt and right.txt in the test folder, as the save test below reads
  // back. Column 0 holds the line numbers and columns 1 and 2 the left and right texts.
  CompareTexts("one\ntwo\nthree\n", "one\n2\nthree\nfour\n");
  EXPECT_FALSE(Find<QWidget>("Panel2")->isVisible());
  EXPECT_GT(Grid().height(), 100);
  EXPECT_EQ(GridTexts(0), QStringList({"1", "2", "3", "4"}));
  EXPECT_EQ(GridTexts(1), QStringList({"one", "two", "three", ""}));
  EXPECT_EQ(GridTexts(2), QStringList({"one", "2", "three", "four"}));
  // Item 1 is the pair two / 2; the added line four has no left line, so its left cell is the
  // empty string.
  EXPECT_EQ(Window->Workspace().DiffItems()[1].Kind, dkDifferent);
  // The numbers traced: 3 and 4 lines, rows one and three equal, so 2 equal of 4 rows is 50.0%,
  // and the other two rows (two/2 and the added four) are the different lines.
  EXPECT_EQ(Window->StatusText(), QStringLiteral("3 lines (left file) vs 4 lines (right file). "
                                                 "Equal lines: 2 of 4 (50.0%). Different lines: 2."));
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_EQ(Ui.Messages[0].Kind, mkInformation);
  // The box holds the status line's sentences, with CR LF between them instead of spaces and a
  // "Compared:" line first.
  EXPECT_EQ(Ui.Messages[0].Text, QStringLiteral("Compared:\r\n3 lines (left file) vs 4 lines (right file).\r\n"
                                                "Equal lines: 2 of 4 (50.0%).\r\nDifferent lines: 2."));
  EXPECT_TRUE(Find<QToolButton>("btnUndo")->isEnabled());
  EXPECT_TRUE(Find<QAction>("mmEditSelected")->isEnabled());
  // The pointer goes back to the default once the comparison is done.
  EXPECT_EQ(Ui.LastPointer(), crDefault);
}

// Identical files get one box, never two; files that differ get the summary, which the user can
// turn off for good: the status line then reports alone.
TEST_F(MainWindowTest, OneBoxAfterAComparisonAndTheSummaryCanBeTurnedOff) {
  // Both sides are byte for byte the same, CR LF and no final break on each, so only the identical
  // message comes.
  CompareTexts("a\r\nb", "a\r\nb");
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_EQ(Ui.Messages[0].Text, QStringLiteral("The files are identical."));
  Ui.Messages.clear();
  // The guard turns the summary box back on when the test ends, even after a failed expectation,
  // so the stored choice cannot leak into later tests.
  const auto showAgain = qScopeGuard([] { SaveStoredShowSummaryBox(true); });
  // The queued true answers the box's opt-out question in the next comparison that shows the
  // summary: the box is still shown that once.
  Ui.OptOutAnswers.enqueue(true);
  CompareTexts("a\nb\n", "a\nc\n");
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_TRUE(Ui.Messages[0].Text.startsWith(QLatin1String("Compared:")));
  Ui.Messages.clear();
  // With the summary off, the third comparison raises no box at all, and the status line alone
  // carries the count.
  CompareTexts("a\nb\n", "a\nd\n");
  EXPECT_TRUE(Ui.Messages.isEmpty());
  EXPECT_TRUE(Window->StatusText().endsWith(QStringLiteral("Different lines: 1.")));
}

// Equal lines from files in other formats: the box, the summary and the status line say how the
// files differ, and the strip under the grid shows each side's format, marked.
TEST_F(MainWindowTest, FilesThatDifferOnlyInTheirFormatSayHow) {
  // The left side has LF and a final break, the right side CR LF and none, so every line is equal
  // and only the format differs.
  CompareTexts("a\nb\n", "a\r\nb");
  const QString note =
      QStringLiteral("The texts are identical; the files differ in line breaks: LF / CR LF; final line break: yes / no.");
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_EQ(Ui.Messages[0].Text, note);
  EXPECT_TRUE(Window->StatusText().endsWith(QStringLiteral("Different lines: 0. ") + note));
  EXPECT_TRUE(Find<QWidget>("pnlFormats")->isVisible());
  QLabel* left = Find<QLabel>("lblLeftFormat");
  QLabel* right = Find<QLabel>("lblRightFormat");
  EXPECT_EQ(left->text(), QStringLiteral("ANSI/ASCII \u00B7 LF \u00B7 final line break"));
  EXPECT_EQ(right->text(), QStringLiteral("ANSI/ASCII \u00B7 CR LF \u00B7 no final line break"));
  // A marked label gets a background other than the strip's.
  EXPECT_NE(left->palette().color(QPalette::Window), Find<QWidget>("pnlFormats")->palette().color(QPalette::Window));
  // Under their columns, side by side.
  EXPECT_LT(left->geometry().right(), right->geometry().left() + 1);
  // Bytes that no line shows: single lines' breaks in a text of mixed breaks.
  Ui.Clear();
  // Both sides mix CR LF and LF and both end with a break, so no format summary differs; only
  // single lines' breaks do, and the labels are not marked.
  CompareTexts("a\r\nb\nc\r\n", "a\r\nb\r\nc\n");
  EXPECT_EQ(Ui.Messages.value(0).Text, QStringLiteral("The texts are identical; the files differ in their bytes."));
  EXPECT_EQ(left->palette().color(QPalette::Window), Find<QWidget>("pnlFormats")->palette().color(QPalette::Window));
}

// The options that leave differences out are checked in the Compare menu and named in the status
// line; switching one there compares again.
TEST_F(MainWindowTest, IgnoreOptionsAreShownAndSwitchedInTheCompareMenu) {
  // The first pair differs only in the amount of white space, the second really differs, so two
  // lines differ until the option is on.
  CompareTexts("a  b\nx\n", "a b\ny\n");
  // Looked up with findChild rather than Find so that a missing action fails the assertion below
  // instead of being dereferenced.
  QAction* amount = Window->findChild<QAction*>(QStringLiteral("mmIgnore2"));
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->text().remove(QLatin1Char('&')), QStringLiteral("Ignore changes in amount of white space in line"));
  EXPECT_FALSE(amount->isChecked());
  EXPECT_TRUE(Window->StatusText().endsWith(QStringLiteral("Different lines: 2.")));
  // Triggering the checked action compares again; the rows are waited for before the outcome is
  // read.
  amount->trigger();
  WaitForRows();
  EXPECT_TRUE(amount->isChecked());
  EXPECT_TRUE(Workspace().CurrentDiffOptions().IgnoreWsAmount);
  EXPECT_EQ(Workspace().DiffItems()[0].Kind, dkEqual);
  EXPECT_TRUE(Window->StatusText().endsWith(QStringLiteral("Different lines: 1. Ignoring: amount of whitespace.")))
      << Window->StatusText().toStdString();
  // Where only what is ignored differs, the status line says so once.
  CompareTexts("a  b\n", "a b\n");
  EXPECT_TRUE(Window->StatusText().endsWith(
      QStringLiteral("Different lines: 0. The texts differ only in what is ignored: amount of whitespace.")))
      << Window->StatusText().toStdString();
  // Kept for the next start.
  MakeWindow();
  EXPECT_TRUE(Window->findChild<QAction*>(QStringLiteral("mmIgnore2"))->isChecked());
}

TEST_F(MainWindowTest, TwoEmptyFilesHaveNoComparableLines) {
  CompareTexts("", "");
  EXPECT_EQ(Ui.MessageTexts(), QStringList({"The files are identical."}));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("0 lines (left file) vs 0 lines (right file). No comparable lines."));
  // The grid keeps two rows even with no lines, as it does after a failed read below.
  EXPECT_EQ(Grid().RowCount(), 2);
  EXPECT_EQ(Ui.LastPointer(), crDefault);
}

TEST_F(MainWindowTest, TheAutomaticModeRoutesByPathAndContent) {
  Write(QStringLiteral("l/a.txt"), "x");
  Write(QStringLiteral("r/a.txt"), "x");
  Compare(Path(QStringLiteral("l")), Path(QStringLiteral("r")));
  EXPECT_TRUE((Window->Shown().Kind() == ckFolders));
  EXPECT_EQ(Ui.MessageTexts(), QStringList({"The folders are identical (no different files)."}));

  Ui.Clear();
  // A folder against a file is refused with an error rather than compared; the path is named in
  // the platform's separators.
  Compare(Path(QStringLiteral("l")), Path(QStringLiteral("l/a.txt")));
  // The message names the path that is no folder.
  EXPECT_EQ(Ui.MessageTexts(), QStringList({"Both paths must be folders for folder comparison. The right path is not a "
                                            "folder: " + QDir::toNativeSeparators(Path(QStringLiteral("l/a.txt")))}));
  EXPECT_EQ(Ui.Messages[0].Kind, mkError);

  // Two listed extensions that no extractor reads go by their content: text here, bytes below.
  Ui.Clear();
  // The same extension on both sides, but text content, so the pair goes to the text comparison
  // and is found identical.
  Compare(Write(QStringLiteral("a.bin"), "text"), Write(QStringLiteral("b.bin"), "text"));
  EXPECT_EQ(Ui.Messages.value(0).Text, QStringLiteral("The files are identical."));
  Ui.Clear();
  // Six bytes each, equal up to the last: the first difference is at offset 5, counted from 0.
  Compare(Write(QStringLiteral("a.png"), QByteArray("\x89PNG\0\1", 6)), Write(QStringLiteral("b.png"), QByteArray("\x89PNG\0\2", 6)));
  EXPECT_EQ(Ui.MessageTexts(),
            QStringList({"Binary files differ: 6 bytes (left file) vs 6 bytes (right file), first at byte offset 5."}));

  // Binary content on one side is compared byte by byte, with no text commands; text goes to the
  // text comparison.
  Ui.Clear();
  // One side's content alone is enough to make the whole pair binary; the text commands (Save) and
  // the format strip stay off.
  Compare(Write(QStringLiteral("c.txt"), QByteArray("\0\1", 2)), Write(QStringLiteral("d.txt"), "text"));
  const QString binary =
      QStringLiteral("Binary files differ: 2 bytes (left file) vs 4 bytes (right file), first at byte offset 0.");
  EXPECT_EQ(Ui.MessageTexts(), QStringList({binary}));
  EXPECT_EQ(Window->StatusText(), binary);
  EXPECT_FALSE(Find<QToolButton>("btnSaveLeft")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("pnlFormats")->isVisible());
  Ui.Clear();
  // Different extensions with text content on both sides still go to the text comparison.
  Compare(Write(QStringLiteral("a.bin"), "text"), Write(QStringLiteral("d.txt"), "text"));
  EXPECT_EQ(Ui.Messages.value(0).Text, QStringLiteral("The files are identical."));
}

TEST_F(MainWindowTest, EmptyPathBoxesAreRefused) {
  // A box of spaces counts as empty, since the paths are trimmed before use.
  Compare(QStringLiteral("  "), Write(QStringLiteral("a.txt"), "x"));
  EXPECT_EQ(Ui.MessageTexts(), QStringList({"Please select both left and right files or folders."}));
  EXPECT_EQ(Ui.Messages[0].Kind, mkWarning);
  Ui.Clear();
  // The text mode refuses the same boxes with its own wording, which asks for files only.
  Window->RunCommand([this] { Window->miAsTextFiles1Click(); });
  EXPECT_EQ(Ui.MessageTexts(), QStringList({"Please select both left and right files."}));
}

TEST_F(MainWindowTest, TheTextModeNeedsTwoExistingFiles) {
  // One existing and one missing file: the text mode refuses and the start panel stays up.
  Window->SetPaths(Write(QStringLiteral("a.txt"), "x"), Path(QStringLiteral("missing.txt")));
  Window->RunCommand([this] { Window->miAsTextFiles1Click(); });
  EXPECT_EQ(Ui.MessageTexts(), QStringList({"Both paths must be existing files for files comparison."}));
  EXPECT_TRUE(Find<QWidget>("Panel2")->isVisible());
}

TEST_F(MainWindowTest, HistoriesTakeTheTrimmedPathAndTheBoxKeepsItsText) {
  const QString a = Write(QStringLiteral("a.txt"), "x");
  const QString b = Write(QStringLiteral("b.txt"), "x");
  QComboBox* left = Find<QComboBox>("cmbLeft");
  // Spaces around a path are stripped from the history entry, while the box keeps exactly what was
  // typed.
  Compare(QStringLiteral("  ") + a + QStringLiteral(" "), b);
  EXPECT_EQ(left->currentText(), QStringLiteral("  ") + a + QStringLiteral(" "));
  ASSERT_EQ(left->count(), 1);
  EXPECT_EQ(left->itemText(0), a);

  // The text mode keeps an entry's place; the Compare button moves it to the top.
  Compare(b, b);
  EXPECT_EQ(left->itemText(0), b);
  // a was already in the history below b; the text mode compares without moving it up.
  Window->SetPaths(a, b);
  Window->RunCommand([this] { Window->miAsTextFiles1Click(); });
  EXPECT_EQ(left->itemText(0), b);
  EXPECT_EQ(left->itemText(1), a);
  // The same path in other letters replaces the entry at the top, in its new spelling.
  Compare(a.toUpper(), b);
  EXPECT_EQ(left->itemText(0), a.toUpper());
  EXPECT_EQ(left->count(), 2);
}

TEST_F(MainWindowTest, UnsavedChangesAskBeforeTheyAreLost) {
  CompareTexts("a\n", "b\n");
  MakeUnsavedChange();
  Ui.Clear();
  // The queued Cancel answers the question about the unsaved change, so the new pair is neither
  // loaded nor compared and nothing else is shown.
  Ui.SaveChoices.enqueue(scCancel);
  Compare(Write(QStringLiteral("c.txt"), "c\n"), Write(QStringLiteral("d.txt"), "c\n"));
  EXPECT_EQ(Ui.SaveQuestions, QStringList({"Load and compare the specified files?\r\nCurrent changes will be lost."}));
  EXPECT_TRUE(Ui.Messages.isEmpty());
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"a"}));

  // Discard loads the pair from the files written above and leaves no unsaved change behind.
  Ui.SaveChoices.enqueue(scDiscard);
  Compare(Path(QStringLiteral("c.txt")), Path(QStringLiteral("d.txt")));
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"c"}));
  EXPECT_FALSE(Window->Workspace().UnsavedChanges());
}

// Save writes the changed side as Ctrl+S does, then the new comparison goes on.
TEST_F(MainWindowTest, SaveBeforeANewComparisonWritesTheChangesFirst) {
  CompareTexts("a\nb\n", "a\nc\n");
  Window->Workspace().CommitLineEdit(sdLeft, 0, QStringLiteral("A"));
  WaitForRows();
  Ui.Clear();
  Ui.SaveChoices.enqueue(scSave);
  Compare(Write(QStringLiteral("c.txt"), "c\n"), Write(QStringLiteral("d.txt"), "c\n"));
  EXPECT_EQ(Ui.SaveQuestions.size(), 1);
  // The right file keeps its old bytes: only a side with changes is written before the new pair is
  // loaded.
  EXPECT_EQ(Read(Path(QStringLiteral("left.txt"))), QByteArray("A\nb\n"));
  EXPECT_EQ(Read(Path(QStringLiteral("right.txt"))), QByteArray("a\nc\n"));
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"c"}));
}

TEST_F(MainWindowTest, UndoBeforeAnyComparisonBeepsAndAsksNothingLater) {
  // With nothing compared there is nothing to undo, so the command only beeps.
  Window->RunCommand([this] { Window->ActionUndoExecute(); });
  EXPECT_EQ(Ui.Beeps, 1);
  CompareTexts("a\n", "a\n");
  // The refused undo leaves nothing that the next comparison would have to confirm.
  EXPECT_TRUE(Ui.Confirmations.isEmpty());
}

TEST_F(MainWindowTest, NavigationWalksFromBlockToBlockAndCentres) {
  QByteArray left;
  QByteArray right;
  for (int i = 1; i <= 100; ++i) {
    left += "line " + QByteArray::number(i) + "\n";
    right += (i == 3 || i == 4 || i == 100 ? "changed " : "line ") + QByteArray::number(i) + "\n";
  }
  CompareTexts(left, right);
  Window->btnFirstDiffClick();
  EXPECT_EQ(Grid().Row(), 3);
  // Row 3 cannot be centred without scrolling above the first row, so the view stays at the top.
  EXPECT_EQ(Grid().TopRow(), 1);
  Window->btnNextDiffClick();
  EXPECT_EQ(Grid().Row(), 100);
  // The last rows cannot be centred: the grid shows its end.
  EXPECT_EQ(Grid().verticalScrollBar()->value(), Grid().verticalScrollBar()->maximum());
  EXPECT_GT(Grid().TopRow(), 60);
  Window->btnNextDiffClick();
  // No block lies after row 100, so Next only beeps and stays.
  EXPECT_EQ(Ui.Beeps, 1);
  Window->btnPrevDiffClick();
  // Previous lands on row 3, the start of the block, not on row 4 inside it.
  EXPECT_EQ(Grid().Row(), 3);
  Window->btnPrevDiffClick();
  EXPECT_EQ(Ui.Beeps, 2);
  Window->btnLastDiffClick();
  EXPECT_EQ(Grid().Row(), 100);
}

// A changed line taller than the view is shown where it starts to differ, not at its top: the
// difference lies far down a long line.
TEST_F(MainWindowTest, NavigationShowsWhereATallChangedLineDiffers) {
  QByteArray line;
  for (int i = 0; i < 4000; ++i) line += "word" + QByteArray::number(i) + ' ';
  QByteArray changed = line;
  // The offset of "word3000" lies deep inside the line, so the difference is far below the row's
  // top.
  const qsizetype middle = changed.indexOf("word3000");
  // One letter's case is changed, so the two lines differ from that offset only.
  changed[middle] = 'W';
  // The long line is row 2, after the row of "first".
  CompareTexts("first\n" + line + "\nlast\n", "first\n" + changed + "\nlast\n");
  QScrollBar* scroll = Grid().verticalScrollBar();
  Window->btnFirstDiffClick();
  ASSERT_EQ(Grid().Row(), 2);
  ASSERT_GT(Grid().RowHeight(2), Grid().viewport()->height()) << "the row must be taller than the view";
  // The scroll position that First chose is kept, then compared with the one that scrolling to the
  // difference's offset gives.
  const int shown = scroll->value();
  scroll->setValue(0);
  Grid().ScrollToText(ColumnOf(sdLeft), 2, int(middle));  // a 7-bit line: a byte is a code unit
  EXPECT_EQ(shown, scroll->value());
  // Beyond the first row and half the tall row: the view went down to the difference, not to the
  // row's start.
  EXPECT_GT(shown, Grid().RowHeight(1) + Grid().RowHeight(2) / 2) << "the view stayed near the row's top";
}

// With no block at all, First and Last go quietly, while Next and Previous each beep once.
TEST_F(MainWindowTest, OnlyEqualRowsBeepOnNextAndPreviousButNotOnFirstAndLast) {
  CompareTexts("a\nb\n", "a\nb\n");
  Window->btnFirstDiffClick();
  Window->btnLastDiffClick();
  EXPECT_EQ(Ui.Beeps, 0);
  Window->btnNextDiffClick();
  Window->btnPrevDiffClick();
  EXPECT_EQ(Ui.Beeps, 2);
}

// Content is what the left file holds before the comparison, Saved the bytes expected in the saved
// file, and EncName the encoding the status line names.
struct TSaveCase {
  const char* Name;
  QByteArray Content;
  QByteArray Saved;
  const char* EncName;
};

void PrintTo(const TSaveCase& c, std::ostream* out) { *out << c.Name; }

class SaveTest : public MainWindowTest, public ::testing::WithParamInterface<TSaveCase> {};

TEST_P(SaveTest, WritesTheEncodingAndByteOrderMarkTheSideWasReadWith) {
  const TSaveCase& c = GetParam();
  CompareTexts(c.Content, "other\n");
  const QString target = Path(QStringLiteral("saved.txt"));
  // The queued path answers the save chooser, so the left side is written there and not over
  // left.txt.
  Ui.SaveAnswers.enqueue(target);
  Window->RunCommand([this] { Window->btnSaveLeftClick(); });
  EXPECT_EQ(Read(target), c.Saved);
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Left file saved as %1.").arg(QString::fromLatin1(c.EncName)));
  // The chooser is offered the left file's folder and name, recorded as folder, a bar, then name.
  EXPECT_EQ(Ui.SaveRequests.value(0), FDir.path() + QStringLiteral("|left.txt"));
}

// In every case the saved bytes equal the bytes read: the encoding and any byte order mark come
// back as found, and an empty file is named ANSI.
INSTANTIATE_TEST_SUITE_P(
    Encodings, SaveTest,
    ::testing::Values(
        TSaveCase{"AsciiWithLf", "a\nb", "a\nb", "ANSI/ASCII"},
        TSaveCase{"Ansi", "caf\xE9\n", "caf\xE9\n", "ANSI"},
        TSaveCase{"Utf8WithoutBom", "caf\xC3\xA9\r", "caf\xC3\xA9\r", "UTF-8"},
        TSaveCase{"Utf8WithBom", "\xEF\xBB\xBFx\r\n", "\xEF\xBB\xBFx\r\n", "UTF-8 with BOM"},
        TSaveCase{"BomOnly", "\xEF\xBB\xBF", "\xEF\xBB\xBF", "UTF-8 with BOM"},
        TSaveCase{"Utf16Le", QByteArray("\xFF\xFEx\0\r\0\n\0", 8), QByteArray("\xFF\xFEx\0\r\0\n\0", 8), "UTF-16 LE with BOM"},
        TSaveCase{"Utf16Be", QByteArray("\xFE\xFF\0x", 4), QByteArray("\xFE\xFF\0x", 4), "UTF-16 BE with BOM"},
        TSaveCase{"Empty", "", "", "ANSI"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainWindowTest, SavingIsRefusedInFolderModeAndCancellingChangesNothing) {
  CompareTexts("a\n", "b\n");
  MakeUnsavedChange();
  // No path is queued for the chooser, so it is cancelled and the change stays unsaved.
  Window->RunCommand([this] { Window->btnSaveRightClick(); });  // the chooser is cancelled
  EXPECT_TRUE(Window->Workspace().UnsavedChanges());
  Write(QStringLiteral("l/x"), "1");
  Write(QStringLiteral("r/x"), "1");
  // The switch to folders first asks about the unsaved change; Discard lets it go on.
  Ui.SaveChoices.enqueue(scDiscard);
  Compare(Path(QStringLiteral("l")), Path(QStringLiteral("r")));
  Ui.Clear();
  Window->RunCommand([this] { Window->btnSaveLeftClick(); });
  EXPECT_EQ(Ui.MessageTexts(), QStringList({"Save is not available in folder comparison mode."}));
}

TEST_F(MainWindowTest, AFileThatCannotBeDecodedIsReportedAndLeavesNoRows) {
  // A comparison first, so there are rows for the failed one to clear away.
  CompareTexts("a\n", "b\n");
  Ui.Clear();
  Compare(Write(QStringLiteral("bad.txt"), QByteArray("\xFF\xFE\x3D\xD8", 4)), Write(QStringLiteral("ok.txt"), "x"));
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_EQ(Ui.Messages[0].Kind, mkError);
  EXPECT_TRUE(Ui.Messages[0].Text.contains(QLatin1String("bad.txt")));
  EXPECT_TRUE(Window->Workspace().DiffItems().isEmpty());
  EXPECT_EQ(Grid().RowCount(), 2);
}

// A pair above the background size is read while the window stays usable: a progress bar and a
// Cancel button in the status bar, no command that could change or save the empty sides, and
// then the outcome as for any pair; Esc stops the next one.
TEST_F(MainWindowTest, ALargePairOpensWithAProgressBarAndCanBeCancelled) {
  // A limit of one byte puts any pair above the background size, so even this small pair is read
  // in the background.
  Workspace().SetBackgroundOpeningBytes(1);
  const auto waitForOpening = [this] {
    QElapsedTimer clock;
    clock.start();
    while (Window->OpeningInProgress() && clock.elapsed() < 30000) QTest::qWait(5);
    ASSERT_FALSE(Window->OpeningInProgress());
  };
  Window->SetPaths(Write(QStringLiteral("left.txt"), "one\ntwo\nthree\n"), Write(QStringLiteral("right.txt"), "one\n2\nthree\nfour\n"));
  Window->RunCommand([this] { Window->btnCompareClick(); });
  // The command returns while the files are still being read.
  ASSERT_TRUE(Window->OpeningInProgress());
  EXPECT_TRUE(Find<QProgressBar>("pbOpening")->isVisible());
  EXPECT_TRUE(Find<QToolButton>("btnCancelExtraction")->isVisible());
  EXPECT_EQ(Find<QToolButton>("btnCancelExtraction")->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Reading and comparing the files..."));
  EXPECT_FALSE(Find<QToolButton>("btnSaveLeft")->isEnabled());
  // The pointer shows the starting state until the outcome arrives.
  EXPECT_EQ(Ui.LastPointer(), crAppStart);
  Window->RunCommand([this] { Window->btnSaveLeftClick(); });
  // The disabled command can still be run; it beeps and changes nothing, with no message.
  EXPECT_EQ(Ui.Beeps, 1) << "a side still being read was saved";
  EXPECT_TRUE(Ui.Messages.isEmpty());

  waitForOpening();
  EXPECT_FALSE(Find<QProgressBar>("pbOpening")->isVisible());
  EXPECT_FALSE(Find<QToolButton>("btnCancelExtraction")->isVisible());
  EXPECT_EQ(GridTexts(2), QStringList({"one", "2", "three", "four"}));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("3 lines (left file) vs 4 lines (right file). "
                                                 "Equal lines: 2 of 4 (50.0%). Different lines: 2."));
  EXPECT_EQ(Ui.MessageTexts().size(), 1) << "the summary box";
  EXPECT_TRUE(Find<QToolButton>("btnSaveLeft")->isEnabled());
  EXPECT_EQ(Ui.LastPointer(), crDefault);

  Ui.Clear();
  // The same pair again starts a second background opening, which Escape on the grid then stops.
  Window->RunCommand([this] { Window->btnCompareClick(); });
  ASSERT_TRUE(Window->OpeningInProgress());
  QTest::keyClick(Window->Grid(), Qt::Key_Escape);
  EXPECT_FALSE(Window->OpeningInProgress());
  EXPECT_EQ(Window->StatusText(), QStringLiteral("The comparison was cancelled."));
  EXPECT_FALSE(Find<QProgressBar>("pbOpening")->isVisible());
  EXPECT_TRUE(Workspace().DiffItems().isEmpty());
  // The worker's job is let run to its end, and the short wait then lets any result it queued be
  // delivered, so the check below sees whether a late result is dropped.
  QThreadPool::globalInstance()->waitForDone();
  QTest::qWait(20);
  EXPECT_TRUE(Workspace().DiffItems().isEmpty()) << "the cancelled opening's rows arrived";
  EXPECT_TRUE(Ui.Messages.isEmpty());
}

TEST_F(MainWindowTest, RowsGrowWithTheirWrappedText) {
  // Each run of seven letters becomes six and a space, left to right: 400 letters give 57 words of
  // six and one letter left over.
  const QByteArray longLine = QByteArray(400, 'w').replace("wwwwwww", "wwwwww ");
  CompareTexts("short\n" + longLine + "\n", "short\nother\n");
  // A line that fits the cell keeps the base row height.
  EXPECT_EQ(Grid().RowHeight(1), Window->BaseRowHeight());
  // The wrapped lines and the margins above and below them.
  const TCellTextLines lines = MeasureCellText(QString::fromLatin1(longLine), Grid().font(), Grid().ColWidth(1) - 4);
  EXPECT_GT(lines.Count, 2);
  EXPECT_EQ(Grid().RowHeight(2), lines.Height + 4);
  // Row 0 is one and a half base rows high, rounded to the nearest pixel.
  EXPECT_EQ(Grid().RowHeight(0), int(std::nearbyint(1.5 * Window->BaseRowHeight())));
}

TEST_F(MainWindowTest, TheAboutBoxAndTheWebLinks) {
  Window->btnInfoClick();
  ASSERT_EQ(Ui.Messages.size(), 1);
  const QStringList lines = Ui.Messages[0].Text.split(kCrLf);
  EXPECT_EQ(lines.value(0), QStringLiteral("Varnoque"));
  EXPECT_EQ(lines.value(1), QStringLiteral("Version: 2.0"));
  EXPECT_TRUE(lines.value(3).contains(QString::number(QDate::currentDate().year())));
  EXPECT_EQ(lines.value(4), QStringLiteral("Website: www.varnoque.example"));
  // Each link command records its address, in the order of the calls.
  Window->lbHomepageURLClick();
  Window->mmSupportClick();
  Window->mmTutorialClick();
  EXPECT_EQ(Ui.OpenedUrls, QStringList({"https://www.varnoque.example", "https://www.varnoque.example/contact",
                                        "https://www.varnoque.example/redirect/tutorial-varnoque.html"}));
}

TEST_F(MainWindowTest, BrowsingPutsTheChosenPathIntoTheBoxAndLeavesTheHistory) {
  const QString chosen = Write(QStringLiteral("sub/picked.txt"), "x");
  // The typed file does not exist, but its folder does, so the chooser opens in that folder.
  Find<QComboBox>("cmbLeft")->setEditText(Path(QStringLiteral("sub/whatever.txt")));
  Ui.OpenAnswers.enqueue(chosen);
  Window->btnBrowseLeftClick();
  EXPECT_EQ(Ui.OpenFolders.value(0), Path(QStringLiteral("sub")));
  EXPECT_EQ(Find<QComboBox>("cmbLeft")->currentText(), chosen);
  // Browsing fills the box only; nothing goes into the history until a comparison.
  EXPECT_EQ(Find<QComboBox>("cmbLeft")->count(), 0);
  // A folder that does not exist leaves the chooser where it was.
  Find<QComboBox>("cmbLeft")->setEditText(QStringLiteral("/no/such/folder/file.txt"));
  Window->btnBrowseLeftClick();
  // The chooser opens where it was last time, the folder of the file chosen before.
  EXPECT_EQ(Ui.OpenFolders.value(1), Path(QStringLiteral("sub")));
}

}  // namespace
