#include "settings/fontchooser.h"

#include "i18n/translations.h"
#include "view/accesskeyed.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Qt's font dialog as a part of the chooser. Its own ways of closing (Enter in a list, Escape)
// would only hide the part; they close the chooser instead.
class TEmbeddedFontDialog : public QFontDialog {
public:
  explicit TEmbeddedFontDialog(QDialog* chooser) : QFontDialog(chooser), FChooser(chooser) {
    setWindowFlags(Qt::Widget);
    setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    setSizeGripEnabled(false);  // the chooser has its own
  }

protected:
  void done(int result) override { FChooser->done(result); }
  // Enter and Escape reach the chooser, which presses OK or cancels.
  void keyPressEvent(QKeyEvent* event) override { event->ignore(); }

private:
  QDialog* FChooser;
};

QIcon ColourIcon(const QColor& colour, const QPalette& palette) {
  QPixmap swatch(24, 14);
  swatch.fill(colour);
  QPainter painter(&swatch);
  painter.setPen(palette.color(QPalette::Mid));
  painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  return QIcon(swatch);
}

QPushButton* AddButton(QDialogButtonBox* box, const char* english, QDialogButtonBox::ButtonRole role,
                       const char* name) {
  QPushButton* button = box->addButton(Translate(QString::fromUtf8(english)), role);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

TFontChooser::TFontChooser(const QFont& font, const QColor& colour, QWidget* parent)
    : QDialog(parent), FColour(colour) {
  setWindowTitle(Translate(QStringLiteral("Font")));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setSizeGripEnabled(true);
  const QFontInfo shown(font);
  FGivenFamily = font.family();
  FShownFamily = shown.family();

  FFonts = new TEmbeddedFontDialog(this);
  FFonts->setObjectName(QStringLiteral("Fonts"));
  QFont start(FShownFamily, font.pointSize() > 0 ? font.pointSize() : shown.pointSize());
  // Named, so that a face whose plain style is not called "Regular" (DejaVu's "Book") does not
  // open on the first style in the list.
  start.setStyleName(shown.styleName());
  FFonts->setCurrentFont(start);

  FColourButton = new QPushButton(Translate(QStringLiteral("Color...")), this);
  FColourButton->setObjectName(QStringLiteral("btnFontColor"));
  FColourButton->setAutoDefault(false);
  FColourDialog = new QColorDialog(this);
  FColourDialog->setObjectName(QStringLiteral("dlgFontColor"));
  connect(FColourButton, &QPushButton::clicked, this, [this] {
    FColourDialog->setCurrentColor(FColour);
    FColourDialog->open();
  });
  connect(FColourDialog, &QColorDialog::colorSelected, this, &TFontChooser::SetColour);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = AddButton(buttons, "OK", QDialogButtonBox::AcceptRole, "btnOK");
  AddButton(buttons, "Cancel", QDialogButtonBox::RejectRole, "btnCancel");
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // The button row lines up with the embedded dialog's own margins.
  const QMargins inner = FFonts->layout()->contentsMargins();
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(inner.left(), 0, inner.right(), inner.bottom());
  bottom->addWidget(FColourButton);
  bottom->addStretch();
  bottom->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FFonts);
  layout->addLayout(bottom);
  SetColour(colour);
  GiveAccessKeys(this);
}

QFont TFontChooser::SelectedFont() const {
  QFont font = FFonts->currentFont();
  if (font.family() == FShownFamily) font.setFamily(FGivenFamily);
  return font;
}

void TFontChooser::SetColour(const QColor& colour) {
  FColour = colour;
  FColourButton->setIcon(ColourIcon(colour, palette()));
}

bool ChooseFontAndColour(QWidget* parent, QFont& font, QColor& colour) {
  TFontChooser chooser(font, colour, parent);
  if (chooser.exec() != QDialog::Accepted) return false;
  font = chooser.SelectedFont();
  colour = chooser.SelectedColor();
  return true;
}
