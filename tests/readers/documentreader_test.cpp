// The built-in readers on real documents: pandoc's Word, OpenDocument text and EPUB files,
// Ghostscript's PDF, and spreadsheets and presentations written from known XML. Each keeps the
// document's structure as lines, and a changed sentence shows as one changed line.

#include "readers/documentreader.h"
#include "support/documentfixtures.h"

#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

using namespace documentfixtures;

struct TFormatCase {
  const char* Name;
  const char* Extension;
  QStringList Expected;  // lines the text holds, in this order (others may come between)
};

void PrintTo(const TFormatCase& c, std::ostream* os) { *os << c.Name; }

const QStringList kTextLines{"Introduction", "The quick brown fox jumps over the lazy dog.[1]", "first item",
                             "second item", "Name\tCount", "apples\t3", "pears\t5", "[1] A note about the fox.",
                             "Closing"};

class FormatTest : public ::testing::TestWithParam<TFormatCase> {
protected:
  // The document's text with that word in its last sentence; none when the tool is missing.
  std::optional<QString> TextWith(const QString& word) {
    const QString path = FDir.filePath(word + QString::fromLatin1(GetParam().Extension));
    if (!MakeSampleDocument(path, word)) return std::nullopt;
    return ReadDocumentText(path);
  }
  QTemporaryDir FDir;
};

TEST_P(FormatTest, KeepsTheStructureAndShowsTheChangedSentence) {
  const std::optional<QString> made = TextWith(QStringLiteral("first"));
  if (!made) GTEST_SKIP() << "the tool that makes this format is not installed";
  const QString& left = *made;
  const QStringList leftLines = left.split(u'\n', Qt::SkipEmptyParts);
  qsizetype at = 0;
  for (const QString& expected : GetParam().Expected) {
    const qsizetype found = leftLines.indexOf(expected, at);
    EXPECT_GE(found, 0) << "missing in order: " << expected.toStdString() << "\ntext:\n" << left.toStdString();
    if (found >= 0) at = found + 1;
  }
  // The same document with one word changed differs in that line alone.
  const QStringList rightLines = TextWith(QStringLiteral("second")).value_or(QString()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(leftLines.size(), rightLines.size());
  QStringList changed;
  for (qsizetype i = 0; i < leftLines.size(); ++i)
    if (leftLines[i] != rightLines[i]) changed << leftLines[i] + QStringLiteral(" | ") + rightLines[i];
  EXPECT_EQ(changed, QStringList{"Last words of the first document. | Last words of the second document."});
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTest,
    ::testing::Values(
        TFormatCase{"WordByPandoc", ".docx", kTextLines},
        TFormatCase{"OpenDocumentTextByPandoc", ".odt", kTextLines},
        TFormatCase{"EpubByPandoc", ".epub",
                    {"--- Section 1 ---", "Introduction", "The quick brown fox jumps over the lazy dog.1", "first item",
                     "Name\tCount", "apples\t3", "Closing"}},
        TFormatCase{"PdfByGhostscript", ".pdf",
                    {"--- Page 1 ---", "The quick brown fox jumps over the lazy dog.", "A second line.",
                     "--- Page 2 ---"}},
        TFormatCase{"ExcelWorkbook", ".xlsx",
                    {"--- Sheet 1: Fruit ---", "Name\tCount", "apples\t3", "\t\tfar", "--- Sheet 2: Notes ---"}},
        TFormatCase{"OpenDocumentSpreadsheet", ".ods",
                    {"--- Sheet 1: Fruit ---", "Name\tCount", "apples\t3", "\t\tfar", "--- Sheet 2: Notes ---"}},
        TFormatCase{"PowerPointPresentation", ".pptx",
                    {"--- Slide 1 ---", "Welcome", "The quick brown fox", "[Notes] Say hello first", "--- Slide 2 ---",
                     "Ending"}},
        TFormatCase{"OpenDocumentPresentation", ".odp",
                    {"--- Slide 1 ---", "Welcome", "The quick brown fox", "--- Slide 2 ---", "Ending"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BuiltInFormatTest, GoesByTheLastExtensionInAnyCase) {
  EXPECT_EQ(BuiltInFormatOf(QStringLiteral("/a/b.PDF")), dfPdf);
  EXPECT_EQ(BuiltInFormatOf(QStringLiteral("report.final.Docx")), dfWordprocessing);
  EXPECT_EQ(BuiltInFormatOf(QStringLiteral("t.ott")), dfOpenDocument);
  EXPECT_EQ(BuiltInFormatOf(QStringLiteral("book.epub")), dfEpub);
  EXPECT_EQ(BuiltInFormatOf(QStringLiteral("old.doc")), dfNone);
  EXPECT_EQ(BuiltInFormatOf(QStringLiteral("dir.pdf/file")), dfNone);
}

}  // namespace
