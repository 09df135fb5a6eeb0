/*
 * Builds sample office documents for tests in two ways. Word-processor files and PDF come from
 * external tools (pandoc, Ghostscript), which are fed their source on standard input. Spreadsheets
 * and presentations are put together as lists of named XML parts, which WriteZip then packs with
 * libzip. MakeSampleDocument picks the way from the file extension. Each sample carries a sentence
 * naming the given word, so two samples made with different words differ in that text.
 */
#include "support/documentfixtures.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <zip.h>

namespace documentfixtures {

namespace {
// A tool counts as present when QStandardPaths finds an executable of that name on the search
// path.
bool Have(const char* tool) { return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(); }

// Succeeds only when the program starts, takes all of `input` on standard input, and exits
// normally with code 0 within two minutes. Closing the write channel signals end of input, which a
// tool reading to the end needs before it can finish.
bool RunTool(const QString& program, const QStringList& arguments, const QByteArray& input) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted()) return false;
  process.write(input);
  process.closeWriteChannel();
  return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// toHtmlEscaped replaces <, >, & and double quotes, which covers element text and double-quoted
// attribute values.
QByteArray Escaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

const QByteArray kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const QByteArray kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const QByteArray kOfficeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The type is appended to the office relationships namespace, so "worksheet" becomes kOfficeRel +
// "/worksheet".
QByteArray Relationship(const QByteArray& id, const QByteArray& type, const QByteArray& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kOfficeRel + "/" + type + "\" Target=\"" + target + "\"/>";
}

QByteArray Rels(const QByteArray& relationships) {
  return kXmlHead + "<Relationships xmlns=\"" + kRelsNs + "\">" + relationships + "</Relationships>";
}

// Turns a zero-based column index into spreadsheet letters in bijective base 26. For example 0
// gives A and 25 gives Z. For 26, column becomes 27: 26 % 26 gives A, then column becomes 1, which
// gives another A, so the result is AA.
QByteArray ColumnName(int column) {
  QByteArray name;
  for (++column; column > 0; column = (column - 1) / 26) name.prepend(char('A' + (column - 1) % 26));
  return name;
}

// Declares every prefix the body fragments use on the content root, so callers can write bare
// text:, table:, draw: or presentation: elements.
const QByteArray kOdfNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" office:version=\"1.3\"";

// The mimetype part is listed first. WriteZip's storeFirst therefore applies to it, leaving it
// uncompressed at the start of the archive as OpenDocument packaging expects.
TParts OpenDocumentParts(const QByteArray& mimetype, const QByteArray& body) {
  return {{"mimetype", mimetype},
          {"META-INF/manifest.xml",
           kXmlHead + "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                      "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"" + mimetype + "\"/>"
                      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                      "</manifest:manifest>"},
          {"content.xml", kXmlHead + "<office:document-content " + kOdfNs + "><office:body>" + body +
                              "</office:body></office:document-content>"}};
}

// Each row gets one string cell per entry and then a single empty cell repeated 16000 times. A
// reader that expanded repeats literally would see 16000 extra cells in every row.
QByteArray OdfRows(const QList<QStringList>& rows) {
  QByteArray xml;
  for (const QStringList& row : rows) {
    xml += "<table:table-row>";
    for (const QString& cell : row)
      xml += "<table:table-cell office:value-type=\"string\"><text:p>" + Escaped(cell) + "</text:p></table:table-cell>";
    // Spreadsheets end their rows with a run of empty cells.
    xml += "<table:table-cell table:number-columns-repeated=\"16000\"/></table:table-row>";
  }
  return xml;
}
}  // namespace

bool HavePandoc() { return Have("pandoc"); }
bool HaveGhostscript() { return Have("gs"); }

// pandoc picks the output format from the extension of outputPath.
bool Pandoc(const QString& markdown, const QString& outputPath) {
  return RunTool(QStringLiteral("pandoc"), {"-f", "markdown", "-o", outputPath}, markdown.toUtf8());
}

// Ghostscript reads the PostScript from standard input through the trailing "-". The `extra`
// options come before it so they take effect for that input.
bool PostScriptToPdf(const QByteArray& postScript, const QString& outputPath, const QStringList& extra) {
  return RunTool(QStringLiteral("gs"),
                 QStringList{"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pdfwrite", "-sOutputFile=" + outputPath} +
                     extra + QStringList{"-"},
                 postScript);
}

// Writes one page per entry in 11-point Helvetica at x = 72. Lines start at y = 760 and step down
// 14 points, so the third line of a page sits at y = 732.
QByteArray PostScriptPages(const QList<QStringList>& pages) {
  QByteArray ps = "%!PS\n/Helvetica findfont 11 scalefont setfont\n";
  for (const QStringList& page : pages) {
    int y = 760;
    for (const QString& line : page) {
      QByteArray text = line.toLatin1();
      // Backslashes must be doubled before the parentheses are escaped; otherwise the backslashes
      // added for the parentheses would be doubled too. Characters outside Latin-1 do not survive
      // toLatin1.
      text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
      ps += "72 " + QByteArray::number(y) + " moveto (" + text + ") show\n";
      y -= 14;
    }
    ps += "showpage\n";
  }
  return ps;
}

// Any earlier file is removed first. If libzip cannot open the path, the call returns with nothing
// written.
void WriteZip(const QString& path, const TParts& parts, bool storeFirst) {
  QFile::remove(path);
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return;
  QList<QByteArray> kept;  // libzip reads the buffers when the archive is closed
  for (qsizetype i = 0; i < parts.size(); ++i) {
    kept.append(parts[i].second);
    // A freep argument of 0 leaves ownership of the bytes with the caller, which is why `kept`
    // holds them until zip_close.
    zip_source_t* source = zip_source_buffer(archive, kept.last().constData(), zip_uint64_t(kept.last().size()), 0);
    const zip_int64_t index = zip_file_add(archive, parts[i].first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    // Only the first part can be stored uncompressed, and only if zip_file_add accepted it.
    if (index >= 0 && i == 0 && storeFirst) zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
  }
  zip_close(archive);
}

// Builds a minimal xlsx package. The workbook lists each sheet with sheetId n and relationship
// rId<n>, and each sheet gets its own worksheet part. Text cells from every sheet share one table
// of strings.
TParts SpreadsheetParts(const QList<QPair<QString, QList<QStringList>>>& sheets) {
  QByteArray workbookSheets, workbookRels, shared;
  int sharedCount = 0;
  TParts sheetParts;
  for (qsizetype s = 0; s < sheets.size(); ++s) {
    const QByteArray number = QByteArray::number(s + 1);
    workbookSheets += "<sheet name=\"" + Escaped(sheets[s].first) + "\" sheetId=\"" + number + "\" r:id=\"rId" + number + "\"/>";
    workbookRels += Relationship("rId" + number, "worksheet", "worksheets/sheet" + number + ".xml");
    QByteArray rows;
    for (qsizetype r = 0; r < sheets[s].second.size(); ++r) {
      const QByteArray row = QByteArray::number(r + 1);
      rows += "<row r=\"" + row + "\">";
      const QStringList& cells = sheets[s].second[r];
      for (qsizetype c = 0; c < cells.size(); ++c) {
        // Empty strings produce no cell but keep the column count. In the sample row {"", "",
        // "far"} only C3 is written.
        if (cells[c].isEmpty()) continue;
        const QByteArray reference = ColumnName(int(c)) + row;
        bool number = false;
        cells[c].toDouble(&number);
        if (number) {
          rows += "<c r=\"" + reference + "\"><v>" + cells[c].toUtf8() + "</v></c>";
        } else {
          shared += "<si><t>" + Escaped(cells[c]) + "</t></si>";
          rows += "<c r=\"" + reference + "\" t=\"s\"><v>" + QByteArray::number(sharedCount++) + "</v></c>";
        }
      }
      rows += "</row>";
    }
    sheetParts.append({"xl/worksheets/sheet" + number + ".xml",
                       kXmlHead + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                  "<sheetData>" + rows + "</sheetData></worksheet>"});
  }
  // The shared strings use the fixed id rIdS, which cannot clash with the numbered rId<n> of the
  // sheets.
  workbookRels += Relationship("rIdS", "sharedStrings", "sharedStrings.xml");
  TParts parts{
      {"[Content_Types].xml", kXmlHead + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels", Rels(Relationship("rId1", "officeDocument", "xl/workbook.xml"))},
      {"xl/workbook.xml", kXmlHead + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                     "xmlns:r=\"" + kOfficeRel + "\"><sheets>" + workbookSheets + "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", Rels(workbookRels)},
      {"xl/sharedStrings.xml", kXmlHead + "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                   shared + "</sst>"}};
  // The package parts come first, followed by the worksheets in sheet order.
  return parts + sheetParts;
}

// Builds a minimal pptx in which each slide is one shape with a paragraph per string.
TParts PresentationParts(const QList<QStringList>& slides, const QStringList& notes) {
  const QByteArray ns = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                        "xmlns:r=\"" + kOfficeRel + "\"";
  const auto shape = [](const QStringList& paragraphs) {
    QByteArray xml = "<p:sp><p:txBody>";
    for (const QString& paragraph : paragraphs) xml += "<a:p><a:r><a:t>" + Escaped(paragraph) + "</a:t></a:r></a:p>";
    return xml + "</p:txBody></p:sp>";
  };
  QByteArray list, rels;
  TParts slideParts;
  for (qsizetype s = 0; s < slides.size(); ++s) {
    const QByteArray number = QByteArray::number(s + 1);
    // Slide ids start at 256, so the second slide gets 257.
    list += "<p:sldId id=\"" + QByteArray::number(256 + s) + "\" r:id=\"rId" + number + "\"/>";
    rels += Relationship("rId" + number, "slide", "slides/slide" + number + ".xml");
    slideParts.append({"ppt/slides/slide" + number + ".xml",
                       kXmlHead + "<p:sld " + ns + "><p:cSld><p:spTree>" + shape(slides[s]) + "</p:spTree></p:cSld></p:sld>"});
    // A notes page is added only when `notes` has an entry for this slide and it is not empty. The
    // notes page is linked through the slide's own relationship part and also carries a
    // slide-number field.
    if (s < notes.size() && !notes[s].isEmpty()) {
      slideParts.append({"ppt/slides/_rels/slide" + number + ".xml.rels",
                         Rels(Relationship("rId1", "notesSlide", "../notesSlides/notesSlide" + number + ".xml"))});
      slideParts.append({"ppt/notesSlides/notesSlide" + number + ".xml",
                         kXmlHead + "<p:notes " + ns + "><p:cSld><p:spTree>" + shape({notes[s]}) +
                             "<p:sp><p:txBody><a:p><a:fld type=\"slidenum\"><a:t>" + number +
                             "</a:t></a:fld></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:notes>"});
    }
  }
  TParts parts{
      {"[Content_Types].xml", kXmlHead + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels", Rels(Relationship("rId1", "officeDocument", "ppt/presentation.xml"))},
      {"ppt/presentation.xml", kXmlHead + "<p:presentation " + ns + "><p:sldIdLst>" + list + "</p:sldIdLst></p:presentation>"},
      {"ppt/_rels/presentation.xml.rels", Rels(rels)}};
  return parts + slideParts;
}

// After each sheet's rows comes one row repeated 1048000 times, which holds a single empty cell.
TParts OpenSpreadsheetParts(const QList<QPair<QString, QList<QStringList>>>& sheets) {
  QByteArray body = "<office:spreadsheet>";
  for (const auto& sheet : sheets)
    body += "<table:table table:name=\"" + Escaped(sheet.first) + "\">" + OdfRows(sheet.second) +
            "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell/></table:table-row></table:table>";
  return OpenDocumentParts("application/vnd.oasis.opendocument.spreadsheet", body + "</office:spreadsheet>");
}

// Pages are named page1, page2 and so on, each holding one frame with a paragraph per string.
TParts OpenPresentationParts(const QList<QStringList>& slides) {
  QByteArray body = "<office:presentation>";
  for (qsizetype s = 0; s < slides.size(); ++s) {
    body += "<draw:page draw:name=\"page" + QByteArray::number(s + 1) + "\"><draw:frame><draw:text-box>";
    for (const QString& paragraph : slides[s]) body += "<text:p>" + Escaped(paragraph) + "</text:p>";
    body += "</draw:text-box></draw:frame></draw:page>";
  }
  return OpenDocumentParts("application/vnd.oasis.opendocument.presentation", body + "</office:presentation>");
}

namespace {
// %1 is filled with the word by arg() in MakeSampleDocument. Headings, a footnote, a list and a
// table are included, so the converter produces more than plain paragraphs.
const char* const kSampleMarkdown = R"(# Introduction

The quick brown fox jumps over the lazy dog.[^1]

- first item
- second item

| Name   | Count |
|--------|-------|
| apples | 3     |
| pears  | 5     |

# Closing

Last words of the %1 document.

[^1]: A note about the fox.
)";

// The Fruit sheet has a header, a row with a numeric count, and a row whose first two cells are
// empty. The Notes sheet holds only the last line.
QList<QPair<QString, QList<QStringList>>> SampleSheets(const QString& last) {
  return {{"Fruit", {{"Name", "Count"}, {"apples", "3"}, {"", "", "far"}}}, {"Notes", {{last}}}};
}

QList<QStringList> SampleSlides(const QString& last) {
  return {{"Welcome", "The quick brown fox"}, {"Ending", last}};
}
}  // namespace

// Dispatches on the lowercased text after the last dot, so "a.Report.DOCX" is treated as docx.
// Tool formats return false when the tool is missing or fails. Zipped formats return true without
// checking the write, and any other extension returns false.
bool MakeSampleDocument(const QString& path, const QString& word) {
  const QString last = QStringLiteral("Last words of the %1 document.").arg(word);
  const QString extension = path.section(u'.', -1).toLower();
  if (extension == QLatin1String("docx") || extension == QLatin1String("odt") || extension == QLatin1String("epub"))
    return HavePandoc() && Pandoc(QString::fromUtf8(kSampleMarkdown).arg(word), path);
  if (extension == QLatin1String("pdf"))
    return HaveGhostscript() &&
           PostScriptToPdf(PostScriptPages({{"The quick brown fox jumps over the lazy dog.", "A second line."}, {last}}),
                           path);
  // The OpenDocument archives pass storeFirst so their mimetype part is stored; the OOXML ones
  // compress every part.
  if (extension == QLatin1String("xlsx")) WriteZip(path, SpreadsheetParts(SampleSheets(last)));
  else if (extension == QLatin1String("ods")) WriteZip(path, OpenSpreadsheetParts(SampleSheets(last)), true);
  else if (extension == QLatin1String("pptx")) WriteZip(path, PresentationParts(SampleSlides(last), {"Say hello first", ""}));
  else if (extension == QLatin1String("odp")) WriteZip(path, OpenPresentationParts(SampleSlides(last)), true);
  else return false;
  return true;
}

}  // namespace documentfixtures
