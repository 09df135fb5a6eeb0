#include "i18n/accesskeys.h"

#include <QSet>

namespace {

QString Escaped(QString caption) { return caption.replace(QLatin1Char('&'), QLatin1String("&&")); }

// The place of the caption's access key: word starts first, then any letter; -1 for none.
qsizetype KeyPlace(const QString& caption, const QSet<QChar>& taken) {
  const auto free = [&](qsizetype i) { return caption[i].isLetterOrNumber() && !taken.contains(caption[i].toCaseFolded()); };
  for (qsizetype i = 0; i < caption.size(); ++i)
    if ((i == 0 || !caption[i - 1].isLetterOrNumber()) && free(i)) return i;
  for (qsizetype i = 0; i < caption.size(); ++i)
    if (free(i)) return i;
  return -1;
}

}  // namespace

QStringList WithAccessKeys(const QStringList& captions) {
  QSet<QChar> taken;
  QStringList keyed;
  for (const QString& caption : captions) {
    const qsizetype place = KeyPlace(caption, taken);
    if (place < 0) {
      keyed.append(Escaped(caption));
      continue;
    }
    taken.insert(caption[place].toCaseFolded());
    keyed.append(Escaped(caption.left(place)) + QLatin1Char('&') + Escaped(caption.mid(place)));
  }
  return keyed;
}
