// The extraction of a comparison's two documents: the Tika server first when it takes the
// connection, the built-in readers on a worker thread otherwise (or when asked), with progress;
// deleting the extraction ends its work without an outcome.

#include "extract/documentextraction.h"
#include "support/documentfixtures.h"
#include "support/httptestserver.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

using namespace documentfixtures;

// Each test points the extraction at the server through VARNOQUE_TIKA_URL and removes the variable
// afterwards, so no test inherits another's address.
class DocumentExtractionTest : public ::testing::Test {
protected:
  void SetUp() override { PointTikaAt(Server.Url(QStringLiteral("/tika")).toString()); }
  void TearDown() override { qunsetenv("VARNOQUE_TIKA_URL"); }
  static void PointTikaAt(const QString& url) { qputenv("VARNOQUE_TIKA_URL", url.toUtf8()); }
  // A port that nothing listens on, so the connection is refused and automatic mode turns to the
  // built-in readers.
  static void NoServer() {
    PointTikaAt(QStringLiteral("http://127.0.0.1:%1/tika").arg(THttpTestServer::UnusedPort()));
  }

  // Writes a one-sheet "Data" spreadsheet with rows of "row r" and r. Two rows read back as "---
  // Sheet 1: Data ---\nrow 0\t0\nrow 1\t1\n".
  QString Spreadsheet(const QString& name, int rows) {
    QList<QStringList> cells;
    for (int r = 0; r < rows; ++r) cells.append({QStringLiteral("row %1").arg(r), QString::number(r)});
    const QString path = FDir.filePath(name);
    WriteZip(path, SpreadsheetParts({{QStringLiteral("Data"), cells}}));
    return path;
  }

  QTemporaryDir FDir;
  THttpTestServer Server;
};

// Records the signals from one extraction. Texts stays empty when Finished does not arrive within
// 30 s.
struct TOutcome {
  QList<int> Chosen;
  QList<int> Progress;
  std::optional<std::pair<TExtraction, TExtraction>> Texts;
};

// The connections are made before Start so no early signal is missed. finished.wait runs the event
// loop for up to 30 s, and Finished's first and second arguments are the left and right results.
TOutcome Extract(TDocumentExtraction& extraction) {
  TOutcome outcome;
  QObject::connect(&extraction, &TDocumentExtraction::ExtractorChosen, [&](TExtractor used) { outcome.Chosen.append(used); });
  QObject::connect(&extraction, &TDocumentExtraction::Progress, [&](int percent) { outcome.Progress.append(percent); });
  QSignalSpy finished(&extraction, &TDocumentExtraction::Finished);
  extraction.Start();
  if (finished.wait(30000))
    outcome.Texts = std::pair(finished.first().at(0).value<TExtraction>(), finished.first().at(1).value<TExtraction>());
  return outcome;
}

// The 3000-row left file gives several progress reports. They must never go down and must end at
// 100, and the readers are announced exactly once.
TEST_F(DocumentExtractionTest, WithoutAServerTheBuiltInReadersReadBothWithProgress) {
  NoServer();
  TDocumentExtraction extraction(Spreadsheet(QStringLiteral("l.xlsx"), 3000), Spreadsheet(QStringLiteral("r.xlsx"), 2), exAutomatic);
  const TOutcome outcome = Extract(extraction);
  ASSERT_TRUE(outcome.Texts);
  EXPECT_EQ(outcome.Chosen, QList<int>{exBuiltIn});
  EXPECT_TRUE(outcome.Texts->first.Success && outcome.Texts->second.Success);
  EXPECT_EQ(outcome.Texts->second.Text, QStringLiteral("--- Sheet 1: Data ---\nrow 0\t0\nrow 1\t1\n"));
  ASSERT_FALSE(outcome.Progress.isEmpty());
  EXPECT_TRUE(std::is_sorted(outcome.Progress.begin(), outcome.Progress.end()));
  EXPECT_EQ(outcome.Progress.last(), 100);
}

// The server takes the connection, so only exTika is announced and both texts are the server's
// answers.
TEST_F(DocumentExtractionTest, AServerThatTakesTheConnectionIsAskedAndTheReadersAreNot) {
  Server.AnswerInTurn("/tika", {THttpAnswer::Text("left"), THttpAnswer::Text("right")});
  TDocumentExtraction extraction(Spreadsheet(QStringLiteral("l.xlsx"), 2), Spreadsheet(QStringLiteral("r.xlsx"), 2), exAutomatic);
  const TOutcome outcome = Extract(extraction);
  ASSERT_TRUE(outcome.Texts);
  EXPECT_EQ(outcome.Chosen, QList<int>{exTika});
  EXPECT_EQ(outcome.Texts->first.Text, QStringLiteral("left"));
  EXPECT_EQ(outcome.Texts->second.Text, QStringLiteral("right"));
  EXPECT_EQ(Server.Requests().size(), 2);
}

// With exBuiltIn requested, the server receives nothing even though it is listening and has
// answers queued.
TEST_F(DocumentExtractionTest, TheBuiltInReadersAskedForLeaveTheServerAlone) {
  Server.AnswerInTurn("/tika", {THttpAnswer::Text("left"), THttpAnswer::Text("right")});
  TDocumentExtraction extraction(Spreadsheet(QStringLiteral("l.xlsx"), 2), Spreadsheet(QStringLiteral("r.xlsx"), 2), exBuiltIn);
  const TOutcome outcome = Extract(extraction);
  ASSERT_TRUE(outcome.Texts);
  EXPECT_EQ(outcome.Chosen, QList<int>{exBuiltIn});
  EXPECT_TRUE(outcome.Texts->first.Success);
  EXPECT_TRUE(Server.Requests().isEmpty());
}

// A side the readers cannot read fails alone; the other side is still read.
TEST_F(DocumentExtractionTest, ASideThatFailsLeavesTheOtherRead) {
  // A zip holding only an entry "x" cannot be read as a .doc, so that side fails and is marked as
  // needing a server, while the right side still succeeds.
  NoServer();
  const QString doc = FDir.filePath(QStringLiteral("old.doc"));
  WriteZip(doc, {{"x", "y"}});
  TDocumentExtraction extraction(doc, Spreadsheet(QStringLiteral("r.xlsx"), 1), exAutomatic);
  const TOutcome outcome = Extract(extraction);
  ASSERT_TRUE(outcome.Texts);
  EXPECT_FALSE(outcome.Texts->first.Success);
  EXPECT_TRUE(outcome.Texts->first.NeedsServer);
  EXPECT_TRUE(outcome.Texts->second.Success);
}

// The extraction is destroyed at the end of the block, right after its first progress report.
// waitForDone waits for the worker in the global pool to stop, and qWait(50) delivers any queued
// signal, so Finished must never have fired.
TEST_F(DocumentExtractionTest, DeletedWhileTheReadersWorkItEndsWithoutAnOutcome) {
  const QString big = Spreadsheet(QStringLiteral("big.xlsx"), 100000);
  bool finished = false;
  {
    TDocumentExtraction extraction(big, big, exBuiltIn);
    QObject::connect(&extraction, &TDocumentExtraction::Finished, [&] { finished = true; });
    QSignalSpy progress(&extraction, &TDocumentExtraction::Progress);
    extraction.Start();
    ASSERT_TRUE(progress.wait(30000));
  }
  // The worker stops at its next piece; its news reaches nothing.
  EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
  QTest::qWait(50);
  EXPECT_FALSE(finished);
}

}  // namespace
