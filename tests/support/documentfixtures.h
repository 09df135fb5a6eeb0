#pragma once
// Documents for the tests and benchmarks, made by tools nobody here wrote where they are present
// (pandoc for Word, OpenDocument text and EPUB; Ghostscript for PDF), and small zip containers
// written with libzip from known XML for the formats those tools do not write.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace documentfixtures {

bool HavePandoc();
bool HaveGhostscript();

// pandoc's conversion of the Markdown into the format of the output's extension; false on failure.
bool Pandoc(const QString& markdown, const QString& outputPath);
// Ghostscript's PDF of the PostScript program, with extra arguments (a password); false on failure.
bool PostScriptToPdf(const QByteArray& postScript, const QString& outputPath, const QStringList& extra = {});
// A PostScript program of pages, each a list of lines of text.
QByteArray PostScriptPages(const QList<QStringList>& pages);

using TParts = QList<QPair<QString, QByteArray>>;
// A zip container of the parts, deflated (the first stored when store is set, as OpenDocument's mimetype).
void WriteZip(const QString& path, const TParts& parts, bool storeFirst = false);

// Containers of the formats, rows as lists of cells:
TParts SpreadsheetParts(const QList<QPair<QString, QList<QStringList>>>& sheets);     // .xlsx
TParts PresentationParts(const QList<QStringList>& slides, const QStringList& notes);  // .pptx
TParts OpenSpreadsheetParts(const QList<QPair<QString, QList<QStringList>>>& sheets);  // .ods
TParts OpenPresentationParts(const QList<QStringList>& slides);                        // .odp

// A sample document of the format the path's extension names (.docx .odt .epub .pdf .xlsx .ods
// .pptx .odp): a heading, a paragraph with a footnote, a list, a table, and a last sentence
// "Last words of the <word> document." where the format allows (pages, sheets or slides after
// the first). False when the tool that makes the format is missing.
bool MakeSampleDocument(const QString& path, const QString& word);

}  // namespace documentfixtures
