/*
 * Picks a reader by the file's extension and feeds the document's text into a TStructuredText,
 * which carries the read control and hands back the collected text. PDF is read by path; every
 * other format is opened as a zip archive, either from a file or from bytes, and dispatched by
 * format.
 */
#include "readers/documentreader.h"

#include "readers/formats.h"
#include "readers/structuredtext.h"

#include <QHash>

TDocumentFormat BuiltInFormatOf(const QString& path) {
  static const QHash<QString, TDocumentFormat> formats{
      {QStringLiteral("pdf"), dfPdf},          {QStringLiteral("odt"), dfOpenDocument},
      {QStringLiteral("ods"), dfOpenDocument}, {QStringLiteral("odp"), dfOpenDocument},
      {QStringLiteral("ott"), dfOpenDocument}, {QStringLiteral("ots"), dfOpenDocument},
      {QStringLiteral("otp"), dfOpenDocument}, {QStringLiteral("docx"), dfWordprocessing},
      {QStringLiteral("xlsx"), dfSpreadsheet}, {QStringLiteral("pptx"), dfPresentation},
      {QStringLiteral("epub"), dfEpub}};
  // Only a dot after the last separator counts, so a dot in a folder name is never taken as the
  // extension. For example, "a.b/readme" gives dfNone, and "x/Report.DOCX" gives dfWordprocessing.
  const qsizetype nameStart = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot < nameStart) return dfNone;
  return formats.value(path.mid(dot + 1).toLower(), dfNone);
}

namespace {
void ReadContainer(TZipArchive& archive, TDocumentFormat format, TStructuredText& out) {
  switch (format) {
    case dfOpenDocument: ReadOpenDocument(archive, out); break;
    case dfWordprocessing: ReadWordprocessing(archive, out); break;
    case dfSpreadsheet: ReadSpreadsheet(archive, out); break;
    case dfPresentation: ReadPresentation(archive, out); break;
    case dfEpub: ReadEpub(archive, out); break;
    // dfNone and dfPdf add no text here.
    default: break;
  }
}
}  // namespace

QString ReadDocumentText(const QString& path, const TReadControl& control) {
  TStructuredText out(control);
  const TDocumentFormat format = BuiltInFormatOf(path);
  if (format == dfPdf) {
    ReadPdf(path, out);
  } else {
    TZipArchive archive = TZipArchive::OpenFile(path);
    ReadContainer(archive, format, out);
  }
  // ReadDocumentText reports completion; ReadContainerText does not.
  out.Progress(100);
  return out.Take();
}

QString ReadContainerText(const QByteArray& bytes, TDocumentFormat format, const TReadControl& control) {
  TStructuredText out(control);
  TZipArchive archive = TZipArchive::OpenBytes(bytes);
  ReadContainer(archive, format, out);
  return out.Take();
}
