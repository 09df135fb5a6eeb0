// Documents without a server: `varnoque --compare` reads them with the built-in readers when no
// Tika server answers, asks the server first when one does, compares formats no extractor reads
// byte by byte, and says which extractor it used.

#include "support/documentfixtures.h"
#include "support/httptestserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace documentfixtures;

struct TRun {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

const QString kBuiltIn = QStringLiteral("Text read by the built-in readers.\n");
const QString kByTika = QStringLiteral("Text extracted by Apache Tika.\n");

class ExtractorOrderTest : public ::testing::Test {
protected:
  QString Path(const QString& name) const { return FDir.filePath(name); }

  QString Write(const QString& name, const QByteArray& content) {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
  }

  TRun Run(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("VARNOQUE_TIKA_URL"), TikaUrl);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"), QStringList{"--compare"} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  void NoServer() { TikaUrl = QStringLiteral("http://127.0.0.1:%1/tika").arg(THttpTestServer::UnusedPort()); }

  QTemporaryDir FDir;
  THttpTestServer Server;
  QString TikaUrl = Server.Url(QStringLiteral("/tika")).toString();
};

class BuiltInFormatTest : public ExtractorOrderTest, public ::testing::WithParamInterface<const char*> {};

// No server at the address: the built-in readers read both documents, the changed sentence shows
// as one changed row, and the exit status is GNU diff's.
TEST_P(BuiltInFormatTest, WithoutAServerTheChangedSentenceShowsAsAChangedRow) {
  NoServer();
  const QString left = Path(QStringLiteral("left.") + GetParam());
  const QString right = Path(QStringLiteral("right.") + GetParam());
  if (!MakeSampleDocument(left, QStringLiteral("first")) || !MakeSampleDocument(right, QStringLiteral("second")))
    GTEST_SKIP() << "the tool that makes this format is not installed";
  const TRun run = Run({left, right, "--format", "tsv"});
  EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
  EXPECT_EQ(run.Err, kBuiltIn);
  const QStringList rows = run.Out.split(u'\n', Qt::SkipEmptyParts);
  QStringList different;
  for (const QString& row : rows)
    if (row.section(u'\t', 3, 3) != QLatin1String("equal")) different.append(row.section(u'\t', 3, 3));
  EXPECT_EQ(different, QStringList({"kind", "different"})) << run.Out.toStdString();

  const TRun listing = Run({left, right});
  EXPECT_TRUE(listing.Out.contains(QRegularExpression(
      QStringLiteral("Last words of the first document\\. +\\| Last words of the second document\\."))))
      << listing.Out.toStdString();
  EXPECT_EQ(Run({left, left}).ExitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, BuiltInFormatTest,
                         ::testing::Values("docx", "odt", "epub", "pdf", "xlsx", "ods", "pptx", "odp"));

// A server that answers is asked first, as before; --extractor chooses either alone.
TEST_F(ExtractorOrderTest, AServerThatAnswersIsAskedFirst) {
  if (!HavePandoc()) GTEST_SKIP() << "pandoc is not installed";
  const QString left = Path(QStringLiteral("l.docx"));
  const QString right = Path(QStringLiteral("r.docx"));
  ASSERT_TRUE(MakeSampleDocument(left, QStringLiteral("first")) && MakeSampleDocument(right, QStringLiteral("second")));
  Server.AnswerInTurn("/tika", {THttpAnswer::Text("from the server\n"), THttpAnswer::Text("from the server\n")});
  const TRun byTika = Run({left, right});
  EXPECT_EQ(byTika.ExitCode, 0) << byTika.Err.toStdString();
  EXPECT_EQ(byTika.Err, kByTika);
  EXPECT_EQ(Server.Requests().size(), 2);

  const TRun builtIn = Run({left, right, "--extractor", "builtin"});
  EXPECT_EQ(builtIn.ExitCode, 1);
  EXPECT_EQ(builtIn.Err, kBuiltIn);
  EXPECT_EQ(Server.Requests().size(), 2);  // not asked again
}

// A format only Tika reads, without a server: the failure says so and how to start one.
TEST_F(ExtractorOrderTest, AFormatOnlyTikaReadsNeedsTheServer) {
  NoServer();
  const TRun run = Run({Write("a.doc", QByteArray("\xD0\xCF\x11\xE0", 4)), Write("b.doc", QByteArray("\xD0\xCF\x11\xE1", 4))});
  EXPECT_EQ(run.ExitCode, 2);
  const QString side = QStringLiteral("Only an Apache Tika server reads this format, and none answers at %1.").arg(TikaUrl);
  EXPECT_EQ(run.Err, QStringLiteral("varnoque: Comparison failed.\nLeft: %1\nRight: %1\n\nNo Apache Tika server answers at "
                                    "%2. The section \"Documents\" of the Varnoque README tells how to start one.\n")
                         .arg(side, TikaUrl));
}

// A damaged document is refused for what it is; no server hint.
TEST_F(ExtractorOrderTest, ADamagedDocumentNamesWhatIsWrong) {
  NoServer();
  if (!HavePandoc()) GTEST_SKIP() << "pandoc is not installed";
  const QString good = Path(QStringLiteral("good.odt"));
  ASSERT_TRUE(MakeSampleDocument(good, QStringLiteral("first")));
  const TRun run = Run({good, Write(QStringLiteral("bad.odt"), "not a document")});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, QStringLiteral("varnoque: Comparison failed.\nLeft: OK\nRight: The file is not a zip container, "
                                    "as the format's documents are.\n"));
}

struct TBinaryCase {
  const char* Extension;
  QByteArray Left;
  QByteArray Right;
};

void PrintTo(const TBinaryCase& c, std::ostream* os) { *os << c.Extension; }

class BinaryPairTest : public ExtractorOrderTest, public ::testing::WithParamInterface<TBinaryCase> {};

// Pictures, archives, programs and sound are on the document list, but no extractor reads them:
// they are compared byte by byte, and a difference is an ordinary one (exit 1).
TEST_P(BinaryPairTest, IsComparedByteByByte) {
  const QString left = Write(QStringLiteral("a.") + GetParam().Extension, GetParam().Left);
  const QString right = Write(QStringLiteral("b.") + GetParam().Extension, GetParam().Right);
  const TRun run = Run({left, right});
  EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.startsWith(QLatin1String("Binary files differ: ")) && run.Out.contains(QLatin1String("first at byte offset 3.")))
      << run.Out.toStdString();
  EXPECT_TRUE(Server.Requests().isEmpty());
  EXPECT_EQ(Run({left, left}).ExitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, BinaryPairTest,
    ::testing::Values(TBinaryCase{"gz", QByteArray("\x1f\x8b\x08\x00\x01", 5), QByteArray("\x1f\x8b\x08\x01\x01", 5)},
                      TBinaryCase{"zip", QByteArray("PK\x03\x04\x00", 5), QByteArray("PK\x03\x05\x00", 5)},
                      TBinaryCase{"png", QByteArray("\x89PN\x00G", 5), QByteArray("\x89PN\x01G", 5)},
                      TBinaryCase{"exe", QByteArray("MZ\x90\x00\x03", 5), QByteArray("MZ\x90\x01\x03", 5)},
                      TBinaryCase{"mp3", QByteArray("ID3\x04\x00", 5), QByteArray("ID3\x03\x00", 5)}),
    [](const auto& info) { return std::string(info.param.Extension); });

}  // namespace
