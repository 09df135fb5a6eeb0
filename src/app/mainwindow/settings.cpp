// The main window's Settings command: fills the dialog, shows it and applies what was confirmed.

#include "app/mainwindow/tfrmmain.h"
#include "app/systemtheme.h"
#include "settings/keystoresettings.h"
#include "settings/settingsdialog.h"
#include "view/diffgrid.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace {
// Sizes outside these points (a damaged settings file) keep the grid's present size.
constexpr int kMinFontPoints = 1;
constexpr int kMaxFontPoints = 500;

bool IsUsableFontSize(int points) { return points >= kMinFontPoints && points <= kMaxFontPoints; }
}  // namespace

void TfrmMain::SetSettingsDialog(TfrmSettings* dialog) { FSettingsDialog = dialog; }

TfrmSettings& TfrmMain::SettingsDialog() {
  if (!FSettingsDialog) FSettingsDialog = new TfrmSettings(FUi, this);
  return *FSettingsDialog;
}

void TfrmMain::SetGridFont(const QString& face, int points, TColorValue colour) {
  const int size = IsUsableFontSize(points) ? points : Grid()->font().pointSize();
  FTextView->SetGridFont(face, IsUsableFontSize(size) ? size : 0);
  FGridFontColor = colour;
}

void TfrmMain::btnSettingsClick() {
  TfrmSettings& frm = SettingsDialog();
  frm.SetDefaultFontSize(FDefaultFontSize);
  TDiffOptions diffOptions = FWorkspace.CurrentDiffOptions();
  const std::pair<QCheckBox*, bool*> options[] = {
      {frm.chkIgnoreCase, &diffOptions.IgnoreCase},
      {frm.chkIgnoreWhitespace, &diffOptions.IgnoreAllWhiteSpace},
      {frm.chkIgnoreWSAmount, &diffOptions.IgnoreWsAmount},
      {frm.chkIgnoreTrailingWS, &diffOptions.IgnoreTrailingWhiteSpace},
      {frm.chkIgnoreLeadingWS, &diffOptions.IgnoreLeadingWhiteSpace},
      {frm.chkIgnoreBlankLines, &diffOptions.IgnoreBlankLines}};
  const std::pair<TColorSwatch*, TColorValue*> colours[] = {
      {frm.btnColorAddedLines, &fColorAddedLines},
      {frm.btnColorRemovedLines, &fColorRemovedLines},
      {frm.btnColorChangedLines, &fColorChangedLines},
      {frm.btnColorDifferentTextInLine, &fColorDifferentTextInLine},
      {frm.btnColorEqualLines, &fColorEqualLines}};
  for (auto [box, flag] : options) box->setChecked(*flag);
  frm.SetLineFilters(diffOptions.LineFilters.Patterns());
  frm.chkCompareFolderContents->setChecked(FFolders.CompareContents());
  frm.chkShowLineNumbers->setChecked(FTextView->LineNumbersShown());
  frm.chkShowGridLines->setChecked(Grid()->HorizontalLines());
  frm.chkCheckForUpdates->setChecked(StoredCheckForUpdatesAtStart());
  frm.chkShowSummary->setChecked(StoredShowSummaryBox());
  frm.SetTheme(StoredTheme());
  // The grid's own font, with its fixed-pitch hint: the chooser opens on the face the grid shows.
  frm.FontDialog1Font = Grid()->font();
  frm.FontDialog1Color = FGridFontColor;
  for (auto [swatch, value] : colours) swatch->SetValue(*value);

  FUi.ShowModal(frm);
  if (frm.Tag() != 1) return;

  for (auto [box, flag] : options) *flag = box->isChecked();
  diffOptions.LineFilters = TLineFilters(frm.LineFilters());
  FWorkspace.SetDiffOptions(diffOptions);
  SaveStoredLineFilters(diffOptions.LineFilters.Patterns());
  UpdateIgnoreEntries();
  // Kept in the key store, like the language: the settings file's fields stay as they are.
  const bool contentsSwitched = FFolders.CompareContents() != frm.chkCompareFolderContents->isChecked();
  FFolders.SetCompareContents(frm.chkCompareFolderContents->isChecked());
  SaveStoredCompareFolderContents(FFolders.CompareContents());
  // Stored only when changed: a choice never made follows the installation's default.
  if (frm.chkCheckForUpdates->isChecked() != StoredCheckForUpdatesAtStart())
    SaveStoredCheckForUpdatesAtStart(frm.chkCheckForUpdates->isChecked());
  // The same switch as the summary box's "Do not show this again".
  if (frm.chkShowSummary->isChecked() != StoredShowSummaryBox()) SaveStoredShowSummaryBox(frm.chkShowSummary->isChecked());
  // The look changes at once; the next start applies the stored one before any window opens.
  if (frm.Theme() != StoredTheme()) {
    SaveStoredTheme(frm.Theme());
    ApplyTheme(frm.Theme());
  }
  for (auto [swatch, value] : colours) *value = swatch->Value();
  if (fColorEqualLines != StoredEqualLinesColor()) SaveStoredEqualLinesColor(fColorEqualLines);
  SetLineNumbersShown(frm.chkShowLineNumbers->isChecked());
  Grid()->SetHorizontalLines(frm.chkShowGridLines->isChecked());
  SetGridFont(frm.FontDialog1Font.family(), frm.FontDialog1Font.pointSize(), frm.FontDialog1Color);
  ApplyGridColors();
  FormResize();
  UpdateAllRowHeights();
  Grid()->viewport()->update();
  // What the comparison shows follows the new settings at once.
  if (ShowsFolders()) {
    const QStringList roots = FFolders.Paths();
    if (contentsSwitched) CompareFolders(roots[sdLeft], roots[sdRight]);
    return;
  }
  FWorkspace.RecomputeDiffAsync();
  ShowStatistics(FWorkspace.LineCountPrefix(), false);
}
