// The options that leave differences out are checkable entries of the Compare menu (the status
// line names those that are on).

#include "app/mainwindow/tfrmmain.h"
#include "i18n/translations.h"

#include <QAction>
#include <QMenu>

namespace {

// The options, in the order of TDiffOptions.
constexpr bool TDiffOptions::*kIgnoreFlags[] = {
    &TDiffOptions::IgnoreCase,      &TDiffOptions::IgnoreAllWhiteSpace,      &TDiffOptions::IgnoreWsAmount,
    &TDiffOptions::IgnoreLeadingWhiteSpace, &TDiffOptions::IgnoreTrailingWhiteSpace, &TDiffOptions::IgnoreBlankLines};

}  // namespace

void TfrmMain::CreateIgnoreEntries() {
  Compare1->addSeparator();
  for (size_t i = 0; i < std::size(kIgnoreFlags); ++i) {
    QAction* action = Compare1->addAction(QString());
    action->setObjectName(QStringLiteral("mmIgnore%1").arg(i));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, i](bool on) { RunCommand([=, this] { SetIgnoreOption(int(i), on); }); });
    mmIgnore[i] = action;
  }
}

// The settings dialog's texts, as plain menu captions.
void TfrmMain::ApplyIgnoreEntryTexts() {
  const auto text = [this](int index, const char* english) {
    mmIgnore[index]->setText(Translate(QString::fromUtf8(english)).replace(QLatin1Char('&'), QLatin1String("&&")));
  };
  text(0, "Ignore case");
  text(1, "Ignore all whitespaces ");
  text(2, "Ignore changes in amount of white space in line");
  text(3, "Ignore leading white space");
  text(4, "Ignore trailing white space");
  text(5, "Ignore blank lines");
}

void TfrmMain::UpdateIgnoreEntries() {
  const TDiffOptions options = FWorkspace.CurrentDiffOptions();
  for (size_t i = 0; i < std::size(kIgnoreFlags); ++i)
    if (mmIgnore[i]) mmIgnore[i]->setChecked(options.*kIgnoreFlags[i]);
}

// As the settings dialog applies an option: kept in the settings, and the rows recomputed.
void TfrmMain::SetIgnoreOption(int index, bool on) {
  TDiffOptions options = FWorkspace.CurrentDiffOptions();
  options.*kIgnoreFlags[index] = on;
  FWorkspace.SetDiffOptions(options);
  UpdateIgnoreEntries();
  SaveSettings();
  if (ShowsFolders()) return;
  FWorkspace.RecomputeDiffAsync();
  ShowStatistics(FWorkspace.LineCountPrefix(), false);
}
