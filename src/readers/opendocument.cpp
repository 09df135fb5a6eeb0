// OpenDocument text, spreadsheets and presentations: the body of content.xml. A spreadsheet's
// tables are its sheets, a presentation's pages its slides; notes and comments follow their
// section, sheet or slide.

#include "common/varnoqueerror.h"
#include "readers/formats.h"
#include "readers/xmlpart.h"
#include "i18n/translations.h"

#include <QRegularExpression>

namespace {

// The kind of body content.xml holds. It decides whether table and page elements mark sheets and
// slides.
enum TBody { bdText, bdSpreadsheet, bdPresentation };

// Elements whose content is no part of the reading text: tracked deletions, forms, the
// accessibility titles of drawings.
bool IsSkipped(QStringView name) {
  // A matching element is skipped with everything it contains, wherever it appears in the body.
  return name == u"tracked-changes" || name == u"forms" || name == u"title" || name == u"desc" ||
         name == u"creator" || name == u"date" || name == u"sequence-decls" || name == u"variable-decls";
}

// A slide's name when the document gave it one, not the "page3" it makes up.
QString SlideName(const QString& name) {
  // "page3" gives an empty name, so the label is just "Slide n". "page3 intro" is kept as it is.
  static const QRegularExpression madeUp(QStringLiteral("^page\\d+$"));
  return madeUp.match(name).hasMatch() ? QString() : name;
}

// A missing or non-numeric attribute counts as 1. The callers clamp the value.
int Repeat(const TXmlPart& xml, QLatin1StringView attribute) {
  bool ok = false;
  const int repeat = xml.Attribute(attribute).toInt(&ok);
  return ok ? repeat : 1;
}

void CheckNotEncrypted(TZipArchive& archive) {
  const std::optional<QByteArray> manifest = archive.Part(QStringLiteral("META-INF/manifest.xml"));
  // A plain byte search of the manifest for the encryption marker.
  if (manifest && manifest->contains("encryption-data"))
    throw EVarnoqueError(Translate(QStringLiteral("The document is encrypted with a password; it cannot be read.")));
}

class TContentWalk {
public:
  TContentWalk(TXmlPart& xml, TStructuredText& out) : FXml(xml), FOut(out) {}

  // Text outside the body, such as style declarations, is ignored. Body text has its whitespace
  // collapsed, since the format treats a run of whitespace as one space.
  void Run() {
    while (FXml.Next()) {
      FOut.Check();
      if (FSkipDepth > 0) {
        if (FXml.IsEnd() && FXml.Depth() < FSkipDepth) FSkipDepth = 0;
        continue;
      }
      if (FXml.IsStart()) Start();
      else if (FXml.IsEnd()) End();
      else if (FXml.IsText() && FInBody) FOut.CollapsedText(FXml.Text());
    }
  }

private:
  // Nothing is handled before body starts. text:s with c="3" writes three spaces through Text,
  // which keeps them uncollapsed, and the count is held to 1..1000. Row and cell repeat counts are
  // kept until their ends.
  void Start() {
    const QStringView name = FXml.Name();
    if (name == u"body") FInBody = true;
    else if (!FInBody) return;
    else if (name == u"spreadsheet") FBody = bdSpreadsheet;
    else if (name == u"presentation") FBody = bdPresentation;
    else if (IsSkipped(name)) FSkipDepth = FXml.Depth();
    else if (name == u"h") FOut.EndSection();
    else if (name == u"s") FOut.Text(QString(std::clamp(Repeat(FXml, QLatin1StringView("c")), 1, 1000), u' '));
    else if (name == u"tab") FOut.Tab();
    else if (name == u"line-break") FOut.Break();
    else if (name == u"table" && FBody == bdSpreadsheet) FOut.Place(QStringLiteral("Sheet"), ++FSheets, FXml.Attribute(QLatin1StringView("name")));
    else if (name == u"page" && FBody == bdPresentation) FOut.Place(QStringLiteral("Slide"), ++FSlides, SlideName(FXml.Attribute(QLatin1StringView("name"))));
    else if (name == u"table-row") { FRowRepeat = Repeat(FXml, QLatin1StringView("number-rows-repeated")); FOut.BeginRow(); }
    else if (name == u"table-cell" || name == u"covered-table-cell") FCellRepeat = Repeat(FXml, QLatin1StringView("number-columns-repeated"));
    else if (name == u"note-citation") Citation();
    else if (name == u"note-body" || name == u"annotation" || name == u"notes") FOut.BeginCapture();
  }

  // Ends outside the body do nothing. Cell and row ends pass the repeat counts read at their
  // starts, so a repeated cell or row is written that many times.
  void End() {
    const QStringView name = FXml.Name();
    if (!FInBody) return;
    if (name == u"body") FInBody = false;
    else if (name == u"p" || name == u"h") FOut.EndParagraph();
    else if (name == u"table-cell" || name == u"covered-table-cell") FOut.EndCell(FCellRepeat);
    else if (name == u"table-row") FOut.EndRow(FRowRepeat);
    else if (name == u"note-body") EndNote(QStringLiteral("[%1] ").arg(FCitation));
    else if (name == u"annotation") EndNote(QStringLiteral("[Comment] "));
    else if (name == u"notes") EndNote(QStringLiteral("[Notes] "));
  }

  // The note's mark stays in the text; the note itself follows its section.
  void Citation() {
    // The citation's text, trimmed, becomes the mark: "1" is written as "[1]". It is also kept to
    // label the note body that follows.
    FCitation = FXml.ElementText().trimmed();
    FOut.Text(QStringLiteral("[%1]").arg(FCitation));
  }

  // An empty note leaves nothing; any other note waits for the end of its section.
  void EndNote(const QString& mark) {
    const QString text = FOut.EndCapture();
    if (!text.isEmpty()) FOut.Note(mark + text);
  }

  TXmlPart& FXml;
  TStructuredText& FOut;
  TBody FBody = bdText;
  bool FInBody = false;
  int FSkipDepth = 0;
  // The counters start at 0, so the first sheet and the first slide are numbered 1.
  int FSheets = 0;
  int FSlides = 0;
  int FRowRepeat = 1;
  int FCellRepeat = 1;
  QString FCitation;
};

}  // namespace

void ReadOpenDocument(TZipArchive& archive, TStructuredText& out) {
  // Checked before content.xml is opened, so an encrypted document is refused with its own
  // message.
  CheckNotEncrypted(archive);
  const QString name = QStringLiteral("content.xml");
  TXmlPart xml(archive.RequiredPart(name), name);
  TContentWalk(xml, out).Run();
}
