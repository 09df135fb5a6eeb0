// File > Save writes each side with unsaved changes back to its own file, and the caption names
// the compared files and marks the sides with unsaved changes.

#include "support/httptestserver.h"
#include "support/windowfixture.h"

#include "text/standardinput.h"

#include <QLocale>

#include <unistd.h>

namespace {

// Left: UTF-8 with a byte-order mark and CR LF; right: ANSI with LF and no final line break.
const QByteArray kLeft = "\xEF\xBB\xBFone\r\ntwo\r\nthree\r\n";
const QByteArray kRight = "one\ncaf\xE9\nthree";

class SaveInPlaceTest : public WindowTest {
protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English));
    WindowTest::SetUp();
  }

  void CompareFiles(const QString& leftName = QStringLiteral("left.py")) {
    FLeftPath = Write(leftName, kLeft);
    FRightPath = Write(QStringLiteral("right.py"), kRight);
    Compare(FLeftPath, FRightPath);
    Ui.Clear();
  }
  QPlainTextEdit& Editor() { return *Window->CellEditor(); }
  // Types a text over the line in a cell and keeps it with Enter.
  void Edit(int row, int col, const QString& text) {
    Grid().SetRow(row);
    Grid().SetCol(col);
    QTest::keyClick(&Grid(), Qt::Key_F2);
    ASSERT_TRUE(Editor().isVisible());
    Editor().selectAll();
    Editor().insertPlainText(text);
    QTest::keyClick(&Editor(), Qt::Key_Return);
    WaitForRows();
  }
  void PressCtrlS() { QTest::keyClick(&Grid(), Qt::Key_S, Qt::ControlModifier); }
  QString Caption() const { return Window->windowTitle(); }

  QString FLeftPath;
  QString FRightPath;
};

struct TSaveCase {
  const char* Name;
  bool ChangeLeft;
  bool ChangeRight;
};

void PrintTo(const TSaveCase& c, std::ostream* os) { *os << c.Name; }

class SaveInPlaceSidesTest : public SaveInPlaceTest, public ::testing::WithParamInterface<TSaveCase> {};

TEST_P(SaveInPlaceSidesTest, WritesTheChangedSidesInTheirOwnFormatAndNothingElse) {
  const TSaveCase& c = GetParam();
  CompareFiles();
  if (c.ChangeLeft) Edit(2, 1, QStringLiteral("zwei"));
  if (c.ChangeRight) Edit(2, 2, QStringLiteral("th\u00E9"));
  const QString statusBefore = Window->StatusText();
  PressCtrlS();

  EXPECT_EQ(Read(FLeftPath), c.ChangeLeft ? QByteArray("\xEF\xBB\xBFone\r\nzwei\r\nthree\r\n") : kLeft);
  EXPECT_EQ(Read(FRightPath), c.ChangeRight ? QByteArray("one\nth\xE9\nthree") : kRight);
  EXPECT_FALSE(Workspace().UnsavedChanges());
  EXPECT_TRUE(Ui.Messages.isEmpty()) << Ui.MessageTexts().join(" | ").toStdString();
  EXPECT_TRUE(Ui.Confirmations.isEmpty());
  EXPECT_TRUE(Ui.SaveRequests.isEmpty()) << "no chooser for a file's own side";
  EXPECT_EQ(Ui.Beeps, 0);
  QStringList saved;
  if (c.ChangeLeft) saved << QDir::toNativeSeparators(FLeftPath);
  if (c.ChangeRight) saved << QDir::toNativeSeparators(FRightPath);
  EXPECT_EQ(Window->StatusText(), saved.isEmpty() ? statusBefore : QStringLiteral("Saved: ") + saved.join(", "));
}

INSTANTIATE_TEST_SUITE_P(Sides, SaveInPlaceSidesTest,
                         ::testing::Values(TSaveCase{"Left", true, false}, TSaveCase{"Right", false, true},
                                           TSaveCase{"Both", true, true}, TSaveCase{"None", false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SaveInPlaceTest, TypingStillInTheEditorIsSavedAndAnOpenEditorWithoutTypingIsNoChange) {
  CompareFiles();
  Grid().SetRow(1);
  Grid().SetCol(1);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(Editor().isVisible());
  EXPECT_FALSE(Workspace().UnsavedChanges());
  EXPECT_EQ(Read(FLeftPath), kLeft);
  EXPECT_EQ(Workspace().UndoCount(), 0);

  Editor().selectAll();
  QTest::keyClicks(&Editor(), QStringLiteral("uno"));
  QTest::keyClick(&Editor(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(Editor().isVisible());
  EXPECT_EQ(Read(FLeftPath), QByteArray("\xEF\xBB\xBFuno\r\ntwo\r\nthree\r\n"));
  EXPECT_FALSE(Workspace().UnsavedChanges());
  WaitForRows();
  // The rows of the edit came before the note of what was saved, which stays.
  QCoreApplication::processEvents();
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Saved: ") + QDir::toNativeSeparators(FLeftPath));
}

// An undo of a change to one side leaves the other side's file alone when saving.
TEST_F(SaveInPlaceTest, AfterAnUndoOnlyTheSideItChangedIsSaved) {
  // The right file mixes line breaks: writing it would change its bytes.
  FLeftPath = Write(QStringLiteral("left.py"), "a\nb\n");
  FRightPath = Write(QStringLiteral("right.py"), "a\r\nB\nc\r\n");
  Compare(FLeftPath, FRightPath);
  Edit(2, 1, QStringLiteral("x"));
  Edit(2, 1, QStringLiteral("y"));
  QTest::keyClick(&Grid(), Qt::Key_Z, Qt::ControlModifier);
  WaitForRows();
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0 - *left.py : right.py"));
  PressCtrlS();
  EXPECT_EQ(Read(FLeftPath), QByteArray("a\nx\n"));
  EXPECT_EQ(Read(FRightPath), QByteArray("a\r\nB\nc\r\n"));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Saved: ") + QDir::toNativeSeparators(FLeftPath));
  // Undone back to the text the file holds: nothing is left to save.
  Edit(2, 1, QStringLiteral("z"));
  QTest::keyClick(&Grid(), Qt::Key_Z, Qt::ControlModifier);
  WaitForRows();
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0 - left.py : right.py"));
  EXPECT_FALSE(Workspace().UnsavedChanges());
}

TEST_F(SaveInPlaceTest, KeepsTheFilesPermissionsAndWritesThroughALink) {
  const QString target = Write(QStringLiteral("real.py"), kLeft);
  FLeftPath = Path(QStringLiteral("link.py"));
  ASSERT_TRUE(QFile::link(target, FLeftPath));
  const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(target, permissions));
  Compare(FLeftPath, Write(QStringLiteral("right.py"), kRight));
  Edit(2, 1, QStringLiteral("zwei"));
  PressCtrlS();
  EXPECT_TRUE(QFileInfo(FLeftPath).isSymLink()) << "the link was replaced by a file";
  EXPECT_EQ(Read(target), QByteArray("\xEF\xBB\xBFone\r\nzwei\r\nthree\r\n"));
  EXPECT_EQ(QFile::permissions(target), permissions | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// The right side is saved even though the left one fails, and the status line says so.
TEST_F(SaveInPlaceTest, AFileThatCannotBeWrittenKeepsItsSideUnsaved) {
  CompareFiles(QStringLiteral("gone/left.py"));
  Edit(2, 1, QStringLiteral("zwei"));
  Edit(2, 2, QStringLiteral("drei"));
  // The left file's folder is now a file: no one, not even an administrator, can write there.
  ASSERT_TRUE(QDir(Path(QStringLiteral("gone"))).removeRecursively());
  Write(QStringLiteral("gone"), "a file");
  PressCtrlS();
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_EQ(Ui.Messages[0].Kind, mkError);
  EXPECT_TRUE(Ui.Messages[0].Text.startsWith(QStringLiteral("Cannot write the file"))) << Ui.Messages[0].Text.toStdString();
  EXPECT_TRUE(Workspace().SideHasUnsavedChanges(sdLeft));
  EXPECT_EQ(Read(FRightPath), QByteArray("one\ndrei\nthree"));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Saved: ") + QDir::toNativeSeparators(FRightPath));
  EXPECT_TRUE(Caption().contains(QStringLiteral("*left.py")));
}

// The path typed is the file meant: " a.txt" beside "a.txt" is " a.txt".
TEST_F(SaveInPlaceTest, APathWithBlanksThatExistsIsTheFileSaved) {
  FLeftPath = Write(QStringLiteral(" a.txt"), "one\ntwo\n");
  const QString trimmed = Write(QStringLiteral("a.txt"), "other\n");
  FRightPath = Write(QStringLiteral("right.py"), kRight);
  Compare(FLeftPath, FRightPath);
  Edit(2, 1, QStringLiteral("zwei"));
  PressCtrlS();
  EXPECT_EQ(Read(FLeftPath), QByteArray("one\nzwei\n"));
  EXPECT_EQ(Read(trimmed), QByteArray("other\n"));
}

// A line with a byte that did not decode, opened in the editor and closed unchanged, or edited
// elsewhere, keeps the byte.
TEST_F(SaveInPlaceTest, AByteThatDidNotDecodeSurvivesTheEditor) {
  FLeftPath = Write(QStringLiteral("left.txt"), "caf\xC3\xA9 \xE9t\xC3\xA9\n");
  FRightPath = Write(QStringLiteral("right.txt"), "x\n");
  Compare(FLeftPath, FRightPath);
  Grid().SetRow(1);
  Grid().SetCol(1);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_TRUE(Editor().isVisible());
  QTest::keyClick(&Editor(), Qt::Key_End);
  QTest::keyClicks(&Editor(), QStringLiteral("!"));
  QTest::keyClick(&Editor(), Qt::Key_Return);
  WaitForRows();
  PressCtrlS();
  EXPECT_EQ(Read(FLeftPath), QByteArray("caf\xC3\xA9 \xE9t\xC3\xA9!\n"));
}

TEST_F(SaveInPlaceTest, CharactersTheAnsiSideCannotHoldAskFirst) {
  CompareFiles();
  Edit(2, 2, QStringLiteral("\u20AC\u4E2D"));  // the euro fits Windows-1252, the ideograph does not
  Ui.ConfirmAnswers.enqueue(false);
  PressCtrlS();
  EXPECT_EQ(Ui.Confirmations.size(), 1);
  EXPECT_EQ(Read(FRightPath), kRight) << "declined: nothing written";
  EXPECT_TRUE(Workspace().SideHasUnsavedChanges(sdRight));
  Ui.ConfirmAnswers.enqueue(true);
  PressCtrlS();
  EXPECT_EQ(Read(FRightPath), QByteArray("one\n\xE2\x82\xAC\xE4\xB8\xAD\nthree"));
  EXPECT_FALSE(Workspace().UnsavedChanges());
}

TEST_F(SaveInPlaceTest, NothingHappensWithoutAComparisonOrInAFolderComparison) {
  PressCtrlS();
  Write(QStringLiteral("l/a.txt"), "x");
  Write(QStringLiteral("r/a.txt"), "y");
  Compare(Path(QStringLiteral("l")), Path(QStringLiteral("r")));
  Ui.Clear();
  PressCtrlS();
  Window->RunCommand([this] { Window->mmSaveClick(); });
  EXPECT_TRUE(Ui.Messages.isEmpty());
  EXPECT_EQ(Ui.Beeps, 0);
  EXPECT_FALSE(Find<QAction>("mmSave")->isEnabled());
}

// A document's extracted text is not the document: Save asks for a name, proposing the
// document's name with ".txt", and leaves the document alone.
TEST_F(SaveInPlaceTest, ADocumentsTextIsSavedUnderANewName) {
  THttpTestServer server;
  qputenv("VARNOQUE_TIKA_URL", server.Url(QStringLiteral("/tika")).toString().toUtf8());
  server.AnswerInTurn("/tika", {THttpAnswer::Text("one\ntwo\n"), THttpAnswer::Text("one\n2\n")});
  const QByteArray pdf("%PDF-1.7 binary", 15);
  const QString document = Write(QStringLiteral("report.pdf"), pdf);
  Compare(document, Write(QStringLiteral("other.pdf"), "%PDF other"));
  qunsetenv("VARNOQUE_TIKA_URL");
  ASSERT_EQ(Workspace().LeftLines(), QStringList({"one", "two"}));
  Edit(2, 1, QStringLiteral("zwei"));
  Ui.Clear();
  const QString text = Path(QStringLiteral("report.pdf.txt"));
  Ui.SaveAnswers.enqueue(text);
  PressCtrlS();
  EXPECT_EQ(Ui.SaveRequests, QStringList({QDir::toNativeSeparators(FDir.path()) + QStringLiteral("|report.pdf.txt")}));
  EXPECT_EQ(Read(document), pdf);
  EXPECT_EQ(Read(text), QByteArray("\xEF\xBB\xBFone\nzwei\n"));
  EXPECT_FALSE(Workspace().UnsavedChanges());
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Saved: ") + QDir::toNativeSeparators(text));
  // The text file is that side's file from now on.
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0 - report.pdf.txt : other.pdf"));
  EXPECT_EQ(Find<QComboBox>("cmbLeft")->currentText(), QDir::toNativeSeparators(text));
  Edit(1, 1, QStringLiteral("eins"));
  Ui.SaveRequests.clear();
  PressCtrlS();
  EXPECT_TRUE(Ui.SaveRequests.isEmpty()) << "Ctrl+S writes the text file";
  EXPECT_EQ(Read(text), QByteArray("\xEF\xBB\xBF" "eins\nzwei\n"));
}

// A side read from standard input has no file of its own: its copy goes with the program, so
// Save asks for a name and leaves the copy alone.
TEST_F(SaveInPlaceTest, AStandardInputSideIsSavedUnderANewName) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "one\ntwo\n", 8), 8);
  ::close(ends[1]);
  const TStandardInputCopy input(ends[0]);
  ::close(ends[0]);
  Compare(input.Path(), Write(QStringLiteral("right.txt"), "one\n2\n"));
  Edit(2, 1, QStringLiteral("zwei"));
  Ui.Clear();
  const QString saved = Path(QStringLiteral("from-input.txt"));
  Ui.SaveAnswers.enqueue(saved);
  PressCtrlS();
  EXPECT_EQ(Ui.SaveRequests.size(), 1);
  EXPECT_EQ(Read(input.Path()), QByteArray("one\ntwo\n"));
  EXPECT_EQ(Read(saved), QByteArray("one\nzwei\n"));
  EXPECT_FALSE(Workspace().UnsavedChanges());
}

TEST_F(SaveInPlaceTest, TheCaptionFollowsTheComparisonAndTheUnsavedSides) {
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0"));
  CompareFiles();
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0 - left.py : right.py"));
  Edit(2, 1, QStringLiteral("zwei"));
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0 - *left.py : right.py"));
  Edit(2, 2, QStringLiteral("drei"));
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0 - *left.py : *right.py"));
  Ui.SaveAnswers.enqueue(Path(QStringLiteral("elsewhere.py")));
  Window->RunCommand([this] { Window->btnSaveRightClick(); });
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0 - *left.py : elsewhere.py")) << "Save As names the new file";
  PressCtrlS();
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0 - left.py : elsewhere.py"));
  EXPECT_EQ(Read(FRightPath), kRight) << "the loaded file was left alone";
  // Undo takes back the right side's edit: that side no longer holds what its file holds.
  QTest::keyClick(&Grid(), Qt::Key_Z, Qt::ControlModifier);
  WaitForRows();
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0 - left.py : *elsewhere.py"));
  PressCtrlS();
  EXPECT_EQ(Read(Path(QStringLiteral("elsewhere.py"))), kRight);

  Write(QStringLiteral("old/a.txt"), "x");
  Write(QStringLiteral("new/a.txt"), "y");
  Ui.SaveChoices.enqueue(scDiscard);
  Window->SetPaths(Path(QStringLiteral("old")), Path(QStringLiteral("new/")));
  Window->RunCommand([this] { Window->miAsFolders1Click(); });
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0 - old : new"));
  // A text comparison that cannot load leaves the program's title alone.
  Compare(FLeftPath, Path(QStringLiteral("new")));
  Window->SetPaths(FLeftPath, Write(QStringLiteral("bad.txt"), QByteArray("\xFF\xFE\x3D\xD8", 4)));
  Window->RunCommand([this] { Window->miAsTextFiles1Click(); });
  EXPECT_EQ(Caption(), QStringLiteral("Varnoque 2.0"));
}

}  // namespace
