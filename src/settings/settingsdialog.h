#pragma once
// The settings dialog: the six comparison options and the line filters, the folder comparison's content check, the
// summary box, the grid's display switches, its font, the look (light, dark or as the system),
// the colours of the rows and of the text, and the update check at start. It only edits its
// controls; the main window fills it before showing it and takes the values over when the user
// confirms with OK (the dialog's tag is then 1).

#include "view/colorvalue.h"
#include "view/theme.h"

#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TUserInterface;

// A colour swatch: a plain filled rectangle that opens the colour chooser when clicked. It shows
// its value as the look of its palette shows it (a default colour in its dark counterpart on a
// dark palette).
class TColorSwatch : public QWidget {
  Q_OBJECT

public:
  TColorSwatch(QWidget* parent, const TThemedDefault& defaults);
  TColorValue Value() const { return FValue; }
  void SetValue(TColorValue value);
  QColor ShownColor() const;

signals:
  void Released();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  TColorValue FValue;  // the default until set
  TThemedDefault FDefaults;
};

class TfrmSettings : public QDialog {
  Q_OBJECT

public:
  TfrmSettings(TUserInterface& ui, QWidget* parent = nullptr);

  int Tag() const { return FTag; }
  // The size the grid font had when the main window was created; "Set Defaults" goes back to it.
  void SetDefaultFontSize(int points) { FDefaultFontSize = points; }
  // The look chosen in cmbTheme.
  TTheme Theme() const;
  void SetTheme(TTheme theme);
  // The line filters in memLineFilters: one regular expression a line, empty lines left out.
  QStringList LineFilters() const;
  void SetLineFilters(const QStringList& patterns);

  void FormShow();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void btnChangeFontClick();
  void btnColorAddedLinesMouseUp(TColorSwatch* swatch);

  QGroupBox* GroupBox1;
  QCheckBox* chkIgnoreCase;
  QCheckBox* chkIgnoreWhitespace;
  QCheckBox* chkIgnoreWSAmount;
  QCheckBox* chkIgnoreTrailingWS;
  QCheckBox* chkIgnoreLeadingWS;
  QCheckBox* chkIgnoreBlankLines;
  QCheckBox* chkCompareFolderContents;
  // "Show the summary after each comparison" (the box with "Do not show this again").
  QCheckBox* chkShowSummary;
  // "Line filters:", lines that count as equal (regular expressions, one a line).
  QLabel* Label9;
  QPlainTextEdit* memLineFilters;
  QGroupBox* GroupBox2;
  QCheckBox* chkShowLineNumbers;
  QCheckBox* chkShowGridLines;
  QPushButton* btnChangeFont;
  QLabel* Label6;
  QComboBox* cmbTheme;  // "Follow the system", "Light", "Dark"
  QLabel* Label7;
  TColorSwatch* btnColorEqualLines;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  TColorSwatch* btnColorAddedLines;
  TColorSwatch* btnColorRemovedLines;
  TColorSwatch* btnColorChangedLines;
  TColorSwatch* btnColorDifferentTextInLine;
  // The text's colour: the font chooser's colour, which it shows and changes too.
  QLabel* Label8;
  TColorSwatch* btnColorText;
  QPushButton* Button3;
  // Beside "Set Defaults", in the row of the buttons.
  QCheckBox* chkCheckForUpdates;
  QPushButton* Button1;
  QPushButton* Button2;

  // The font chooser's font: face, size and colour.
  QFont FontDialog1Font;
  TColorValue FontDialog1Color = clWindowText;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  QCheckBox* AddCheckBox(QWidget* parent, int y);
  TColorSwatch* AddSwatch(QLabel*& label, int y, const TThemedDefault& defaults);
  QPushButton* AddButton(int x, void (TfrmSettings::*handler)());

  TUserInterface& FUi;
  int FTag = 0;
  int FDefaultFontSize = 11;
};
