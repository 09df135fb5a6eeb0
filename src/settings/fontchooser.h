#pragma once
// The grid font's chooser: face, size and colour in one dialog. Qt's font dialog knows no
// colour, so it is embedded here above a colour button and the OK and Cancel buttons.

#include <QColor>
#include <QDialog>
#include <QFont>

class QColorDialog;
class QFontDialog;
class QPushButton;

class TFontChooser : public QDialog {
  Q_OBJECT

public:
  // Opens on the face the system shows for the font (a missing face is shown through its
  // substitute), at the font's size, and on the colour.
  TFontChooser(const QFont& font, const QColor& colour, QWidget* parent = nullptr);

  // The chosen face and size. A face that was shown through its substitute keeps its own name
  // unless the user picked another one.
  QFont SelectedFont() const;
  QColor SelectedColor() const { return FColour; }

private:
  void SetColour(const QColor& colour);

  QFontDialog* FFonts;
  QPushButton* FColourButton;
  QColorDialog* FColourDialog;
  QString FGivenFamily;
  QString FShownFamily;
  QColor FColour;
};

// Shows the chooser modally. True when the user confirmed it: font and colour then hold the
// chosen values; otherwise neither changes.
bool ChooseFontAndColour(QWidget* parent, QFont& font, QColor& colour);
