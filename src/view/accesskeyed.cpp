#include "view/accesskeyed.h"

#include "i18n/accesskeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include <functional>

namespace {

// A control that takes an access key, with the text it is shown with.
struct TKeyedControl {
  QString Text;
  std::function<void(const QString&)> SetText;
};

// Hidden on purpose, itself or a parent inside the dialog; a widget just put into a dialog not
// shown yet is hidden only until the dialog shows.
bool HiddenOnPurpose(const QWidget* widget, const QWidget* dialog) {
  for (; widget && widget != dialog; widget = widget->parentWidget())
    if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) return true;
  return false;
}

QList<TKeyedControl> KeyedControls(QWidget* dialog) {
  QList<TKeyedControl> controls;
  for (QWidget* widget : dialog->findChildren<QWidget*>()) {
    if (HiddenOnPurpose(widget, dialog)) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
      controls.append({button->text(), [button](const QString& text) { button->setText(text); }});
    else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy() && !label->text().isEmpty())
      controls.append({label->text(), [label](const QString& text) { label->setText(text); }});
  }
  return controls;
}

}  // namespace

void GiveAccessKeys(const QList<QAction*>& entries) {
  QList<QAction*> captioned;
  QStringList captions;
  for (QAction* entry : entries) {
    if (entry->isSeparator()) continue;
    captioned.append(entry);
    captions.append(ShownCaption(entry->text()));
    if (entry->menu()) GiveAccessKeys(entry->menu()->actions());
  }
  const QStringList keyed = WithAccessKeys(captions);
  for (qsizetype i = 0; i < captioned.size(); ++i) captioned[i]->setText(keyed[i]);
}

void GiveAccessKeys(QWidget* dialog) {
  QList<TKeyedControl> unkeyed;
  QStringList captions;
  QString taken;
  for (TKeyedControl& control : KeyedControls(dialog)) {
    const QChar key = AccessKeyOf(control.Text);
    if (!key.isNull()) {
      taken += key;
      continue;
    }
    captions.append(control.Text);
    unkeyed.append(std::move(control));
  }
  const QStringList keyed = WithAccessKeys(captions, taken);
  for (qsizetype i = 0; i < unkeyed.size(); ++i) unkeyed[i].SetText(keyed[i]);
}
