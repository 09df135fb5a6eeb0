// Document comparison in the window, end to end against the test server standing in for Tika:
// the requests, the two sides, the failure reports, saving, and a window that stays usable while
// it waits for the server, with a wait that can be cancelled at once.

#include "extract/unreadablefile.h"
#include "settings/keystoresettings.h"
#include "support/documentfixtures.h"
#include "support/httptestserver.h"
#include "support/windowfixture.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The hint for a side that failed for want of a server.
QString Hint() {
  return QStringLiteral("No Apache Tika server answers at %1. The section \"Documents\" of the Varnoque README tells "
                        "how to start one.")
      .arg(qEnvironmentVariable("VARNOQUE_TIKA_URL"));
}

class DocumentComparisonTest : public WindowTest {
protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English));
    PointTikaAt(Server.Url(QStringLiteral("/tika")).toString());
    qputenv("VARNOQUE_TIKA_TIMEOUT_MS", "5000");
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    qunsetenv("VARNOQUE_TIKA_URL");
    qunsetenv("VARNOQUE_TIKA_TIMEOUT_MS");
  }

  static void PointTikaAt(const QString& url) { qputenv("VARNOQUE_TIKA_URL", url.toUtf8()); }

  // The server answers the left document first, then the right one.
  void Answers(const THttpAnswer& left, const THttpAnswer& right) { Server.AnswerInTurn("/tika", {left, right}); }

  // Two documents with listed extensions: the Compare button sends them to the server.
  void CompareDocuments(const QByteArray& left = "%PDF left", const QByteArray& right = "PK right") {
    FLeftPath = Write(QStringLiteral("left.pdf"), left);
    FRightPath = Write(QStringLiteral("right.docx"), right);
    Compare(FLeftPath, FRightPath);
  }

  // The hint follows only where a server was missing. The status line keeps the box's messages
  // apart on its one line, and the strip of formats says nothing of a side that was never read.
  void ExpectFailureReported(const QString& failure, bool hint = false) {
    EXPECT_EQ(Window->StatusText(), QString(failure).replace(kCrLf, QStringLiteral(" \u00B7 ")));
    const char* const labels[] = {"lblLeftFormat", "lblRightFormat"};
    for (const TSide side : {sdLeft, sdRight}) {
      const bool read = failure.contains(side == sdLeft ? QLatin1String("Left: OK") : QLatin1String("Right: OK"));
      EXPECT_EQ(Find<QLabel>(labels[side])->text().isEmpty(), !read) << labels[side];
    }
    ASSERT_EQ(Ui.Messages.size(), 1) << Ui.MessageTexts().join(" | ").toStdString();
    EXPECT_EQ(Ui.Messages[0].Kind, mkWarning);
    EXPECT_EQ(Ui.Messages[0].Text, hint ? failure + kCrLf + kCrLf + Hint() : failure);
    EXPECT_TRUE(Window->Workspace().DiffItems().isEmpty());
    EXPECT_EQ(Grid().RowCount(), 2) << "the grid shows one empty row";
    EXPECT_EQ(GridTexts(1), QStringList({""}));
    EXPECT_FALSE(Window->Workspace().UnsavedChanges());
    EXPECT_EQ(Window->Workspace().UndoCount(), 0);
    EXPECT_EQ(Ui.LastPointer(), crDefault);
    EXPECT_TRUE(Find<QToolButton>("btnSaveLeft")->isEnabled()) << "the commands stay enabled";
  }

  THttpTestServer Server;
  QString FLeftPath;
  QString FRightPath;
};

TEST_F(DocumentComparisonTest, TheExtractedTextsBecomeTheTwoSides) {
  Answers(THttpAnswer::Text("one\r\ntwo\r\nthree\r\n"), THttpAnswer::Text("one\nTWO\nthree"));
  const QByteArray left("%PDF-1.7\0\xFF\xFE binary\r\n", 20);
  const QByteArray right("PK\x03\x04\0\0 zipped\n", 15);
  CompareDocuments(left, right);

  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"one", "two", "three"}));
  EXPECT_EQ(Window->Workspace().Lines(sdRight), QStringList({"one", "TWO", "three"}));
  EXPECT_EQ(GridTexts(1), QStringList({"one", "two", "three"}));
  EXPECT_EQ(GridTexts(2), QStringList({"one", "TWO", "three"}));
  for (TSide side : {sdLeft, sdRight}) {
    EXPECT_EQ(Window->Workspace().EncName(side), QStringLiteral("UTF-8 with BOM"));
    EXPECT_TRUE(Window->Workspace().HasBOM(side));
  }
  EXPECT_FALSE((Window->Shown().Kind() == ckFolders));
  EXPECT_TRUE(Find<QToolButton>("btnUndo")->isEnabled());
  EXPECT_TRUE(Window->StatusText().startsWith(QLatin1String("3 lines (left file) vs 3 lines (right file). ")));
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_TRUE(Ui.Messages[0].Text.startsWith(QLatin1String("Compared:")));

  const QList<THttpRequest> requests = Server.Requests();
  ASSERT_EQ(requests.size(), 2);
  for (const THttpRequest& request : requests) {
    EXPECT_EQ(request.Method, "PUT");
    EXPECT_EQ(request.Target, "/tika");
    EXPECT_EQ(request.Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(request.Header("Accept"), "text/plain; charset=utf-8");
  }
  EXPECT_TRUE(requests[0].Body == left);
  EXPECT_TRUE(requests[1].Body == right);
}

TEST_F(DocumentComparisonTest, IdenticalTextsSayItInOneBox) {
  Answers(THttpAnswer::Text("same\r\ntext"), THttpAnswer::Text("same\ntext\n"));
  Window->SetPaths(Write(QStringLiteral("a.txt"), "one"), Write(QStringLiteral("b.txt"), "two"));
  Window->RunCommand([this] { Window->miAsComplexDocumentsegPDFDOCXetcwithTIKA1Click(); });
  WaitForExtraction();
  EXPECT_EQ(Server.Requests().size(), 2) << "the menu entry sends even text files to the server";
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_EQ(Ui.Messages[0].Text, QStringLiteral("The files are identical."));
}

// Saving a document's text proposes a name of its own beside the document, never the document.
TEST_F(DocumentComparisonTest, SavingProposesTheDocumentsNameWithTxtAppended) {
  Answers(THttpAnswer::Text("left text"), THttpAnswer::Text("right text"));
  CompareDocuments();
  Window->RunCommand([this] { Window->btnSaveLeftClick(); });  // cancelled
  Window->RunCommand([this] { Window->btnSaveRightClick(); });
  EXPECT_EQ(Ui.SaveRequests, QStringList({FDir.path() + QStringLiteral("|left.pdf.txt"),
                                          FDir.path() + QStringLiteral("|right.docx.txt")}));
  EXPECT_EQ(Read(FLeftPath), QByteArray("%PDF left"));
}

// The extracted text's own line breaks are kept.
TEST_F(DocumentComparisonTest, ASavedSideIsUtf8WithAByteOrderMark) {
  Answers(THttpAnswer::Text("Gr\xC3\xBC\xC3\x9F" "e\nzwei"), THttpAnswer::Text("other"));
  CompareDocuments();
  const QString target = Path(QStringLiteral("saved.txt"));
  Ui.SaveAnswers.enqueue(target);
  Window->RunCommand([this] { Window->btnSaveLeftClick(); });
  EXPECT_EQ(Read(target), QByteArray("\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e\nzwei"));
}

struct TFailureCase {
  const char* Name;
  THttpAnswer Left;
  THttpAnswer Right;
  QString Failure;
  QStringList LeftLines;
  QStringList RightLines;
};

THttpAnswer RawStatus(const QByteArray& statusLine) {
  THttpAnswer answer = THttpAnswer::Text("no");
  answer.StatusLine = statusLine;
  return answer;
}

THttpAnswer Late() {
  THttpAnswer answer = THttpAnswer::Text("late");
  answer.DelayMs = 3000;
  return answer;
}

// A byte every 100 ms: each read comes in time, the whole answer never does.
THttpAnswer Trickling() { return THttpAnswer::Trickle(QByteArray(100, 't'), 100); }

const QString kBeyondTheDeadline = QStringLiteral("Error: The server did not complete its answer within 1 seconds.");

void PrintTo(const TFailureCase& c, std::ostream* os) { *os << c.Name; }

class DocumentFailureTest : public DocumentComparisonTest, public ::testing::WithParamInterface<TFailureCase> {
protected:
  void TearDown() override {
    qunsetenv("VARNOQUE_TIKA_DEADLINE_MS");
    DocumentComparisonTest::TearDown();
  }
};

TEST_P(DocumentFailureTest, IsReportedForBothSides) {
  qputenv("VARNOQUE_TIKA_TIMEOUT_MS", "300");
  qputenv("VARNOQUE_TIKA_DEADLINE_MS", "1000");
  Answers(GetParam().Left, GetParam().Right);
  CompareDocuments();
  EXPECT_EQ(Server.Requests().size(), 2) << "both sides are always requested";
  ExpectFailureReported(GetParam().Failure);
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), GetParam().LeftLines);
  EXPECT_EQ(Window->Workspace().Lines(sdRight), GetParam().RightLines);
  // A side without text still stands for its document: saving it never proposes the document.
  Window->RunCommand([this] { Window->btnSaveLeftClick(); });
  Window->RunCommand([this] { Window->btnSaveRightClick(); });
  EXPECT_EQ(Ui.SaveRequests, QStringList({FDir.path() + QStringLiteral("|left.pdf.txt"),
                                          FDir.path() + QStringLiteral("|right.docx.txt")}));
}

// The text copied into a side whose extraction failed is saved beside the document, not over it.
TEST_F(DocumentComparisonTest, TextCopiedIntoAFailedSideIsNotSavedOverTheDocument) {
  Answers(THttpAnswer::Text("a\nb"), THttpAnswer::Text("{}", 422, "Unprocessable Entity"));
  CompareDocuments();
  Window->RunCommand([this] { Window->btnAllLeftDiffsToRightClick(); });
  while (Window->RecomputationInProgress()) QTest::qWait(5);
  Ui.SaveAnswers.enqueue(FRightPath + QStringLiteral(".txt"));
  Window->RunCommand([this] { Window->mmSaveClick(); });
  EXPECT_EQ(Ui.SaveRequests, QStringList({FDir.path() + QStringLiteral("|right.docx.txt")}));
  EXPECT_EQ(Read(FRightPath), QByteArray("PK right"));
  EXPECT_EQ(Read(FRightPath + QStringLiteral(".txt")), QByteArray("\xEF\xBB\xBF" "a\nb\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DocumentFailureTest,
    ::testing::Values(
        TFailureCase{"RightUnprocessable", THttpAnswer::Text("a\nb"),
                     THttpAnswer::Text("{}", 422, "Unprocessable Entity"),
                     "Comparison failed.\r\nLeft: OK\r\nRight: HTTP error (422): HTTP/1.1 422 Unprocessable Entity",
                     {"a", "b"}, {}},
        TFailureCase{"LeftFailsRightIsStillAsked", RawStatus("HTTP/1.1 500"), THttpAnswer::Text("r"),
                     "Comparison failed.\r\nLeft: HTTP error (500): HTTP/1.1 500\r\nRight: OK", {}, {"r"}},
        TFailureCase{"NoTextExtracted", THttpAnswer::Text(""), THttpAnswer::Text("r"),
                     "Comparison failed.\r\nLeft: \r\nRight: OK", {}, {"r"}},
        TFailureCase{"BothTooSlow", Late(), Late(),
                     "Comparison failed.\r\nLeft: Error: Read timed out.\r\nRight: Error: Read timed out.", {}, {}},
        TFailureCase{"BothTrickleBeyondTheDeadline", Trickling(), Trickling(),
                     "Comparison failed.\r\nLeft: " + kBeyondTheDeadline + "\r\nRight: " + kBeyondTheDeadline, {},
                     {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Compare > Document Text > Apache Tika Server: a missing server is the failure, with the hint.
TEST_F(DocumentComparisonTest, NoServerListeningWhenTikaIsChosen) {
  PointTikaAt(QStringLiteral("http://127.0.0.1:%1/tika").arg(THttpTestServer::UnusedPort()));
  Find<QAction>("mmExtractor_tika")->trigger();
  CompareDocuments();
  Find<QAction>("mmExtractor_auto")->trigger();
  ExpectFailureReported(
      QStringLiteral("Comparison failed.\r\nLeft: Error: Connection refused\r\nRight: Error: Connection refused"), true);
}

// Without a server the built-in readers read the documents; the status line says so, and the
// changed sentence is a changed row.
TEST_F(DocumentComparisonTest, WithoutAServerTheBuiltInReadersReadTheDocuments) {
  if (!documentfixtures::HavePandoc()) GTEST_SKIP() << "pandoc is not installed";
  PointTikaAt(QStringLiteral("http://127.0.0.1:%1/tika").arg(THttpTestServer::UnusedPort()));
  FLeftPath = Write(QStringLiteral("left.odt"), "");
  FRightPath = Write(QStringLiteral("right.odt"), "");
  ASSERT_TRUE(documentfixtures::MakeSampleDocument(FLeftPath, QStringLiteral("first")));
  ASSERT_TRUE(documentfixtures::MakeSampleDocument(FRightPath, QStringLiteral("second")));
  Compare(FLeftPath, FRightPath);
  EXPECT_TRUE(Window->StatusText().startsWith(
      QLatin1String("10 lines (left file) vs 10 lines (right file). Text read by the built-in readers. Equal lines: ")))
      << Window->StatusText().toStdString();
  const QStringList left = Window->Workspace().Lines(sdLeft);
  QStringList changed;
  for (const TDiffItem& item : Window->Workspace().DiffItems())
    if (item.Kind != dkEqual) changed.append(left.value(item.LeftIndex));
  EXPECT_EQ(changed, QStringList{"Last words of the first document."});
  EXPECT_TRUE(Server.Requests().isEmpty());
}

// The choice is kept for the user, beside the language.
TEST_F(DocumentComparisonTest, TheChosenExtractorIsKept) {
  Find<QAction>("mmExtractor_builtin")->trigger();
  EXPECT_EQ(StoredExtractorName(), QStringLiteral("builtin"));
  EXPECT_TRUE(Find<QAction>("mmExtractor_builtin")->isChecked());
  EXPECT_FALSE(Find<QAction>("mmExtractor_auto")->isChecked());
  Find<QAction>("mmExtractor_auto")->trigger();
  EXPECT_EQ(StoredExtractorName(), QStringLiteral("auto"));
}

TEST_F(DocumentComparisonTest, AFileThatCannotBeOpened) {
  Answers(THttpAnswer::Text("r"), THttpAnswer::Text("unused"));
  FLeftPath = Write(QStringLiteral("left.pdf"), "locked");
  FRightPath = Write(QStringLiteral("right.pdf"), "open");
  ASSERT_TRUE(unreadable::MakeUnreadable(FLeftPath));
  {
    unreadable::TPermissionsHonoured honoured;
    Compare(FLeftPath, FRightPath);
  }
  ExpectFailureReported(QStringLiteral("Comparison failed.\r\nLeft: Permission denied\r\nRight: OK"));
  ASSERT_EQ(Server.Requests().size(), 1) << "only the right file is sent";
  EXPECT_EQ(Server.Requests()[0].Body, "open");
}

TEST_F(DocumentComparisonTest, AFailureAfterASuccessLeavesNoOldRows) {
  Answers(THttpAnswer::Text("a\nb"), THttpAnswer::Text("a\nc"));
  CompareDocuments();
  ASSERT_EQ(Window->Workspace().DiffItems().size(), 2);
  Ui.Clear();
  Answers(THttpAnswer::Text("x"), THttpAnswer::Text("", 503, "Service Unavailable"));
  CompareDocuments();
  ExpectFailureReported(
      QStringLiteral("Comparison failed.\r\nLeft: OK\r\nRight: HTTP error (503): HTTP/1.1 503 Service Unavailable"));
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"x"}));
}

// While the server works, the window takes input: the busy pointer, the status line and the
// Cancel button tell what goes on, and input reaches the window as it comes, through the window
// system's queue as a real key press does.
class WaitingWindowTest : public DocumentComparisonTest {
protected:
  // Starts the comparison of two documents without waiting for it.
  void StartDocuments() {
    FLeftPath = Write(QStringLiteral("left.pdf"), "%PDF left");
    FRightPath = Write(QStringLiteral("right.pdf"), "%PDF right");
    Window->SetPaths(FLeftPath, FRightPath);
    Window->RunCommand([this] { Window->btnCompareClick(); });
  }
  void ServerNeverAnswers() { Server.Answer("/tika", THttpAnswer::Silence()); }
  void QueueKey(int key, Qt::KeyboardModifiers modifiers) {
    using Wsi = QWindowSystemInterface;
    Wsi::handleKeyEvent<Wsi::AsynchronousDelivery>(Window->windowHandle(), QEvent::KeyPress, key, modifiers);
    Wsi::handleKeyEvent<Wsi::AsynchronousDelivery>(Window->windowHandle(), QEvent::KeyRelease, key, modifiers);
  }
  QToolButton* CancelButton() { return Find<QToolButton>("btnCancelExtraction"); }
  void ExpectTheWaitOver() {
    EXPECT_FALSE(Window->ExtractionInProgress());
    EXPECT_FALSE(CancelButton()->isVisible());
    EXPECT_EQ(Ui.LastPointer(), crDefault);
  }
};

TEST_F(WaitingWindowTest, TheWindowTakesInputWhileTheServerWorks) {
  THttpAnswer slow = THttpAnswer::Text("a");
  slow.DelayMs = 1500;
  Server.AnswerInTurn("/tika", {slow, THttpAnswer::Text("a")});
  QElapsedTimer clock;
  clock.start();
  StartDocuments();
  EXPECT_LT(clock.elapsed(), 1000) << "the Compare command waited for the server";
  ASSERT_TRUE(Window->ExtractionInProgress());
  EXPECT_EQ(Ui.LastPointer(), crAppStart);
  // The server takes the connection first: then the status line names it.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Window->StatusText() == QStringLiteral("Extracting the documents' text with TIKA..."); }, 1000))
      << Window->StatusText().toStdString();
  EXPECT_TRUE(CancelButton()->isVisible());
  EXPECT_EQ(CancelButton()->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(Grid().RowCount(), 2) << "the sides are empty while their texts are awaited";

  // Undo finds nothing to undo and beeps, while the server still works.
  QueueKey(Qt::Key_Z, Qt::ControlModifier);
  QTest::qWait(300);
  EXPECT_TRUE(Window->ExtractionInProgress());
  EXPECT_EQ(Ui.Beeps, 1) << "the key waited for the server";

  WaitForExtraction();
  ExpectTheWaitOver();
  EXPECT_EQ(Ui.MessageTexts().size(), 1);  // identical
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"a"}));
  EXPECT_EQ(Server.Requests().size(), 2);
}

// The Cancel button, and Esc, end the wait at once; the right document is not sent.
class CancelTest : public WaitingWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CancelTest, EndsTheWaitAtOnce) {
  ServerNeverAnswers();
  StartDocuments();
  ASSERT_TRUE(Server.WaitForRequests(1));
  QSignalSpy ended(Window.get(), &TfrmMain::ExtractionEnded);
  QElapsedTimer clock;
  clock.start();
  if (GetParam()) QueueKey(Qt::Key_Escape, Qt::NoModifier);
  else QTest::mouseClick(CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(!ended.isEmpty() || ended.wait(5000));
  EXPECT_LT(clock.elapsed(), 1000);
  ExpectTheWaitOver();
  EXPECT_EQ(Window->StatusText(), QStringLiteral("The document comparison was cancelled."));
  EXPECT_TRUE(Ui.Messages.isEmpty());
  EXPECT_TRUE(Window->Workspace().Lines(sdLeft).isEmpty());
  EXPECT_TRUE(Window->Workspace().Lines(sdRight).isEmpty());
  QTest::qWait(300);
  EXPECT_EQ(Server.Requests().size(), 1) << "the right document was sent after all";
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Escape" : "CancelButton"); });

// The built-in readers work on a worker thread: the status line tells how far they are, and the
// Cancel button ends the reading at once.
TEST_F(WaitingWindowTest, TheBuiltInReadingShowsProgressAndCancels) {
  PointTikaAt(QStringLiteral("http://127.0.0.1:%1/tika").arg(THttpTestServer::UnusedPort()));
  QList<QStringList> rows;
  for (int r = 0; r < 100000; ++r) rows.append({QStringLiteral("row %1").arg(r), QString::number(r)});
  FLeftPath = Write(QStringLiteral("left.xlsx"), "");
  FRightPath = Write(QStringLiteral("right.xlsx"), "");
  for (const QString& path : {FLeftPath, FRightPath})
    documentfixtures::WriteZip(path, documentfixtures::SpreadsheetParts({{QStringLiteral("Data"), rows}}));
  Window->SetPaths(FLeftPath, FRightPath);
  Window->RunCommand([this] { Window->btnCompareClick(); });
  ASSERT_TRUE(Window->ExtractionInProgress());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Window->StatusText().startsWith(QLatin1String("Reading the documents' text with the built-in readers... ")); },
      5000))
      << Window->StatusText().toStdString();
  QSignalSpy ended(Window.get(), &TfrmMain::ExtractionEnded);
  QTest::mouseClick(CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(!ended.isEmpty() || ended.wait(5000));
  ExpectTheWaitOver();
  EXPECT_EQ(Window->StatusText(), QStringLiteral("The document comparison was cancelled."));
  EXPECT_TRUE(Window->Workspace().Lines(sdLeft).isEmpty());
  EXPECT_TRUE(Ui.Messages.isEmpty());
}

// Another comparison started meanwhile takes the place of the one that waits.
TEST_F(WaitingWindowTest, ANewComparisonTakesThePlaceOfOneThatWaits) {
  ServerNeverAnswers();
  StartDocuments();
  ASSERT_TRUE(Server.WaitForRequests(1));
  CompareTexts("a\n", "b\n");
  ExpectTheWaitOver();
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"a"}));
  EXPECT_EQ(Window->Workspace().Lines(sdRight), QStringList({"b"}));
  QTest::qWait(300);
  EXPECT_EQ(Window->Workspace().Lines(sdLeft), QStringList({"a"}));
  EXPECT_EQ(Server.Requests().size(), 1);
}

TEST_F(WaitingWindowTest, TheWindowClosesWhileItWaits) {
  ServerNeverAnswers();
  StartDocuments();
  ASSERT_TRUE(Server.WaitForRequests(1));
  Window.reset();
  QTest::qWait(100);
}

}  // namespace
