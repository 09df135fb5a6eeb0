/*
 * Walks one XML part with QXmlStreamReader and stops only on start elements, end elements,
 * character data and undeclared entity references. It keeps its own depth count, so nesting past
 * the limit raises EVarnoqueError naming the part, and so does malformed input. Attribute lookups
 * read the start element the reader stands on. ElementText drives Next itself to gather the text
 * below that element.
 */
#include "readers/xmlpart.h"

#include "common/varnoqueerror.h"
#include "readers/documentlimits.h"
#include "i18n/format.h"
#include "i18n/translations.h"

#include <QHash>

TXmlPart::TXmlPart(const QByteArray& xml, const QString& name) : FReader(xml), FName(name) {}

namespace {
// The entities of HTML that books use most; any other stands as a space.
QString EntityText(QStringView name) {
  static const QHash<QString, QString> known{
      {"nbsp", QString(QChar(0xA0))}, {"mdash", QString(QChar(0x2014))}, {"ndash", QString(QChar(0x2013))},
      {"hellip", QString(QChar(0x2026))}, {"lsquo", QString(QChar(0x2018))}, {"rsquo", QString(QChar(0x2019))},
      {"ldquo", QString(QChar(0x201C))}, {"rdquo", QString(QChar(0x201D))}, {"copy", QString(QChar(0xA9))},
      {"shy", QString()}};
  // An unknown name gives a single space. "shy" gives an empty string, so a soft hyphen leaves
  // nothing in the text.
  return known.value(name.toString(), QStringLiteral(" "));
}
}  // namespace

bool TXmlPart::Next() {
  // Cleared on every call, so IsText and Text report an entity only while the reader stands on
  // one.
  FEntity = false;
  while (!FReader.atEnd()) {
    switch (FReader.readNext()) {
      case QXmlStreamReader::StartElement:
        // Raised before the test. With a limit of N, the start element that would open level N+1
        // throws.
        if (++FDepth > documentlimits::kMaxXmlDepth)
          throw EVarnoqueError(FormatText(
              Translate(QStringLiteral("The part \"%s\" nests its elements more than %d deep; the document is refused.")),
              {FName, qlonglong(documentlimits::kMaxXmlDepth)}));
        return true;
      case QXmlStreamReader::EndElement:
        --FDepth;
        return true;
      case QXmlStreamReader::Characters:
        return true;
      // QXmlStreamReader reports an entity the part never declared as EntityReference; its text is
      // swapped for a character here.
      case QXmlStreamReader::EntityReference:
        FEntity = true;
        FEntityText = EntityText(FReader.name());
        return true;
      case QXmlStreamReader::Invalid:
        throw EVarnoqueError(FormatText(Translate(QStringLiteral("The part \"%s\" is not well-formed XML: %s (line %d).")),
                                        {FName, FReader.errorString(), qlonglong(FReader.lineNumber())}));
      // Document starts, comments, processing instructions and DTDs are passed over inside the
      // loop, so callers never see them.
      default:
        break;
    }
  }
  return false;
}

QString TXmlPart::Attribute(QLatin1StringView name) const {
  for (const QXmlStreamAttribute& attribute : FReader.attributes())
    if (attribute.name() == name) return attribute.value().toString();
  return QString();
}

QString TXmlPart::RelationshipId() const {
  for (const QXmlStreamAttribute& attribute : FReader.attributes())
    if (attribute.name() == u"id" && attribute.namespaceUri().endsWith(u"/relationships")) return attribute.value().toString();
  return QString();
}

QString TXmlPart::ElementText() {
  QString text;
  // After a start element, FDepth is d. A nested element goes to d+1 and back to d. The element's
  // own end tag drops FDepth to d-1, which stops the loop with that tag consumed.
  const int depth = FDepth;
  while (Next() && FDepth >= depth) {
    if (IsText()) text += Text();
  }
  return text;
}
