// Damaged, encrypted and hostile documents are refused with a message that names what is wrong,
// without asking for anything and without reading past the limits.

#include "common/varnoqueerror.h"
#include "readers/documentreader.h"
#include "support/documentfixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace documentfixtures;

// Name labels the generated test and is what PrintTo prints; FileName is joined to the fixture's
// temporary directory, so its extension is what reaches the reader.
struct TBadCase {
  const char* Name;
  const char* FileName;
  // Writes the document; false when the tool it needs is missing.
  std::function<bool(const QString& path)> Make;
  const char* Message;  // a part of the refusal
};

// gtest finds this overload by argument-dependent lookup, so a failing case is shown by its Name
// rather than as the raw bytes of the struct.
void PrintTo(const TBadCase& c, std::ostream* os) { *os << c.Name; }

// True only when the file opens and every byte is written; a short write counts as failure.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Builds a real .docx with pandoc, then overwrites it with its first half: a 10000-byte file keeps
// 5000 bytes. The zip signature at the front survives, so the expected refusal is a damaged
// container rather than a file that is not a zip. Returns false when pandoc is absent or fails,
// and the test then skips.
bool MakeTruncatedDocx(const QString& path) {
  if (!HavePandoc() || !Pandoc(QStringLiteral("# Title\n\nSome text.\n"), path)) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  file.close();
  return WriteBytes(path, bytes.left(bytes.size() / 2));
}

// Keeps every part OpenPresentationParts builds and swaps only the bytes of the part at index 2,
// which the cases below fill with the content under test.
TParts WithContent(const QByteArray& content) {
  TParts parts = OpenPresentationParts({{"x"}});
  parts[2].second = content;
  return parts;
}

// A PDF of objects at known offsets: a catalog, a page tree that claims `count` pages, and `real` pages.
QByteArray PdfClaimingPages(int count, int real) {
  // Objects are numbered from 1 in the order they are added, and each offset is taken before the
  // object is appended, so it points at its "N 0 obj" line. With real = 1 the catalog is 1, the
  // page tree 2 and the page 3, which is why kids start at 3. /Count is written independently of
  // real, so it can lie.
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  const auto object = [&](const QByteArray& body) {
    offsets.append(pdf.size());
    pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  QByteArray kids;
  for (int i = 0; i < real; ++i) kids += QByteArray::number(3 + i) + " 0 R ";
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>");
  for (int i = 0; i < real; ++i) object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  const qsizetype xref = pdf.size();
  // The table runs from object 0, the head of the free list, so it has one entry more than there
  // are objects; each offset is zero-padded to ten digits because every xref entry has a fixed
  // width.
  pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// Each case gets its own temporary directory, removed with the fixture, so the file count checked
// below sees only that case.
class BadDocumentTest : public ::testing::TestWithParam<TBadCase> {
protected:
  QTemporaryDir FDir;
};

TEST_P(BadDocumentTest, IsRefusedWithWhatIsWrong) {
  const QString path = FDir.filePath(QString::fromLatin1(GetParam().FileName));
  // Make returns false only when a tool it needs is missing or fails.
  if (!GetParam().Make(path)) GTEST_SKIP() << "the tool that makes this document is not installed";
  // Any text returned is a failure; the refusal must be an EVarnoqueError whose message contains
  // the expected part.
  try {
    const QString text = ReadDocumentText(path);
    ADD_FAILURE() << "read as: " << text.left(200).toStdString();
  } catch (const EVarnoqueError& error) {
    EXPECT_TRUE(error.Message().contains(QString::fromUtf8(GetParam().Message))) << error.Message().toStdString();
  }
  // Nothing is written beside the document.
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QString::fromLatin1(GetParam().FileName)});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadDocumentTest,
    ::testing::Values(
        TBadCase{"TextNamedDocx", "plain.docx", [](const QString& p) { return WriteBytes(p, "just some text\n"); },
                 "is not a zip container"},
        TBadCase{"TruncatedDocx", "cut.docx", MakeTruncatedDocx, "zip container is damaged"},
        TBadCase{"OfficeEncrypted", "secret.docx",
                 [](const QString& p) { return WriteBytes(p, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, 0)); },
                 "encrypted with a password"},
        TBadCase{"OpenDocumentEncrypted", "secret.odt",
                 [](const QString& p) {
                   TParts parts = OpenPresentationParts({{"x"}});
                   parts[1].second = "<manifest><file-entry><encryption-data/></file-entry></manifest>";
                   WriteZip(p, parts, true);
                   return true;
                 },
                 "encrypted with a password"},
        TBadCase{"WordWithoutItsDocument", "empty.docx",
                 [](const QString& p) {
                   WriteZip(p, {{"[Content_Types].xml", "<Types/>"}});
                   return true;
                 },
                 "the part \"word/document.xml\" is missing"},
        TBadCase{"BrokenXml", "broken.odp",
                 [](const QString& p) {
                   WriteZip(p, WithContent("<office:document-content><office:body><text:p>open"), true);
                   return true;
                 },
                 "is not well-formed XML"},
        TBadCase{"XmlNestedTooDeep", "deep.odp",
                 [](const QString& p) {
                   // 100000 nested elements, far beyond the 256 levels the refusal names.
                   WriteZip(p, WithContent(QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000)), true);
                   return true;
                 },
                 "nests its elements more than 256 deep"},
        TBadCase{"ZipBombEntry", "bomb.odt",
                 [](const QString& p) {
                   // 80 << 20 is 83886080 bytes, which is above the 64 MB limit once inflated,
                   // while a run of spaces compresses to a small entry.
                   WriteZip(p, WithContent(QByteArray(80 << 20, ' ')), true);
                   return true;
                 },
                 "inflates past 64 MB"},
        TBadCase{"TooManyEntries", "many.epub",
                 [](const QString& p) {
                   TParts parts;
                   // The loop runs from 0 through 20000, giving 20001 entries, one past the limit.
                   for (int i = 0; i <= 20000; ++i) parts.append({QStringLiteral("e%1").arg(i), QByteArray()});
                   WriteZip(p, parts);
                   return true;
                 },
                 "more than 20000 entries"},
        TBadCase{"TextNamedPdf", "plain.pdf", [](const QString& p) { return WriteBytes(p, "hello\n"); },
                 "does not begin with a PDF header"},
        TBadCase{"DamagedPdf", "damaged.pdf",
                 [](const QString& p) { return WriteBytes(p, "%PDF-1.4\n" + QByteArray(4000, 'x')); },
                 "The PDF document is damaged"},
        TBadCase{"EncryptedPdf", "secret.pdf",
                 [](const QString& p) {
                   // Both owner and user passwords are set, so the document cannot be opened
                   // without asking.
                   return HaveGhostscript() &&
                          PostScriptToPdf(PostScriptPages({{"secret"}}), p, {"-sOwnerPassword=owner", "-sUserPassword=user"});
                 },
                 "The PDF document is encrypted with a password"},
        TBadCase{"PdfOfTooManyPages", "pages.pdf",
                 [](const QString& p) { return WriteBytes(p, PdfClaimingPages(30000, 30000)); },
                 "The PDF document has 30000 pages; at most 20000 are read."}),
    [](const auto& info) { return std::string(info.param.Name); });

// A page tree that claims a million pages and holds one: the pages that are not there are not
// read, nor named.
TEST(PdfPagesTest, ACountThatLiesReadsThePagesThatExist) {
  // The 30000-page refusal above must come from pages that exist. Here /Count says a million, yet
  // the single empty page is read without error and yields no text.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lies.pdf"));
  ASSERT_TRUE(WriteBytes(path, PdfClaimingPages(1000000, 1)));
  EXPECT_EQ(ReadDocumentText(path), QString());
}

TEST(CancelTest, ACancelledReadingRaisesAndReturnsNothing) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("two.pdf"));
  ASSERT_TRUE(PostScriptToPdf(PostScriptPages({{"one"}, {"two"}}), path));
  std::atomic<bool> cancelled = false;
  TReadControl control;
  control.Cancelled = &cancelled;
  int calls = 0;
  // The first progress report raises the flag, and the reading must then throw EReadCancelled
  // instead of returning the text read so far. The two-page document leaves a page still to read
  // after that report.
  control.Progress = [&](int) {
    if (++calls == 1) cancelled = true;
  };
  EXPECT_THROW(ReadDocumentText(path, control), EReadCancelled);
}

}  // namespace
