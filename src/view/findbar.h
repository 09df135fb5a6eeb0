#pragma once
// The find bar under the grid: a text field, "Match case", buttons for the next and the previous
// match, a note (such as "not found") and a close button. It only asks: the window searches and
// tells the bar what to note. Enter in the field asks for the next match, Shift+Enter for the
// previous one, Esc closes the bar.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

class TFindBar : public QWidget {
  Q_OBJECT

public:
  explicit TFindBar(QWidget* parent = nullptr);

  QString Text() const;
  bool MatchCase() const;
  // The captions in the user's language.
  void SetTexts(const QString& matchCase, const QString& next, const QString& previous, const QString& close);
  // Shows the bar with the focus in the field and its text selected, ready for a new text.
  void Open();
  // A short note beside the buttons; an empty text clears it.
  void ShowNote(const QString& note);
  QString Note() const;
  // The text field, which takes dropped text.
  QWidget* Field() const;
  // Hides the bar and clears its note.
  void Close();

signals:
  void FindNext();
  void FindPrevious();
  // The bar was closed by its button or Esc.
  void Closed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLineEdit* edtFind;
  QCheckBox* chkMatchCase;
  QToolButton* btnFindNext;
  QToolButton* btnFindPrevious;
  QLabel* lblFindNote;
  QToolButton* btnCloseFind;
};
