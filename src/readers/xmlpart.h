#pragma once
// One XML part of a document read token by token with Qt's stream reader, refused when it is not
// well-formed or nests deeper than any document does.

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

class TXmlPart {
public:
  TXmlPart(const QByteArray& xml, const QString& name);

  // Moves to the next start element, end element or text; false at the end of the part. Raises
  // EVarnoqueError naming the part and the fault.
  bool Next();

  bool IsStart() const { return FReader.isStartElement(); }
  bool IsEnd() const { return FReader.isEndElement(); }
  bool IsText() const { return FReader.isCharacters() || FEntity; }
  // The element's name without its namespace prefix.
  QStringView Name() const { return FReader.name(); }
  bool IsStart(QLatin1StringView name) const { return IsStart() && Name() == name; }
  bool IsEnd(QLatin1StringView name) const { return IsEnd() && Name() == name; }
  QStringView Text() const { return FEntity ? QStringView(FEntityText) : FReader.text(); }
  // An attribute of the start element by its name without prefix; empty when it has none.
  QString Attribute(QLatin1StringView name) const;
  // The r:id of an element that names a related part (an element may also have an id of its own).
  QString RelationshipId() const;
  // The text of every element inside the current start element, which is left behind.
  QString ElementText();
  int Depth() const { return FDepth; }

private:
  QXmlStreamReader FReader;
  QString FName;
  int FDepth = 0;
  // An entity that the part uses without declaring it (XHTML's &nbsp;), as its character.
  bool FEntity = false;
  QString FEntityText;
};
