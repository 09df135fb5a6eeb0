#pragma once
// The text of a document gathered as lines while its parts are walked: paragraphs, table rows
// with their cells TAB-separated, the lines naming pages, sheets and slides, and the notes kept
// until the end of their page or section. Empty paragraphs give no line.

#include "readers/documentreader.h"

#include <QList>
#include <QString>
#include <QStringList>

class TStructuredText {
public:
  explicit TStructuredText(const TReadControl& control);

  // Characters as they stand (a part that keeps its white space).
  void Text(QStringView text);
  // Runs of white space become one space (XHTML, OpenDocument).
  void CollapsedText(QStringView text);
  void Tab();
  // A line break inside a paragraph, or the end of a paragraph: the line ends (inside a table
  // cell, a space takes its place).
  void Break();
  void EndParagraph() { Break(); }

  // A table row: its cells are joined by TABs into one line; a table inside a cell is read as the
  // cell's text.
  void BeginRow();
  // A cell or row the document asks to repeat counts that many times (at most a few hundred).
  void EndCell(int repeat = 1);
  void EndRow(int repeat = 1);

  // "--- Page 3 ---" and the like: the notes of the page before come first.
  void Place(const QString& kind, int number, const QString& name = QString());
  // A footnote, endnote or comment, written when its page or section ends.
  void Note(const QString& text);
  void EndSection();

  // The text of a note, gathered apart from the document's lines and returned as one line.
  void BeginCapture();
  QString EndCapture();

  // Called by the readers now and then: raises EReadCancelled when the reading is cancelled and
  // EVarnoqueError when the text has grown past its limit.
  void Check();
  void Progress(int percent) const;

  QString Take();

private:
  struct TState {
    QString Out;
    QString Line;
    QStringList Cells;
    int EmptyCells = 0;  // empty cells after the last cell with text
    int RowDepth = 0;
    bool SpaceBefore = false;  // a collapsed run of white space waits for the next character
  };
  void EmitLine(const QString& line);
  void Append(QStringView text);

  const TReadControl& FControl;
  QList<TState> FStates;  // the document, then the notes being captured
  QStringList FNotes;
  int FCalls = 0;
};
