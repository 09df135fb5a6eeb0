// The Tika exchange against the test server: what is sent, and how each kind of answer becomes
// an extraction result.

#include "extract/documentextraction.h"
#include "extract/tikaclient.h"
#include "extract/unreadablefile.h"
#include "support/httptestserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One document sent to the server, its answer awaited here.
TExtraction ExtractTextWithTika(const QString& path) {
  // The endpoint and limits are read from the environment at this call, so each test's qputenv
  // takes effect for the request built here.
  TTikaRequest request(path, TikaEndpoint(), TikaLimits());
  // The spy is attached before Start so that a Finished emitted early is still recorded.
  QSignalSpy finished(&request, &TTikaRequest::Finished);
  request.Start();
  // The wait spins the event loop for up to 60 s, and the request only makes progress while it
  // does.
  EXPECT_TRUE(finished.wait(60000));
  // After a failed wait the spy is empty, so a default TExtraction is returned and the following
  // expectations fail on their values instead of indexing an empty list.
  return finished.isEmpty() ? TExtraction() : finished.first().at(0).value<TExtraction>();
}

// Each test gets a fresh test server and scratch folder; SetUp points the client at the server's
// /tika with a 5000 ms read time-out, and TearDown removes both variables so they do not outlive
// the test.
class TikaClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    qputenv("VARNOQUE_TIKA_URL", Server.Url(QStringLiteral("/tika")).toString().toUtf8());
    qputenv("VARNOQUE_TIKA_TIMEOUT_MS", "5000");
  }
  void TearDown() override {
    qunsetenv("VARNOQUE_TIKA_URL");
    qunsetenv("VARNOQUE_TIKA_TIMEOUT_MS");
  }

  // Returns the full path; an open failure is only reported, and the test then goes on with
  // whatever the file holds.
  QString Write(const QString& name, const QByteArray& content) {
    QFile file(FDir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
  }

  // Queues the answer for /tika and sends a small file; its content does not matter to the answer
  // tests.
  TExtraction Extract(const THttpAnswer& answer) {
    Server.Answer("/tika", answer);
    return ExtractTextWithTika(Write(QStringLiteral("doc.pdf"), "%PDF-1.4 body"));
  }

  QTemporaryDir FDir;
  THttpTestServer Server;
};

// Every byte value, a NUL and bytes that are no valid UTF-8: the body must arrive untouched.
QByteArray BinaryDocument() {
  // 300 rounds of 256 bytes give 76,800 bytes; each round XORs the values with the round number,
  // so every round holds each byte value once, NUL included, in a different order.
  QByteArray bytes;
  for (int round = 0; round < 300; ++round)
    for (int value = 0; value < 256; ++value) bytes.append(char(value ^ round));
  return bytes;
}

// Exactly one PUT to /tika is expected, with both headers and a Content-Length equal to the file's
// size.
TEST_F(TikaClientTest, SendsTheWholeFileInOnePutWithBothHeaders) {
  const QByteArray document = BinaryDocument();
  Server.Answer("/tika", THttpAnswer::Text("text"));
  const TExtraction result = ExtractTextWithTika(Write(QStringLiteral("doc.pdf"), document));
  EXPECT_TRUE(result.Success);
  const QList<THttpRequest> requests = Server.Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].Method, "PUT");
  EXPECT_EQ(requests[0].Target, "/tika");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(requests[0].Header("Accept"), "text/plain; charset=utf-8");
  EXPECT_EQ(requests[0].Header("Content-Length"), QByteArray::number(document.size()));
  // Compared with == so that a mismatch prints one line instead of dumping both 76,800-byte
  // arrays.
  EXPECT_TRUE(requests[0].Body == document) << "the body differs from the file's bytes";
}

// Sixteen copies make 1,228,800 bytes; both the length and every byte are checked.
TEST_F(TikaClientTest, ALargeFileArrivesWhole) {
  QByteArray document;
  for (int i = 0; i < 16; ++i) document += BinaryDocument();
  Server.Answer("/tika", THttpAnswer::Text("text"));
  EXPECT_TRUE(ExtractTextWithTika(Write(QStringLiteral("big.pdf"), document)).Success);
  ASSERT_EQ(Server.Requests().size(), 1);
  EXPECT_EQ(Server.Requests()[0].Body.size(), document.size());
  EXPECT_TRUE(Server.Requests()[0].Body == document);
}

// A zero-length file still produces one request.
TEST_F(TikaClientTest, AnEmptyFileIsSentWithAnEmptyBody) {
  Server.Answer("/tika", THttpAnswer::Text("text"));
  EXPECT_TRUE(ExtractTextWithTika(Write(QStringLiteral("empty.pdf"), QByteArray())).Success);
  ASSERT_EQ(Server.Requests().size(), 1);
  EXPECT_EQ(Server.Requests()[0].Body, QByteArray());
}

// Name becomes the test's name through the generator below, so it must stay a valid gtest
// identifier; Success, Text and Error are the expected fields of the result.
struct TAnswerCase {
  const char* Name;
  THttpAnswer Answer;
  bool Success;
  QString Text;
  QString Error;
};

// The status line is replaced verbatim, so the client's handling of a missing or empty reason
// phrase can be checked.
THttpAnswer WithStatusLine(const QByteArray& statusLine, const QByteArray& body = "details") {
  THttpAnswer answer = THttpAnswer::Text(body);
  answer.StatusLine = statusLine;
  return answer;
}

// Chunked framing, so the client must reassemble the body from its pieces.
THttpAnswer Chunked(const QByteArray& body) {
  THttpAnswer answer = THttpAnswer::Text(body);
  answer.Framing = hfChunked;
  answer.PieceSize = 3;
  return answer;
}

// The headers are replaced by one Content-Type naming a charset; the UTF-8 case shows that the
// named charset is not used for decoding.
THttpAnswer NamingCharset(const QByteArray& body, const QByteArray& charset) {
  THttpAnswer answer = THttpAnswer::Text(body);
  answer.Headers = {{"Content-Type", "text/plain; charset=" + charset}};
  return answer;
}

// gtest prints the case by its name instead of its bytes.
void PrintTo(const TAnswerCase& c, std::ostream* os) { *os << c.Name; }

class TikaAnswerTest : public TikaClientTest, public ::testing::WithParamInterface<TAnswerCase> {};

TEST_P(TikaAnswerTest, BecomesTheExtractionResult) {
  const TExtraction result = Extract(GetParam().Answer);
  EXPECT_EQ(result.Success, GetParam().Success);
  EXPECT_EQ(result.Text, GetParam().Text);
  EXPECT_EQ(result.Error, GetParam().Error);
}

// An empty 200 body and a 204 both fail with an empty Error; error statuses give "HTTP error
// (code): " plus the status line with its trailing space dropped, as the 503 case shows, and a 302
// is reported rather than followed.
INSTANTIATE_TEST_SUITE_P(
    Answers, TikaAnswerTest,
    ::testing::Values(
        TAnswerCase{"CrLfText", THttpAnswer::Text("one\r\ntwo\r\n"), true, "one\r\ntwo\r\n", ""},
        TAnswerCase{"ChunkedText", Chunked("one\ntwo"), true, "one\ntwo", ""},
        TAnswerCase{"TextUntilClose",
                    [] {
                      // With hfUntilClose the body is delimited only by the server closing the
                      // connection.
                      THttpAnswer a = THttpAnswer::Text("until close");
                      a.Framing = hfUntilClose;
                      return a;
                    }(),
                    true, "until close", ""},
        TAnswerCase{"Utf8WhateverTheCharsetSays", NamingCharset("Gr\xC3\xBC\xC3\x9F" "e", "ISO-8859-1"), true,
                    QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"), ""},
        TAnswerCase{"LeadingByteOrderMarkDropped", THttpAnswer::Text("\xEF\xBB\xBFtext"), true, "text", ""},
        TAnswerCase{"EmptySuccessBody", THttpAnswer::Text(""), false, "", ""},
        TAnswerCase{"NoContent", THttpAnswer::Text("", 204, "No Content"), false, "", ""},
        TAnswerCase{"UnprocessableEntity", THttpAnswer::Text("bad", 422, "Unprocessable Entity"), false, "",
                    "HTTP error (422): HTTP/1.1 422 Unprocessable Entity"},
        TAnswerCase{"ServerError", THttpAnswer::Text("", 500, "Internal Server Error"), false, "",
                    "HTTP error (500): HTTP/1.1 500 Internal Server Error"},
        TAnswerCase{"StatusLineWithoutReason", WithStatusLine("HTTP/1.1 422"), false, "",
                    "HTTP error (422): HTTP/1.1 422"},
        TAnswerCase{"StatusLineWithEmptyReason", WithStatusLine("HTTP/1.1 503 "), false, "",
                    "HTTP error (503): HTTP/1.1 503"},
        TAnswerCase{"RedirectIsNotFollowed", THttpAnswer::Redirect(302, "/elsewhere"), false, "",
                    "HTTP error (302): HTTP/1.1 302 Found"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Only a body is set, so no charset is named, and the text is still decoded as UTF-8.
TEST_F(TikaClientTest, AnswerWithoutCharsetIsUtf8) {
  THttpAnswer answer;
  answer.Body = "\xE2\x82\xAC 5";
  const TExtraction result = Extract(answer);
  EXPECT_TRUE(result.Success);
  EXPECT_EQ(result.Text, QString::fromUtf8("\xE2\x82\xAC 5"));
}

// Failures of the exchange itself carry "Error:" and the platform's message.
struct TFailureCase {
  // Every failure case expects the same outcome, so only the answer varies.
  const char* Name;
  THttpAnswer Answer;
};

void PrintTo(const TFailureCase& c, std::ostream* os) { *os << c.Name; }

class TikaFailureTest : public TikaClientTest, public ::testing::WithParamInterface<TFailureCase> {};

// 300 ms replaces SetUp's 5000 ms to keep the failing cases short, and TearDown clears it; "Error:
// " is 7 characters, so a longer Error carries a message.
TEST_P(TikaFailureTest, IsReportedWithTheFailuresMessage) {
  qputenv("VARNOQUE_TIKA_TIMEOUT_MS", "300");
  const TExtraction result = Extract(GetParam().Answer);
  EXPECT_FALSE(result.Success);
  EXPECT_TRUE(result.Text.isEmpty());
  EXPECT_TRUE(result.Error.startsWith(QLatin1String("Error: "))) << result.Error.toStdString();
  EXPECT_GT(result.Error.size(), 7) << "the failure's message is missing";
  // A connection dropped before any answer may be tried once more by the HTTP client itself.
  EXPECT_GE(Server.Requests().size(), 1);
}

// The 3000 ms delay is ten times the 300 ms time-out used with it.
THttpAnswer Late() {
  THttpAnswer answer = THttpAnswer::Text("too late");
  answer.DelayMs = 3000;
  return answer;
}

// A 2000-byte body that stops after 1000 bytes for stallMs and then ends as ending says; the cases
// pair -1 with keep-alive and 0 with a close or a reset.
THttpAnswer StallingHalfWay(THttpEnding ending, int stallMs) {
  THttpAnswer answer = THttpAnswer::Text(QByteArray(2000, 'x'));
  answer.StallAfter = 1000;
  answer.StallMs = stallMs;
  answer.Ending = ending;
  return answer;
}

INSTANTIATE_TEST_SUITE_P(Failures, TikaFailureTest,
                         ::testing::Values(TFailureCase{"AnswerLaterThanTheTimeout", Late()},
                                           TFailureCase{"NeverAnswered", THttpAnswer::Silence(heKeepAlive)},
                                           TFailureCase{"BodyStallsHalfWay", StallingHalfWay(heKeepAlive, -1)},
                                           TFailureCase{"BodyEndsShort", StallingHalfWay(heClose, 0)},
                                           TFailureCase{"ResetHalfWay", StallingHalfWay(heReset, 0)},
                                           TFailureCase{"ClosedUnanswered", THttpAnswer::Silence(heClose)},
                                           TFailureCase{"ResetUnanswered", THttpAnswer::Silence(heReset)}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Only the late answer yields this exact wording.
TEST_F(TikaClientTest, TheTimeoutIsNamedAsSuch) {
  qputenv("VARNOQUE_TIKA_TIMEOUT_MS", "300");
  EXPECT_EQ(Extract(Late()).Error, QStringLiteral("Error: Read timed out."));
}

// The time-out limits each wait for data, not the whole transfer: a slow but steady answer
// that takes longer in total than the time-out arrives whole.
TEST_F(TikaClientTest, ASteadyAnswerOutlastsTheTimeout) {
  // Ten 2-byte pieces 100 ms apart take about 1000 ms in total, past the 400 ms time-out, while
  // each gap stays under it.
  qputenv("VARNOQUE_TIKA_TIMEOUT_MS", "400");
  THttpAnswer answer = THttpAnswer::Text(QByteArray(20, 'y'));
  answer.PieceSize = 2;
  answer.PieceDelayMs = 100;
  const TExtraction result = Extract(answer);
  EXPECT_TRUE(result.Success) << result.Error.toStdString();
  EXPECT_EQ(result.Text, QString(20, u'y'));
}

// The port comes from UnusedPort, so nothing listens there and the platform's refusal message is
// passed through.
TEST_F(TikaClientTest, NoServerListening) {
  qputenv("VARNOQUE_TIKA_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(THttpTestServer::UnusedPort()) + "/tika");
  const TExtraction result = ExtractTextWithTika(Write(QStringLiteral("doc.pdf"), "x"));
  EXPECT_FALSE(result.Success);
  EXPECT_EQ(result.Error, QStringLiteral("Error: Connection refused"));
}

// Neither the missing file nor the unreadable one may reach the server; the second must report
// exactly "Permission denied".
TEST_F(TikaClientTest, AFileThatCannotBeOpenedIsNotSent) {
  const QString missing = FDir.filePath(QStringLiteral("missing.pdf"));
  const TExtraction gone = ExtractTextWithTika(missing);
  EXPECT_FALSE(gone.Success);
  EXPECT_FALSE(gone.Error.isEmpty());

  const QString locked = Write(QStringLiteral("locked.pdf"), "secret");
  ASSERT_TRUE(unreadable::MakeUnreadable(locked));
  unreadable::TPermissionsHonoured honoured;
  const TExtraction denied = ExtractTextWithTika(locked);
  EXPECT_FALSE(denied.Success);
  EXPECT_EQ(denied.Error, QStringLiteral("Permission denied"));
  EXPECT_TRUE(Server.Requests().isEmpty());
}

// However slowly the server answers, the exchange ends at its deadline: a byte every 100 ms
// never meets the read time-out.
TEST_F(TikaClientTest, ATrickleEndsAtTheDeadline) {
  // 200 bytes at 100 ms each would take about 20 s, so only the 1000 ms deadline ends the
  // exchange; the variable is unset right after the call so later tests see the default.
  qputenv("VARNOQUE_TIKA_DEADLINE_MS", "1000");
  QElapsedTimer clock;
  clock.start();
  const TExtraction result = Extract(THttpAnswer::Trickle(QByteArray(200, 't'), 100));
  qunsetenv("VARNOQUE_TIKA_DEADLINE_MS");
  EXPECT_FALSE(result.Success);
  // The 1000 ms deadline is reported in whole seconds.
  EXPECT_EQ(result.Error, QStringLiteral("Error: The server did not complete its answer within 1 seconds."));
  // Two seconds of slack beyond the deadline for start-up and scheduling.
  EXPECT_LT(clock.elapsed(), 1000 + 2000);
}

// Deleting a request ends its exchange at once, and no result follows.
TEST_F(TikaClientTest, ARequestEndsAtOnceWhenDeleted) {
  // The silent answer keeps the exchange open; waiting for the request makes sure the exchange is
  // under way before the delete.
  Server.Answer("/tika", THttpAnswer::Silence());
  auto* request = new TTikaRequest(Write(QStringLiteral("doc.pdf"), "x"), TikaEndpoint(), TikaLimits());
  QSignalSpy finished(request, &TTikaRequest::Finished);
  request->Start();
  ASSERT_TRUE(Server.WaitForRequests(1));
  QElapsedTimer clock;
  clock.start();
  // The delete must return within 500 ms, and the 200 ms wait afterwards shows that no Finished is
  // emitted.
  delete request;
  EXPECT_LT(clock.elapsed(), 500);
  QTest::qWait(200);
  EXPECT_TRUE(finished.isEmpty());
}

// Both documents, the left one first, the right one also when the left one failed.
TEST_F(TikaClientTest, TheDocumentsAreAskedForInTurn) {
  // The first request gets a 500 and the second "right"; Finished carries the left result as
  // argument 0 and the right as argument 1, and the bodies in order show which file was sent
  // first.
  Server.AnswerInTurn("/tika", {THttpAnswer::Text("", 500, "Internal Server Error"), THttpAnswer::Text("right")});
  TDocumentExtraction extraction(Write(QStringLiteral("l.pdf"), "L"), Write(QStringLiteral("r.pdf"), "R"), exTika);
  QSignalSpy finished(&extraction, &TDocumentExtraction::Finished);
  extraction.Start();
  ASSERT_TRUE(finished.wait(10000));
  const auto left = finished.first().at(0).value<TExtraction>();
  const auto right = finished.first().at(1).value<TExtraction>();
  EXPECT_EQ(left.Error, QStringLiteral("HTTP error (500): HTTP/1.1 500 Internal Server Error"));
  EXPECT_TRUE(right.Success);
  EXPECT_EQ(right.Text, QStringLiteral("right"));
  ASSERT_EQ(Server.Requests().size(), 2);
  EXPECT_EQ(Server.Requests()[0].Body, "L");
  EXPECT_EQ(Server.Requests()[1].Body, "R");
}

// Defaults: port 9998, path /tika, scheme http, 30000 ms read time-out, 120000 ms deadline and 128
// MiB (134,217,728 bytes); a non-number or a negative value falls back to the default.
TEST(TikaSettingsTest, EndpointAndLimitDefaults) {
  qunsetenv("VARNOQUE_TIKA_URL");
  qunsetenv("VARNOQUE_TIKA_TIMEOUT_MS");
  qunsetenv("VARNOQUE_TIKA_DEADLINE_MS");
  EXPECT_EQ(TikaEndpoint().port(), 9998);
  EXPECT_EQ(TikaEndpoint().path(), QStringLiteral("/tika"));
  EXPECT_EQ(TikaEndpoint().scheme(), QStringLiteral("http"));
  EXPECT_EQ(TikaLimits().ReadTimeoutMs, 30000);
  EXPECT_EQ(TikaLimits().DeadlineMs, 120000);
  EXPECT_EQ(TikaLimits().MaxBytes, qint64(128) << 20);
  qputenv("VARNOQUE_TIKA_TIMEOUT_MS", "nonsense");
  qputenv("VARNOQUE_TIKA_DEADLINE_MS", "-5");
  EXPECT_EQ(TikaLimits().ReadTimeoutMs, 30000);
  EXPECT_EQ(TikaLimits().DeadlineMs, 120000);
  qunsetenv("VARNOQUE_TIKA_TIMEOUT_MS");
  qunsetenv("VARNOQUE_TIKA_DEADLINE_MS");
}

}  // namespace
