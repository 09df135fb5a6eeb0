// `varnoque --compare` on documents, the built program against the test server: the listing on
// success, exit status 2 with both sides' results on stderr when an extraction fails.

#include "extract/unreadablefile.h"
#include "support/httptestserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The hint for a side that failed for want of a server.
QString Hint(const QString& url) {
  // Builds the text the command prints after an empty line when a side failed for want of a
  // server. The URL must be the same one that Run passed in VARNOQUE_TIKA_URL, so tests hand it
  // TikaUrl.
  return QStringLiteral("No Apache Tika server answers at %1. The section \"Documents\" of the Varnoque README tells "
                        "how to start one.")
      .arg(url);
}

// Holds one finished run of the program: its exit status, and its standard output and error
// decoded as UTF-8.
struct TRun {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

class DocumentCommandTest : public ::testing::Test {
protected:
  // Creates or overwrites the file in the temporary directory and returns its full path. A failed
  // open is only recorded as a test failure, so the test goes on and the program is handed a path
  // that may not exist.
  QString Write(const char* name, const QByteArray& content) {
    QFile file(FDir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
  }

  // Runs the built binary with the given arguments and returns its outcome. LANG and LC_ALL are
  // forced to C.UTF-8 so messages and output decoding do not depend on the machine. TikaUrl is
  // read at call time, so a test that reassigns it before calling Run points the program
  // elsewhere.
  TRun Run(const QStringList& arguments, bool honourPermissions = false) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("VARNOQUE_TIKA_URL"), TikaUrl);
    // A 300 ms read timeout means an answer delayed by 3000 ms, as Late() gives, fails as "Read
    // timed out." long before the 60 s wait below runs out.
    environment.insert(QStringLiteral("VARNOQUE_TIKA_TIMEOUT_MS"), QStringLiteral("300"));
    process.setProcessEnvironment(environment);
    // Applied only when the caller asks for it; only the test with the unreadable file does.
    if (honourPermissions) unreadable::HonourPermissionsIn(process);
    process.start(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"), arguments);
    // If the program outlasts 60 s, the failure is recorded, but the exit code and output are
    // still read and compared.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  // The failure report as the command prints it: the side results and, when a server was
  // missing, an empty line and the hint.
  QString Report(const QString& left, const QString& right, bool hint = false) const {
    // For example, Report("OK", "Permission denied") gives "varnoque: Comparison failed.\nLeft:
    // OK\nRight: Permission denied\n". With hint set, "\n", the hint for TikaUrl and "\n" follow.
    return QStringLiteral("varnoque: Comparison failed.\nLeft: %1\nRight: %2\n").arg(left, right) +
           (hint ? QStringLiteral("\n") + Hint(TikaUrl) + QStringLiteral("\n") : QString());
  }

  // Members are built in declaration order, so Server must come before TikaUrl, whose initializer
  // asks the server for its URL.
  QTemporaryDir FDir;
  THttpTestServer Server;
  QString TikaUrl = Server.Url(QStringLiteral("/tika")).toString();
};

// The two answers end lines differently (CRLF with a final break, LF without), yet both split into
// two lines: "one","two" against "one","six". Row 1 is equal, so its change starts are -1. Row 2
// changes all 3 characters at offset 0 on each side. Exit status 1 marks a difference.
TEST_F(DocumentCommandTest, DocumentModeListsTheExtractedLines) {
  Server.AnswerInTurn("/tika", {THttpAnswer::Text("one\r\ntwo\r\n"), THttpAnswer::Text("one\nsix")});
  const QString left = Write("l.txt", "left bytes");
  const QString right = Write("r.txt", "right bytes");
  const TRun run = Run({"--compare", left, right, "--mode", "documents", "--format", "tsv"});
  EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
  EXPECT_EQ(run.Out,
            "row\tleft\tright\tkind\tleft_change_start\tleft_change_len\tright_change_start\tright_change_len\tmoved\n"
            "1\t0\t0\tequal\t-1\t0\t-1\t0\t\n"
            "2\t1\t1\tdifferent\t0\t3\t0\t3\t\n");
  // The bodies show the left file is sent before the right one.
  const QList<THttpRequest> requests = Server.Requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].Body, "left bytes");
  EXPECT_EQ(requests[1].Body, "right bytes");
  for (const THttpRequest& request : requests) {
    EXPECT_EQ(request.Method, "PUT");
    EXPECT_EQ(request.Path, "/tika");
    EXPECT_EQ(request.Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(request.Header("Accept"), "text/plain; charset=utf-8");
  }
}

// The contents are plain text, yet ".pdf" and the upper-case ".DOCX" both send their file to the
// server. "same\r\n" and "same" each give one line, so the files are equal and the exit status is
// 0.
TEST_F(DocumentCommandTest, AutomaticModeSendsTwoListedExtensions) {
  Server.AnswerInTurn("/tika", {THttpAnswer::Text("same\r\n"), THttpAnswer::Text("same")});
  const QString left = Write("l.pdf", "plain text, but a listed extension");
  const QString right = Write("r.DOCX", "also plain");
  const TRun run = Run({"--compare", left, right, "--mode", "auto"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(Server.Requests().size(), 2);
  EXPECT_TRUE(run.Out.endsWith(QLatin1String("1 lines (left file) vs 1 lines (right file). "
                                             "Equal lines: 1 of 1 (100.0%). Different lines: 0.\n")))
      << run.Out.toStdString();
}

// No --mode is given, and only one of the two extensions is listed, so the files are compared as
// they are and the server receives nothing.
TEST_F(DocumentCommandTest, AutomaticModeComparesUnlistedTextDirectly) {
  const TRun run = Run({"--compare", Write("l.pdf", "a\n"), Write("r.txt", "a\n")});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_TRUE(Server.Requests().isEmpty());
}

// One scripted pair of server answers, together with the result text the report must show for each
// side.
struct TFailureCase {
  const char* Name;
  THttpAnswer Left;
  THttpAnswer Right;
  QString LeftResult;
  QString RightResult;
};

// The 3000 ms delay is ten times the 300 ms timeout that Run sets.
THttpAnswer Late() {
  THttpAnswer answer = THttpAnswer::Text("late");
  answer.DelayMs = 3000;
  return answer;
}

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const TFailureCase& c, std::ostream* os) { *os << c.Name; }

class DocumentCommandFailureTest : public DocumentCommandTest, public ::testing::WithParamInterface<TFailureCase> {};

// The same failure is checked once per mode. Each run uses up both queued answers, so they are
// queued again after it. The request count must grow by 2, which shows that a failing side does
// not stop the other side from being asked.
TEST_P(DocumentCommandFailureTest, ExitsWithTroubleAndBothResults) {
  Server.AnswerInTurn("/tika", {GetParam().Left, GetParam().Right});
  for (const char* mode : {"documents", "auto"}) {
    const qsizetype before = Server.Requests().size();
    const TRun run = Run({"--compare", Write("l.pdf", "L"), Write("r.xlsx", "R"), "--mode", mode});
    EXPECT_EQ(run.ExitCode, 2) << mode;
    EXPECT_EQ(run.Err, Report(GetParam().LeftResult, GetParam().RightResult)) << mode;
    EXPECT_TRUE(run.Out.isEmpty()) << mode;
    EXPECT_EQ(Server.Requests().size(), before + 2) << mode;
    Server.AnswerInTurn("/tika", {GetParam().Left, GetParam().Right});
  }
}

// In the second case the empty extracted text is reported as an empty result, so the line reads
// "Left: ".
INSTANTIATE_TEST_SUITE_P(
    Failures, DocumentCommandFailureTest,
    ::testing::Values(
        TFailureCase{"RightUnprocessable", THttpAnswer::Text("ok"),
                     THttpAnswer::Text("", 422, "Unprocessable Entity"), "OK",
                     "HTTP error (422): HTTP/1.1 422 Unprocessable Entity"},
        TFailureCase{"LeftEmptyRightTooSlow", THttpAnswer::Text(""), Late(), "", "Error: Read timed out."}),
    [](const auto& info) { return std::string(info.param.Name); });

// Asked for the Tika server alone, a missing server is the failure, and the hint tells how to
// start one.
TEST_F(DocumentCommandTest, NoServerListeningWhenTikaIsAskedFor) {
  // An unused port makes both connections fail as "refused". Reassigning TikaUrl before Run
  // changes both the program's server address and the URL in the expected hint.
  TikaUrl = QStringLiteral("http://127.0.0.1:%1/tika").arg(THttpTestServer::UnusedPort());
  const TRun run =
      Run({"--compare", Write("l.pdf", "L"), Write("r.pdf", "R"), "--mode", "documents", "--extractor", "tika"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, Report("Error: Connection refused", "Error: Connection refused", true));
}

// Only one answer is set up, and exactly one request may arrive: the unreadable right file is
// never sent.
TEST_F(DocumentCommandTest, AFileThatCannotBeOpened) {
  Server.Answer("/tika", THttpAnswer::Text("left text"));
  const QString right = Write("r.pdf", "R");
  ASSERT_TRUE(unreadable::MakeUnreadable(right));
  const TRun run = Run({"--compare", Write("l.pdf", "L"), right, "--mode", "documents"}, true);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, Report("OK", "Permission denied"));
  EXPECT_EQ(Server.Requests().size(), 1);
}

}  // namespace
