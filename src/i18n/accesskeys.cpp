#include "i18n/accesskeys.h"

#include <QHash>
#include <QSet>

namespace {

QString Escaped(QString caption) { return caption.replace(QLatin1Char('&'), QLatin1String("&&")); }

// The places a caption's key may stand, best first: the starts of its words, then its other
// letters; one place for each letter.
QList<qsizetype> KeyPlaces(const QString& caption) {
  QList<qsizetype> places;
  QSet<QChar> letters;
  const auto add = [&](qsizetype i) {
    if (caption[i].isLetterOrNumber() && !letters.contains(caption[i].toCaseFolded())) {
      letters.insert(caption[i].toCaseFolded());
      places.append(i);
    }
  };
  for (qsizetype i = 0; i < caption.size(); ++i)
    if (i == 0 || !caption[i - 1].isLetterOrNumber()) add(i);
  for (qsizetype i = 0; i < caption.size(); ++i) add(i);
  return places;
}

// Gives each caption one of its letters, no two the same: each takes its best free letter in
// turn; one left without a letter takes one from a caption that can move to another.
class TKeyAssignment {
public:
  TKeyAssignment(const QStringList& captions, const QString& takenKeys) : FCaptions(captions) {
    for (const QChar key : takenKeys) FOwner.insert(key.toCaseFolded(), -1);
    for (const QString& caption : captions) FPlaces.append(KeyPlaces(caption));
    FChosen.fill(-1, captions.size());
    for (qsizetype i = 0; i < captions.size(); ++i) TakeFreeLetter(i);
    for (qsizetype i = 0; i < captions.size(); ++i) {
      QSet<QChar> tried;
      if (FChosen[i] < 0) TakeOrMoveLetter(i, tried);
    }
  }

  // The place of the caption's key; -1 for none.
  qsizetype Place(qsizetype caption) const { return FChosen[caption]; }

private:
  QChar Letter(qsizetype caption, qsizetype place) const { return FCaptions[caption][place].toCaseFolded(); }

  void Take(qsizetype caption, qsizetype place) {
    FChosen[caption] = place;
    FOwner.insert(Letter(caption, place), caption);
  }

  void TakeFreeLetter(qsizetype caption) {
    for (const qsizetype place : FPlaces[caption])
      if (!FOwner.contains(Letter(caption, place))) return Take(caption, place);
  }

  // An augmenting path: a letter is free, or its owner can move to another letter.
  bool TakeOrMoveLetter(qsizetype caption, QSet<QChar>& tried) {
    for (const qsizetype place : FPlaces[caption]) {
      const QChar letter = Letter(caption, place);
      if (tried.contains(letter)) continue;
      tried.insert(letter);
      const qsizetype owner = FOwner.value(letter, -2);
      if (owner == -1) continue;  // kept by another control
      if (owner == -2 || TakeOrMoveLetter(owner, tried)) {
        Take(caption, place);
        return true;
      }
    }
    return false;
  }

  const QStringList& FCaptions;
  QList<QList<qsizetype>> FPlaces;
  QList<qsizetype> FChosen;
  QHash<QChar, qsizetype> FOwner;  // -1: taken by another control
};

}  // namespace

QStringList WithAccessKeys(const QStringList& captions, const QString& takenKeys) {
  const TKeyAssignment keys(captions, takenKeys);
  QStringList keyed;
  for (qsizetype i = 0; i < captions.size(); ++i) {
    const QString& caption = captions[i];
    const qsizetype place = keys.Place(i);
    keyed.append(place < 0 ? Escaped(caption)
                           : Escaped(caption.left(place)) + QLatin1Char('&') + Escaped(caption.mid(place)));
  }
  return keyed;
}

QString ShownCaption(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] != u'&') shown += caption[i];
    else if (i + 1 < caption.size() && caption[i + 1] == u'&') shown += caption[++i];
  }
  return shown;
}

QChar AccessKeyOf(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] != u'&') return caption[i + 1].isLetterOrNumber() ? caption[i + 1] : QChar();
    ++i;
  }
  return {};
}
