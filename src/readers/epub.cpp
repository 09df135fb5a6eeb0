// EPUB: the book's XHTML documents in the order of its spine, each a section; within them the
// block elements as lines, table rows as TAB-separated cells, and footnotes where the book puts
// them (at the end of their section).

#include "common/varnoqueerror.h"
#include "readers/formats.h"
#include "readers/xmlpart.h"
#include "i18n/translations.h"

#include <QHash>
#include <QUrl>

namespace {

bool IsBlock(QStringView name) {
  static const QList<QStringView> blocks{u"p",  u"div", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"li", u"dt",
                                         u"dd", u"blockquote", u"pre", u"caption", u"figcaption", u"section",
                                         u"aside", u"header", u"footer", u"article", u"hr", u"title"};
  return blocks.contains(name);
}

// The package document's path, from the container's description.
QString PackagePath(TZipArchive& archive) {
  const QString name = QStringLiteral("META-INF/container.xml");
  TXmlPart xml(archive.RequiredPart(name), name);
  while (xml.Next())
    if (xml.IsStart(QLatin1StringView("rootfile"))) return xml.Attribute(QLatin1StringView("full-path"));
  throw EVarnoqueError(Translate(QStringLiteral("The book names no package document.")));
}

// The spine's documents read in order, as paths inside the container; those marked as not part of
// the reading order (linear="no") are left out.
QStringList SpineParts(TZipArchive& archive, const QString& package) {
  TXmlPart xml(archive.RequiredPart(package), package);
  QHash<QString, QString> manifest;
  QStringList spine;
  while (xml.Next()) {
    if (xml.IsStart(QLatin1StringView("item"))) {
      const QString href = QUrl::fromPercentEncoding(xml.Attribute(QLatin1StringView("href")).toUtf8());
      manifest.insert(xml.Attribute(QLatin1StringView("id")), ResolvePartPath(package, href.section(u'#', 0, 0)));
    } else if (xml.IsStart(QLatin1StringView("itemref")) && xml.Attribute(QLatin1StringView("linear")) != QLatin1String("no")) {
      spine.append(xml.Attribute(QLatin1StringView("idref")));
    }
  }
  QStringList parts;
  for (const QString& id : spine)
    if (manifest.contains(id)) parts.append(manifest.value(id));
  return parts;
}

void ReadXhtml(const QByteArray& bytes, const QString& part, TStructuredText& out) {
  TXmlPart xml(bytes, part);
  int skipDepth = 0;
  int preDepth = 0;
  bool inBody = false;
  while (xml.Next()) {
    out.Check();
    if (skipDepth > 0) {
      if (xml.IsEnd() && xml.Depth() < skipDepth) skipDepth = 0;
      continue;
    }
    const QStringView name = xml.Name();
    if (xml.IsText()) {
      if (!inBody) continue;
      if (preDepth > 0) {
        // Preformatted text keeps its lines.
        const QStringList lines = xml.Text().toString().split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
          if (i > 0) out.Break();
          out.Text(lines[i]);
        }
      } else {
        out.CollapsedText(xml.Text());
      }
    } else if (xml.IsStart()) {
      if (name == u"body") inBody = true;
      else if (name == u"script" || name == u"style" || name == u"head") skipDepth = xml.Depth();
      else if (name == u"br") out.Break();
      else if (name == u"tr") out.BeginRow();
      else if (name == u"pre") preDepth = xml.Depth();
      else if (IsBlock(name)) out.Break();
    } else {
      if (name == u"body") inBody = false;
      else if (name == u"td" || name == u"th") out.EndCell();
      else if (name == u"tr") out.EndRow();
      else if (name == u"pre" || IsBlock(name)) out.Break();
      if (name == u"pre" && xml.Depth() < preDepth) preDepth = 0;
    }
  }
}

// A book sold with its text encrypted lists its documents in encryption.xml (fonts alone are often
// scrambled too, and harmless).
void CheckNotEncrypted(TZipArchive& archive, const QStringList& parts) {
  const std::optional<QByteArray> encryption = archive.Part(QStringLiteral("META-INF/encryption.xml"));
  if (!encryption) return;
  for (const QString& part : parts)
    if (encryption->contains(part.toUtf8()))
      throw EVarnoqueError(Translate(QStringLiteral("The document is encrypted with a password; it cannot be read.")));
}

}  // namespace

void ReadEpub(TZipArchive& archive, TStructuredText& out) {
  const QString package = PackagePath(archive);
  const QStringList parts = SpineParts(archive, package);
  CheckNotEncrypted(archive, parts);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    out.Progress(int(100 * i / parts.size()));
    out.Place(QStringLiteral("Section"), int(i + 1));
    if (const std::optional<QByteArray> bytes = archive.Part(parts[i])) ReadXhtml(*bytes, parts[i], out);
  }
}
