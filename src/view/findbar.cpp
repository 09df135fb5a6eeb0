/*
 * Builds the find bar's controls, lays them out in one row and turns clicks and keys in the field
 * into the bar's signals, while the window does the searching. Both arrow buttons and Enter in the
 * field emit the same FindNext and FindPrevious signals, and the close button and Esc share Close.
 * The field is watched by the bar's own event filter, so these keys are taken before the line edit
 * sees them. Any change to the text or to "Match case" clears the note, so a note never outlives
 * the search it belongs to.
 */
#include "view/findbar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {

// The field keeps this width however wide the bar grows; the note takes the spare room instead.
constexpr int FieldWidth = 260;

// A flat tool button that shows only an arrow; its tooltip comes later from SetTexts.
QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

TFindBar::TFindBar(QWidget* parent)
    : QWidget(parent),
      edtFind(new QLineEdit(this)),
      chkMatchCase(new QCheckBox(this)),
      btnFindNext(ArrowButton(this, Qt::DownArrow)),
      btnFindPrevious(ArrowButton(this, Qt::UpArrow)),
      lblFindNote(new QLabel(this)),
      btnCloseFind(new QToolButton(this)) {
  // Object names let QObject::findChild and style sheets find each control by name.
  edtFind->setObjectName(QStringLiteral("edtFind"));
  chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
  btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
  btnFindPrevious->setObjectName(QStringLiteral("btnFindPrevious"));
  lblFindNote->setObjectName(QStringLiteral("lblFindNote"));
  btnCloseFind->setObjectName(QStringLiteral("btnCloseFind"));
  edtFind->setFixedWidth(FieldWidth);
  edtFind->setClearButtonEnabled(true);
  // The bar filters the field's events, so Enter and Esc reach eventFilter before the line edit
  // handles them.
  edtFind->installEventFilter(this);
  // Plain text keeps a note containing angle brackets from being read as rich text.
  lblFindNote->setTextFormat(Qt::PlainText);
  btnCloseFind->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  btnCloseFind->setAutoRaise(true);
  // The buttons leave the focus where it is: in the field, F3 and Enter go on from there.
  for (QWidget* control : std::initializer_list<QWidget*>{chkMatchCase, btnFindNext, btnFindPrevious, btnCloseFind})
    control->setFocusPolicy(Qt::NoFocus);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 3, 6, 3);
  row->addWidget(edtFind);
  row->addWidget(btnFindNext);
  row->addWidget(btnFindPrevious);
  row->addSpacing(6);
  row->addWidget(chkMatchCase);
  row->addSpacing(12);
  row->addWidget(lblFindNote, 1);
  row->addWidget(btnCloseFind);

  // FindNext and FindPrevious are signals, so a click simply re-emits them.
  connect(btnFindNext, &QToolButton::clicked, this, &TFindBar::FindNext);
  connect(btnFindPrevious, &QToolButton::clicked, this, &TFindBar::FindPrevious);
  connect(btnCloseFind, &QToolButton::clicked, this, &TFindBar::Close);
  // A note belongs to the search it reported on.
  connect(edtFind, &QLineEdit::textChanged, this, [this] { ShowNote({}); });
  connect(chkMatchCase, &QCheckBox::toggled, this, [this] { ShowNote({}); });
}

QString TFindBar::Text() const { return edtFind->text(); }

bool TFindBar::MatchCase() const { return chkMatchCase->isChecked(); }

void TFindBar::SetTexts(const QString& matchCase, const QString& next, const QString& previous, const QString& close) {
  chkMatchCase->setText(matchCase);
  btnFindNext->setToolTip(next);
  btnFindPrevious->setToolTip(previous);
  btnCloseFind->setToolTip(close);
}

void TFindBar::Open() {
  show();
  // Selecting all the text lets a new search replace the old text as soon as the user types.
  edtFind->setFocus(Qt::ShortcutFocusReason);
  edtFind->selectAll();
}

void TFindBar::ShowNote(const QString& note) { lblFindNote->setText(note); }

QString TFindBar::Note() const { return lblFindNote->text(); }

QWidget* TFindBar::Field() const { return edtFind; }

void TFindBar::Close() {
  // The note is cleared before hiding, so the next Open shows no stale note.
  ShowNote({});
  hide();
  emit Closed();
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses in the field are handled here; every other object and event goes to the base
  // class.
  if (watched != edtFind || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    if (key->modifiers() & Qt::ShiftModifier) emit FindPrevious();
    else emit FindNext();
    // Returning true consumes the key, so the line edit never acts on it.
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    Close();
    return true;
  }
  // Every other key goes on to the field, so typing still works.
  return false;
}
