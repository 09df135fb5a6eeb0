// Office Open XML: Word documents (paragraphs, tables, footnotes, endnotes and comments after
// their section), Excel workbooks (a sheet's rows as TAB-separated cells, shared strings read
// once) and PowerPoint presentations (each slide, then its speaker notes). The parts are found
// through the package's relationships, as the format asks.

#include "common/varnoqueerror.h"
#include "readers/documentlimits.h"
#include "readers/formats.h"
#include "readers/xmlpart.h"
#include "i18n/format.h"
#include "i18n/translations.h"

#include <QHash>
#include <QList>
#include <QUrl>

namespace {

// One relationship of a part. Relationships keeps only internal targets, because it drops any
// entry marked External.
struct TRelationship {
  QString Id;
  QString Type;    // the part of the type's address after its last '/'
  QString Target;  // a path inside the container
};

// The relationships of a part, from the _rels folder beside it.
QList<TRelationship> Relationships(TZipArchive& archive, const QString& part) {
  // For "word/document.xml" the slash is at 4, so the name is "word/_rels/document.xml.rels". For
  // the empty name used for the package root, slash is -1, the folder is empty and the name is
  // "_rels/.rels".
  const qsizetype slash = part.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QString() : part.left(slash + 1);
  const QString name = folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
  const std::optional<QByteArray> bytes = archive.Part(name);
  QList<TRelationship> relationships;
  // A part without a relationships file simply has none, so the list comes back empty and no error
  // is raised.
  if (!bytes) return relationships;
  TXmlPart xml(*bytes, name);
  while (xml.Next()) {
    if (!xml.IsStart(QLatin1StringView("Relationship"))) continue;
    // External targets point outside the container and name no part to read, so they are left out.
    if (xml.Attribute(QLatin1StringView("TargetMode")) == QLatin1String("External")) continue;
    const QString type = xml.Attribute(QLatin1StringView("Type"));
    // The target is percent-decoded before ResolvePartPath receives it along with the owning part.
    // The type keeps only its last segment: an address ending in "/officeDocument" is stored as
    // "officeDocument".
    relationships.append({xml.Attribute(QLatin1StringView("Id")), type.mid(type.lastIndexOf(u'/') + 1),
                          ResolvePartPath(part, QUrl::fromPercentEncoding(xml.Attribute(QLatin1StringView("Target")).toUtf8()))});
  }
  return relationships;
}

// Looks up by the short type when byType is set, otherwise by id. The first match wins, and no
// match gives an empty string, which every caller treats as no such part.
QString TargetOf(const QList<TRelationship>& relationships, const QString& idOrType, bool byType) {
  for (const TRelationship& relationship : relationships)
    if ((byType ? relationship.Type : relationship.Id) == idOrType) return relationship.Target;
  return QString();
}

// The package's main part, named by the relationships at its root.
QString MainPart(TZipArchive& archive, const QString& fallback) {
  // The root's relationships are those of the empty part name. When they are missing or have no
  // officeDocument entry, the path passed in is used.
  const QString target = TargetOf(Relationships(archive, QString()), QStringLiteral("officeDocument"), true);
  return target.isEmpty() ? fallback : target;
}

// The texts of a Word document's notes by their ids: footnotes and endnotes are numbered apart.
struct TWordNotes {
  // Keyed by the note's id attribute. An id not found yields an empty text through value().
  QHash<QString, QString> Footnotes;
  QHash<QString, QString> Endnotes;
  // Comments put no mark in the text; they only add a note after the section.
  QHash<QString, QString> Comments;
};

// Word's paragraphs, runs, tables and note references; the same walk reads the notes' parts.
class TWordWalk {
public:
  // Only references are held, so out and notes must outlive the walk.
  TWordWalk(TStructuredText& out, const TWordNotes& notes) : FOut(out), FNotes(notes) {}

  // Text is written only between a t start and its end. Everything inside a skipped element is
  // passed over until an end token comes at a depth below the one Start returned.
  void Run(TXmlPart& xml) {
    int skipDepth = 0;
    while (xml.Next()) {
      FOut.Check();
      if (skipDepth > 0) {
        if (xml.IsEnd() && xml.Depth() < skipDepth) skipDepth = 0;
        continue;
      }
      if (xml.IsText() && FInText) FOut.Text(xml.Text());
      else if (xml.IsStart()) skipDepth = Start(xml);
      else if (xml.IsEnd()) End(xml);
    }
  }

  // The notes of a notes part by their id, each as one line.
  static QHash<QString, QString> Notes(TZipArchive& archive, const QString& part, QLatin1StringView element) {
    QHash<QString, QString> notes;
    const std::optional<QByteArray> bytes = part.isEmpty() ? std::nullopt : archive.Part(part);
    if (!bytes) return notes;
    // Each note is captured in a throwaway text with its own read control. EndCapture flattens it
    // to one line, stored under its id; a later duplicate id replaces the earlier one.
    TReadControl control;
    TStructuredText text(control);
    // Static, so the walk's reference to it stays valid. Note references inside notes find no
    // texts here.
    static const TWordNotes none;
    TWordWalk walk(text, none);
    TXmlPart xml(*bytes, part);
    QString id;
    while (xml.Next()) {
      if (xml.IsStart(element)) {
        id = xml.Attribute(QLatin1StringView("id"));
        text.BeginCapture();
      } else if (xml.IsEnd(element)) {
        notes.insert(id, text.EndCapture());
      } else if (xml.IsText() && walk.FInText) {
        text.Text(xml.Text());
      } else if (xml.IsStart()) {
        walk.Start(xml);
      } else if (xml.IsEnd()) {
        walk.End(xml);
      }
    }
    return notes;
  }

private:
  // Returns the depth below which everything is skipped, or 0.
  int Start(TXmlPart& xml) {
    // A tab outside a run adds nothing. A heading or title paragraph style ends the section, so
    // the notes met so far are written before the heading.
    const QStringView name = xml.Name();
    if (name == u"t") FInText = true;
    else if (name == u"tab" && FInRun) FOut.Tab();
    else if (name == u"br" || name == u"cr") FOut.Break();
    else if (name == u"r") FInRun = true;
    else if (name == u"tr") FOut.BeginRow();
    else if (name == u"pStyle" && IsHeadingStyle(xml.Attribute(QLatin1StringView("val")))) FOut.EndSection();
    else if (name == u"footnoteReference") Reference(FNotes.Footnotes.value(xml.Attribute(QLatin1StringView("id"))));
    else if (name == u"endnoteReference") Reference(FNotes.Endnotes.value(xml.Attribute(QLatin1StringView("id"))));
    else if (name == u"commentReference") Comment(xml.Attribute(QLatin1StringView("id")));
    // Deleted text, field codes and the alternatives of drawings are not the reading text.
    else if (name == u"delText" || name == u"instrText" || name == u"Fallback" || name == u"footnotePr" ||
             name == u"endnotePr")
      return xml.Depth();
    // Any other element is read through, and its children are handled as they come.
    return 0;
  }

  // The ends of p, tc and tr become the line, cell and row boundaries of the structured text.
  void End(TXmlPart& xml) {
    const QStringView name = xml.Name();
    if (name == u"t") FInText = false;
    else if (name == u"r") FInRun = false;
    else if (name == u"p") FOut.EndParagraph();
    else if (name == u"tc") FOut.EndCell();
    else if (name == u"tr") FOut.EndRow();
  }

  // Style ids such as "Heading1" or "heading2" match by prefix and "title" matches exactly;
  // "Subtitle" matches neither.
  static bool IsHeadingStyle(const QString& style) {
    return style.startsWith(QLatin1String("Heading"), Qt::CaseInsensitive) ||
           style.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0;
  }

  // Footnotes and endnotes share one counter in reading order, so a footnote then an endnote give
  // [1] and [2]. The mark goes into the text, and the note, prefixed with the same mark, waits for
  // the end of the section.
  void Reference(const QString& note) {
    const QString mark = QStringLiteral("[%1]").arg(++FNoteNumber);
    FOut.Text(mark);
    FOut.Note(mark + u' ' + note);
  }

  // A comment with an unknown id or an empty text leaves no note.
  void Comment(const QString& id) {
    const QString text = FNotes.Comments.value(id);
    if (!text.isEmpty()) FOut.Note(QStringLiteral("[Comment] ") + text);
  }

  TStructuredText& FOut;
  const TWordNotes& FNotes;
  bool FInText = false;
  bool FInRun = false;
  // Counts marks over one walk, starting at 0 for each walk.
  int FNoteNumber = 0;
};

// "B12" -> 1 (the column, from 0); -1 when the reference names none.
int ColumnOf(const QString& reference) {
  // Letters are read in base 26 with A as 1: "AA7" gives 1*26+1 = 27, returned as 26. A reference
  // with no leading capital gives -1, and so does a run that passes kMaxColumns, which also ends
  // the loop early.
  int column = 0;
  qsizetype i = 0;
  for (; i < reference.size() && reference[i] >= u'A' && reference[i] <= u'Z'; ++i) {
    column = column * 26 + (reference[i].unicode() - u'A' + 1);
    if (column > documentlimits::kMaxColumns) return -1;
  }
  return i == 0 ? -1 : column - 1;
}

// Produces one string per si element, with its t runs joined. The list index is the number that
// cells of type s refer to. An empty part name or a missing part gives an empty list.
QStringList SharedStrings(TZipArchive& archive, const QString& part, TStructuredText& out) {
  QStringList strings;
  const std::optional<QByteArray> bytes = part.isEmpty() ? std::nullopt : archive.Part(part);
  if (!bytes) return strings;
  TXmlPart xml(*bytes, part);
  QString current;
  bool inText = false;
  int skipDepth = 0;
  while (xml.Next()) {
    out.Check();
    if (skipDepth > 0) {
      if (xml.IsEnd() && xml.Depth() < skipDepth) skipDepth = 0;
      continue;
    }
    if (xml.IsStart(QLatin1StringView("si"))) current.clear();
    else if (xml.IsStart(QLatin1StringView("rPh"))) skipDepth = xml.Depth();  // phonetic guides
    else if (xml.IsStart(QLatin1StringView("t"))) inText = true;
    else if (xml.IsEnd(QLatin1StringView("t"))) inText = false;
    else if (xml.IsText() && inText) current += xml.Text();
    else if (xml.IsEnd(QLatin1StringView("si"))) strings.append(current);
  }
  return strings;
}

// Type s is an index into the shared strings, empty when it is not a number or out of range.
// inlineStr is the text of the is element. For b, 1 is TRUE and anything else FALSE. No type or n
// means a number. Other types return the raw value.
QString CellValue(const QString& type, const QString& value, const QString& inlineText, const QStringList& shared) {
  if (type == QLatin1String("s")) {
    bool ok = false;
    const int index = value.toInt(&ok);
    return ok && index >= 0 && index < shared.size() ? shared[index] : QString();
  }
  if (type == QLatin1String("inlineStr")) return inlineText;
  if (type == QLatin1String("b")) return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  if (type.isEmpty() || type == QLatin1String("n")) {
    // Stored as the binary double prints: 0.1 + 0.2 reads as 0.30000000000000004.
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Fifteen significant digits round that stored value back to 0.3. Text that is not a number
    // falls through unchanged.
    if (ok) return QString::number(number, 'g', 15);
  }
  return value;
}

// Each row becomes one line of TAB-joined cells. A cell goes to the column of its r reference, or
// to the next column when it has none: A1 and C1 give "a", "", "c", written as "a\t\tc".
void ReadSheet(const QByteArray& bytes, const QString& part, const QStringList& shared, TStructuredText& out) {
  TXmlPart xml(bytes, part);
  QStringList cells;
  int column = -1;
  QString type, value, inlineText;
  bool inValue = false, inInline = false;
  while (xml.Next()) {
    out.Check();
    if (xml.IsStart(QLatin1StringView("row"))) {
      cells.clear();
    } else if (xml.IsStart(QLatin1StringView("c"))) {
      const int named = ColumnOf(xml.Attribute(QLatin1StringView("r")));
      column = named >= 0 ? named : column + 1;
      // Rows are written with Text and Break, not through BeginRow and EndCell, so the column
      // limit is enforced here.
      if (column >= documentlimits::kMaxColumns)
        throw EVarnoqueError(FormatText(Translate(QStringLiteral("A table row has more than %d cells; the document is refused.")),
                                        {qlonglong(documentlimits::kMaxColumns)}));
      type = xml.Attribute(QLatin1StringView("t"));
      value.clear();
      inlineText.clear();
    } else if (xml.IsStart(QLatin1StringView("v"))) {
      inValue = true;
    } else if (xml.IsEnd(QLatin1StringView("v"))) {
      inValue = false;
    } else if (xml.IsStart(QLatin1StringView("is"))) {
      inInline = true;
    } else if (xml.IsEnd(QLatin1StringView("is"))) {
      inInline = false;
    } else if (xml.IsText() && (inValue || inInline)) {
      (inValue ? value : inlineText) += xml.Text();
    } else if (xml.IsEnd(QLatin1StringView("c"))) {
      QString text = CellValue(type, value, inlineText, shared);
      // A TAB or line break inside a value would split the row or its line, so each becomes a
      // space.
      text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
      while (cells.size() < column) cells.append(QString());
      // A cell whose column is already filled, such as a repeated or backward reference, is not
      // appended. Every kept cell therefore stays at the position its reference gave.
      if (cells.size() == column) cells.append(text);
    } else if (xml.IsEnd(QLatin1StringView("row"))) {
      // A row with no cells writes an empty line, which EmitLine drops.
      out.Text(cells.join(u'\t'));
      out.Break();
      // Reset so that the next row's first unreferenced cell is column 0.
      column = -1;
    }
  }
}

// A slide's table rows and cells go through the structured text's row handling, so a table becomes
// TAB-separated lines. The notes flag only adds the skipping of fields.
void ReadSlide(const QByteArray& bytes, const QString& part, bool notes, TStructuredText& out) {
  TXmlPart xml(bytes, part);
  bool inText = false;
  int skipDepth = 0;
  while (xml.Next()) {
    out.Check();
    if (skipDepth > 0) {
      if (xml.IsEnd() && xml.Depth() < skipDepth) skipDepth = 0;
      continue;
    }
    const QStringView name = xml.Name();
    if (xml.IsText()) {
      if (inText) out.Text(xml.Text());
    } else if (xml.IsStart()) {
      if (name == u"t") inText = true;
      else if (name == u"br") out.Break();
      else if (name == u"tr") out.BeginRow();
      // The notes page's slide number is a field; so is the picture of the slide.
      else if (notes && name == u"fld") skipDepth = xml.Depth();
      else if (name == u"Fallback") skipDepth = xml.Depth();
    } else if (name == u"t") {
      inText = false;
    } else if (name == u"p") {
      out.EndParagraph();
    } else if (name == u"tc") {
      out.EndCell();
    } else if (name == u"tr") {
      out.EndRow();
    }
  }
}

// The parts named by a list of ids in the main part ("sheet" or "sldId" elements), in its order.
QList<std::pair<QString, QString>> ListedParts(TZipArchive& archive, const QString& main, QLatin1StringView element,
                                              const QList<TRelationship>& relationships) {
  QList<std::pair<QString, QString>> parts;  // the part and its name
  TXmlPart xml(archive.RequiredPart(main), main);
  while (xml.Next()) {
    if (!xml.IsStart(element)) continue;
    // Entries whose relationship id is not among the main part's relationships are left out.
    // Sheets carry a name attribute and slide ids do not, so slides get an empty name.
    const QString target = TargetOf(relationships, xml.RelationshipId(), false);
    if (!target.isEmpty()) parts.append({target, xml.Attribute(QLatin1StringView("name"))});
  }
  return parts;
}

}  // namespace

void ReadWordprocessing(TZipArchive& archive, TStructuredText& out) {
  const QString main = MainPart(archive, QStringLiteral("word/document.xml"));
  const QList<TRelationship> relationships = Relationships(archive, main);
  const auto notesOf = [&](const char* type, const char* element) {
    return TWordWalk::Notes(archive, TargetOf(relationships, QString::fromLatin1(type), true), QLatin1StringView(element));
  };
  // The note parts are read before the body, because the body walk looks up note texts by id as it
  // meets their references.
  const TWordNotes notes{notesOf("footnotes", "footnote"), notesOf("endnotes", "endnote"), notesOf("comments", "comment")};
  TXmlPart xml(archive.RequiredPart(main), main);
  TWordWalk(out, notes).Run(xml);
}

void ReadSpreadsheet(TZipArchive& archive, TStructuredText& out) {
  const QString main = MainPart(archive, QStringLiteral("xl/workbook.xml"));
  const QList<TRelationship> relationships = Relationships(archive, main);
  // Shared strings are read once and used by every sheet.
  const QStringList shared = SharedStrings(archive, TargetOf(relationships, QStringLiteral("sharedStrings"), true), out);
  const auto sheets = ListedParts(archive, main, QLatin1StringView("sheet"), relationships);
  for (qsizetype i = 0; i < sheets.size(); ++i) {
    // With four sheets, progress reports 0, 25, 50 and 75 before each one. Progress also throws
    // when the read is cancelled.
    out.Progress(int(100 * i / sheets.size()));
    // Writes "--- Sheet 1: Costs ---", or "--- Sheet 1 ---" when the name is empty or just the
    // number. Pending notes are written first.
    out.Place(QStringLiteral("Sheet"), int(i + 1), sheets[i].second);
    ReadSheet(archive.RequiredPart(sheets[i].first), sheets[i].first, shared, out);
  }
}

void ReadPresentation(TZipArchive& archive, TStructuredText& out) {
  const QString main = MainPart(archive, QStringLiteral("ppt/presentation.xml"));
  const auto slides = ListedParts(archive, main, QLatin1StringView("sldId"), Relationships(archive, main));
  for (qsizetype i = 0; i < slides.size(); ++i) {
    out.Progress(int(100 * i / slides.size()));
    const QString& slide = slides[i].first;
    out.Place(QStringLiteral("Slide"), int(i + 1));
    ReadSlide(archive.RequiredPart(slide), slide, false, out);
    // The notes page is found through the slide's own relationships; a slide without one has no
    // notes.
    const QString notes = TargetOf(Relationships(archive, slide), QStringLiteral("notesSlide"), true);
    if (const std::optional<QByteArray> bytes = notes.isEmpty() ? std::nullopt : archive.Part(notes)) {
      // Capturing keeps the notes out of the main text, and EndCapture flattens them to one line.
      // That line waits as a note until the next slide's Place or the final Take writes it.
      out.BeginCapture();
      ReadSlide(*bytes, notes, true, out);
      const QString text = out.EndCapture();
      if (!text.isEmpty()) out.Note(QStringLiteral("[Notes] ") + text);
    }
  }
}
