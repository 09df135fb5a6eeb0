#include "settings/settingsdialog.h"

#include "common/userinterface.h"
#include "diff/linefilters.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "settings/keystoresettings.h"
#include "view/accesskeyed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int kClientWidth = 610;
constexpr int kClientHeight = 444;
constexpr int kGroupHeight = 390;
// The designed widths of the two groups, of the labels and buttons, and where the right-hand
// column of the grid group (font button, swatches) starts.
constexpr int kOptionsWidth = 300;
constexpr int kGridWidth = 286;
constexpr int kLabelWidth = 136;
constexpr int kFontButtonWidth = 126;
constexpr int kButtonWidth = 96;
constexpr int kSecondColumn = 150;
// The looks in the order of the theme box.
constexpr TTheme kThemes[] = {thSystem, thLight, thDark};

template <typename Control>
int WidestText(const QList<Control*>& controls, int atLeast) {
  for (Control* control : controls) atLeast = std::max(atLeast, control->sizeHint().width());
  return atLeast;
}

// The grid's font as "Set Defaults" gives it: a fixed-pitch face is looked for where Courier New
// is missing, as the grid does.
QFont DefaultGridFont(int points) {
  QFont font(QStringLiteral("Courier New"), points);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

void SetWidth(QWidget* control, int width) { control->resize(width, control->height()); }

// A translated text may need more room than the design gives it (and fonts differ between
// systems): the controls, the groups and with them the dialog grow until every text fits. The
// designed layout is the smallest.
void FitToTexts(TfrmSettings& d) {
  const QList<QCheckBox*> options{d.chkIgnoreCase,       d.chkIgnoreWhitespace, d.chkIgnoreWSAmount,
                                  d.chkIgnoreTrailingWS, d.chkIgnoreLeadingWS,  d.chkIgnoreBlankLines,
                                  d.chkCompareFolderContents, d.chkShowSummary};
  const QList<QCheckBox*> switches{d.chkShowLineNumbers, d.chkShowGridLines};
  const QList<QLabel*> labels{d.Label6, d.Label7, d.Label2, d.Label3, d.Label4, d.Label5, d.Label8};
  const QList<QPushButton*> buttons{d.Button1, d.Button2, d.Button3};
  const int optionsWidth = std::max(kOptionsWidth, WidestText(options, d.Label9->sizeHint().width()) + 24);
  SetWidth(d.GroupBox1, optionsWidth);
  for (QCheckBox* option : options) SetWidth(option, optionsWidth - 24);
  SetWidth(d.Label9, optionsWidth - 24);
  SetWidth(d.memLineFilters, optionsWidth - 24);

  // The two switches stand left of the font button, the labels left of their swatches.
  const int fontX = std::max(kSecondColumn, 12 + WidestText(switches, 0) + 8);
  const int fontWidth = std::max(kFontButtonWidth, d.btnChangeFont->sizeHint().width());
  d.btnChangeFont->setGeometry(fontX, d.btnChangeFont->y(), fontWidth, d.btnChangeFont->height());
  for (QCheckBox* option : switches) SetWidth(option, fontX - 8 - 12);
  const int labelWidth = WidestText(labels, kLabelWidth);
  const int swatchX = std::max(kSecondColumn, 12 + labelWidth + 2);
  for (QLabel* label : labels) SetWidth(label, labelWidth);
  for (TColorSwatch* swatch : {d.btnColorEqualLines, d.btnColorAddedLines, d.btnColorRemovedLines,
                               d.btnColorChangedLines, d.btnColorDifferentTextInLine, d.btnColorText})
    swatch->move(swatchX, swatch->y());
  const int themeWidth = std::max(d.btnColorAddedLines->width(), d.cmbTheme->sizeHint().width());
  d.cmbTheme->setGeometry(swatchX, d.cmbTheme->y(), themeWidth, d.cmbTheme->height());
  const int gridWidth = std::max({kGridWidth, fontX + fontWidth + 10, swatchX + themeWidth + 10});
  d.GroupBox2->setGeometry(8 + optionsWidth + 8, d.GroupBox2->y(), gridWidth, d.GroupBox2->height());

  // The update switch stands between "Set Defaults" and OK.
  const int buttonWidth = WidestText(buttons, kButtonWidth);
  const int switchWidth = d.chkCheckForUpdates->sizeHint().width();
  const int client = std::max(8 + optionsWidth + 8 + gridWidth + 8,
                              8 + buttonWidth + 12 + switchWidth + 12 + 2 * buttonWidth + 16);
  for (QPushButton* button : buttons) SetWidth(button, buttonWidth);
  d.chkCheckForUpdates->setGeometry(8 + buttonWidth + 12, d.Button3->y(), switchWidth, d.Button3->height());
  d.Button2->move(client - 8 - buttonWidth, d.Button2->y());
  d.Button1->move(d.Button2->x() - 8 - buttonWidth, d.Button1->y());
  // Set before the dialog centres itself on the main window as it is shown.
  d.setFixedSize(client, kClientHeight);
}
}  // namespace

TColorSwatch::TColorSwatch(QWidget* parent, const TThemedDefault& defaults)
    : QWidget(parent), FValue(defaults.Light), FDefaults(defaults) {
  setFixedSize(126, 22);
  setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::SetValue(TColorValue value) {
  FValue = value;
  update();
}

QColor TColorSwatch::ShownColor() const {
  return ColorFromValue(ThemedColor(FValue, FDefaults, IsDarkPalette(palette())), palette());
}

void TColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ShownColor());
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  emit Released();
}

TfrmSettings::TfrmSettings(TUserInterface& ui, QWidget* parent) : QDialog(parent), FUi(ui) {
  setFixedSize(kClientWidth, kClientHeight);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setGeometry(8, 8, 300, kGroupHeight);
  // Seven check boxes share the group's height.
  chkIgnoreCase = AddCheckBox(GroupBox1, 22);
  chkIgnoreWhitespace = AddCheckBox(GroupBox1, 48);
  chkIgnoreWSAmount = AddCheckBox(GroupBox1, 74);
  chkIgnoreTrailingWS = AddCheckBox(GroupBox1, 100);
  chkIgnoreLeadingWS = AddCheckBox(GroupBox1, 126);
  chkIgnoreBlankLines = AddCheckBox(GroupBox1, 152);
  chkCompareFolderContents = AddCheckBox(GroupBox1, 184);
  chkShowSummary = AddCheckBox(GroupBox1, 216);
  Label9 = new QLabel(GroupBox1);
  Label9->setTextFormat(Qt::PlainText);
  Label9->setGeometry(12, 248, 276, 20);
  memLineFilters = new QPlainTextEdit(GroupBox1);
  memLineFilters->setGeometry(12, 270, 276, 108);
  memLineFilters->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab goes on to the next control; a pattern never holds one typed.
  memLineFilters->setTabChangesFocus(true);
  Label9->setBuddy(memLineFilters);
  GroupBox2 = new QGroupBox(this);
  GroupBox2->setGeometry(316, 8, 286, kGroupHeight);
  chkShowLineNumbers = AddCheckBox(GroupBox2, 24);
  chkShowGridLines = AddCheckBox(GroupBox2, 48);
  btnChangeFont = new QPushButton(GroupBox2);
  btnChangeFont->setGeometry(150, 30, 126, 26);
  btnChangeFont->setAutoDefault(false);
  connect(btnChangeFont, &QPushButton::clicked, this, [this] { btnChangeFontClick(); });
  Label6 = new QLabel(GroupBox2);
  Label6->setTextFormat(Qt::PlainText);
  Label6->setGeometry(12, 84, kLabelWidth, 24);
  cmbTheme = new QComboBox(GroupBox2);
  cmbTheme->setGeometry(kSecondColumn, 84, 126, 24);
  // Its size hint follows the texts of the language shown.
  cmbTheme->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (TTheme theme : kThemes) cmbTheme->addItem(QString(), int(theme));
  Label6->setBuddy(cmbTheme);
  btnColorEqualLines = AddSwatch(Label7, 116, tdEqualLines);
  btnColorAddedLines = AddSwatch(Label2, 146, tdAddedLines);
  btnColorRemovedLines = AddSwatch(Label3, 176, tdRemovedLines);
  btnColorChangedLines = AddSwatch(Label4, 206, tdChangedLines);
  btnColorDifferentTextInLine = AddSwatch(Label5, 236, tdDifferentText);
  btnColorText = AddSwatch(Label8, 266, tdText);
  Button3 = AddButton(8, &TfrmSettings::Button3Click);
  chkCheckForUpdates = new QCheckBox(this);
  Button1 = AddButton(kClientWidth - 2 * 96 - 16, &TfrmSettings::Button1Click);
  Button2 = AddButton(kClientWidth - 96 - 8, &TfrmSettings::Button2Click);
  FontDialog1Font = DefaultGridFont(FDefaultFontSize);
}

QCheckBox* TfrmSettings::AddCheckBox(QWidget* parent, int y) {
  auto* box = new QCheckBox(parent);
  box->setGeometry(12, y, parent->width() - 24, 22);
  return box;
}

TColorSwatch* TfrmSettings::AddSwatch(QLabel*& label, int y, const TThemedDefault& defaults) {
  label = new QLabel(GroupBox2);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(12, y, kLabelWidth, 22);
  auto* swatch = new TColorSwatch(GroupBox2, defaults);
  swatch->move(150, y);
  connect(swatch, &TColorSwatch::Released, this, [this, swatch] { btnColorAddedLinesMouseUp(swatch); });
  return swatch;
}

QPushButton* TfrmSettings::AddButton(int x, void (TfrmSettings::*handler)()) {
  auto* button = new QPushButton(this);
  button->setGeometry(x, kClientHeight - 38, 96, 28);
  // Neither Enter nor Escape presses a button of this dialog.
  button->setAutoDefault(false);
  button->setDefault(false);
  connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  return button;
}

void TfrmSettings::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

// Escape leaves the dialog open: only OK, Cancel and the close box end it.
void TfrmSettings::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmSettings::FormShow() {
  FTag = 0;
  const auto text = [](auto* control, const char* english) { control->setText(Translate(QString::fromUtf8(english))); };
  setWindowTitle(Translate(QStringLiteral("Settings")));
  GroupBox1->setTitle(Translate(QStringLiteral("Comparison")));
  text(chkIgnoreCase, "Ignore case");
  text(chkIgnoreWhitespace, "Ignore all whitespaces ");
  text(chkIgnoreWSAmount, "Ignore changes in amount of white space in line");
  text(chkIgnoreTrailingWS, "Ignore trailing white space");
  text(chkIgnoreLeadingWS, "Ignore leading white space");
  text(chkIgnoreBlankLines, "Ignore blank lines");
  text(chkCompareFolderContents, "Compare file contents in folders");
  text(chkShowSummary, "Show the summary after each comparison");
  text(Label9, "Line filters (one regular expression a line):");
  GroupBox2->setTitle(Translate(QStringLiteral("Grid")));
  text(chkShowLineNumbers, "Show Line Numbers");
  text(chkShowGridLines, "Show Grid Lines");
  text(btnChangeFont, "Change Font...");
  text(Label6, "Theme:");
  // In the order of kThemes.
  cmbTheme->setItemText(0, Translate(QStringLiteral("Follow the system")));
  cmbTheme->setItemText(1, Translate(QStringLiteral("Light")));
  cmbTheme->setItemText(2, Translate(QStringLiteral("Dark")));
  text(Label7, "Equal Lines:");
  text(Label2, "Added Lines:");
  text(Label3, "Removed Lines:");
  text(Label4, "Changed Lines:");
  text(Label5, "Different text (bkgr):");
  text(Label8, "Text:");
  // The window hands the text's colour over as the font chooser's.
  btnColorText->SetValue(FontDialog1Color);
  text(Button3, "Set Defaults");
  text(chkCheckForUpdates, "Check for updates at start");
  text(Button1, "OK");
  text(Button2, "Cancel");
  GiveAccessKeys(this);
  FitToTexts(*this);
}

// A filter that is no regular expression keeps the dialog open, named in a box.
void TfrmSettings::Button1Click() {
  const QString error = FilterPatternError(LineFilters());
  if (!error.isEmpty()) {
    FUi.ShowMessage(mkError, FormatText(Translate(QStringLiteral("Not a regular expression: %s")), {error}));
    memLineFilters->setFocus();
    return;
  }
  FTag = 1;
  close();
}

void TfrmSettings::Button2Click() { close(); }

void TfrmSettings::Button3Click() {
  for (QCheckBox* option : {chkIgnoreCase, chkIgnoreWhitespace, chkIgnoreWSAmount, chkIgnoreTrailingWS,
                            chkIgnoreLeadingWS, chkIgnoreBlankLines, chkCompareFolderContents})
    option->setChecked(false);
  SetLineFilters({});
  chkShowLineNumbers->setChecked(true);
  chkShowGridLines->setChecked(true);
  chkShowSummary->setChecked(true);
  chkCheckForUpdates->setChecked(DefaultCheckForUpdatesAtStart());
  SetTheme(thSystem);
  FontDialog1Font = DefaultGridFont(FDefaultFontSize);
  FontDialog1Color = clWindowText;
  btnColorText->SetValue(clWindowText);
  btnColorEqualLines->SetValue(clWindow);
  btnColorAddedLines->SetValue(clDefaultAddedLines);
  btnColorRemovedLines->SetValue(clDefaultRemovedLines);
  btnColorChangedLines->SetValue(clDefaultChangedLines);
  btnColorDifferentTextInLine->SetValue(clDefaultDifferentText);
}

void TfrmSettings::btnChangeFontClick() {
  QFont font = FontDialog1Font;
  QColor colour = ColorFromValue(FontDialog1Color, palette());
  if (!FUi.ChooseFont(font, colour)) return;
  FontDialog1Font = font;
  if (colour != ColorFromValue(FontDialog1Color, palette())) FontDialog1Color = ValueFromColor(colour);
  btnColorText->SetValue(FontDialog1Color);
}

// The chooser opens on the colour the swatch shows; confirmed unchanged, the value stays as it
// was (a default keeps following the look, a system colour the system).
void TfrmSettings::btnColorAddedLinesMouseUp(TColorSwatch* swatch) {
  const QColor shown = swatch->ShownColor();
  QColor colour = shown;
  if (!FUi.ChooseColor(colour) || colour == shown) return;
  swatch->SetValue(ValueFromColor(colour));
  if (swatch == btnColorText) FontDialog1Color = swatch->Value();
}

TTheme TfrmSettings::Theme() const { return TTheme(cmbTheme->currentData().toInt()); }

void TfrmSettings::SetTheme(TTheme theme) { cmbTheme->setCurrentIndex(std::max(0, cmbTheme->findData(int(theme)))); }

QStringList TfrmSettings::LineFilters() const {
  QStringList patterns = memLineFilters->toPlainText().split(u'\n');
  patterns.removeAll(QString());
  return patterns;
}

void TfrmSettings::SetLineFilters(const QStringList& patterns) { memLineFilters->setPlainText(patterns.join(u'\n')); }
