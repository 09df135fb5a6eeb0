#include "app/accesskeyedmenus.h"

#include "i18n/accesskeys.h"

#include <QAction>
#include <QMenu>

namespace {

// A caption as shown: "&&" is an ampersand, a lone "&" marks an access key.
QString Shown(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] != u'&') shown += caption[i];
    else if (i + 1 < caption.size() && caption[i + 1] == u'&') shown += caption[++i];
  }
  return shown;
}

}  // namespace

void GiveAccessKeys(const QList<QAction*>& entries) {
  QList<QAction*> captioned;
  QStringList captions;
  for (QAction* entry : entries) {
    if (entry->isSeparator()) continue;
    captioned.append(entry);
    captions.append(Shown(entry->text()));
    if (entry->menu()) GiveAccessKeys(entry->menu()->actions());
  }
  const QStringList keyed = WithAccessKeys(captions);
  for (qsizetype i = 0; i < captioned.size(); ++i) captioned[i]->setText(keyed[i]);
}
