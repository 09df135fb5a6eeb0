/*
 * Builds the reading text line by line from calls made by the format readers. A stack of states
 * holds the document's output at the bottom; BeginCapture pushes a fresh state so that a note's
 * text is gathered apart, and EndCapture pops it as one flattened line. Text gathers in the top
 * state's current line until a break emits it. Between BeginRow and EndRow, cells are collected
 * and emitted as one TAB-joined line. Notes queue until EndSection, Place or Take writes them
 * after the section.
 */
#include "readers/structuredtext.h"

#include "common/varnoqueerror.h"
#include "readers/documentlimits.h"
#include "i18n/format.h"
#include "i18n/translations.h"

#include <algorithm>

namespace {
// The no-break space counts as a space here; CollapsedText excludes it separately.
bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0xA0); }

// The end is trimmed of every space kind, but the start only of spaces and line breaks. A leading
// TAB therefore survives, so "\tb", a row with an empty first cell, keeps its column.
QString TrimmedEnd(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && IsSpace(text[end - 1])) --end;
  qsizetype start = 0;
  while (start < end && (text[start] == u' ' || text[start] == u'\n' || text[start] == u'\r')) ++start;
  return text.mid(start, end - start);
}
}  // namespace

// The bottom state always exists, and Take reads it.
TStructuredText::TStructuredText(const TReadControl& control) : FControl(control) { FStates.append(TState()); }

void TStructuredText::Append(QStringView text) {
  TState& state = FStates.last();
  // A pending space is added only after some text, so a line never begins with one.
  if (state.SpaceBefore && !state.Line.isEmpty()) state.Line += u' ';
  state.SpaceBefore = false;
  state.Line += text;
}

// "a\nb" becomes "a b": a break inside a run of text gives no line of its own.
void TStructuredText::Text(QStringView text) {
  if (text.isEmpty()) return;
  // A break inside a run of text is no line of its own.
  if (!text.contains(u'\n') && !text.contains(u'\r')) {
    Append(text);
    return;
  }
  QString flat = text.toString();
  flat.replace(u'\n', u' ').replace(u'\r', u' ');
  Append(flat);
}

// Runs of whitespace other than the no-break space become one pending space: "  a \n b" on an
// empty line gives "a b".
void TStructuredText::CollapsedText(QStringView text) {
  qsizetype i = 0;
  while (i < text.size()) {
    if (IsSpace(text[i]) && text[i] != QChar(0xA0)) {
      FStates.last().SpaceBefore = true;
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && !(IsSpace(text[end]) && text[end] != QChar(0xA0))) ++end;
    Append(text.mid(i, end - i));
    i = end;
  }
}

void TStructuredText::Tab() {
  FStates.last().SpaceBefore = false;
  FStates.last().Line += u'\t';
}

// Inside a row, a break only becomes a space, so each cell stays on one line.
void TStructuredText::Break() {
  TState& state = FStates.last();
  if (state.RowDepth > 0) {
    state.SpaceBefore = true;
    return;
  }
  EmitLine(state.Line);
  state.Line.clear();
  state.SpaceBefore = false;
}

void TStructuredText::EmitLine(const QString& line) {
  const QString trimmed = TrimmedEnd(line);
  if (trimmed.isEmpty()) return;
  QString& out = FStates.last().Out;
  out += trimmed;
  out += u'\n';
  // The text's size in UTF-16 bytes is compared with the limit. The message states the limit in MB
  // by shifting it 20 bits.
  if (out.size() * 2 > documentlimits::kMaxTextBytes)
    throw EVarnoqueError(FormatText(Translate(QStringLiteral("The document's text is larger than %d MB.")),
                                    {qlonglong(documentlimits::kMaxTextBytes >> 20)}));
}

void TStructuredText::BeginRow() {
  TState& state = FStates.last();
  // Nested rows only deepen the count. The outermost row first emits any text that came before it.
  if (state.RowDepth++ > 0) return;
  EmitLine(state.Line);
  state.Line.clear();
  state.Cells.clear();
  state.EmptyCells = 0;
  state.SpaceBefore = false;
}

void TStructuredText::EndCell(int repeat) {
  TState& state = FStates.last();
  // A cell of a nested table, or one outside any row, adds only a space, so its text runs on
  // inside the outer cell.
  if (state.RowDepth != 1) {
    state.SpaceBefore = true;
    return;
  }
  // A cell's TABs would split it: they become spaces.
  const QString cell = TrimmedEnd(state.Line).replace(u'\t', u' ');
  state.Line.clear();
  state.SpaceBefore = false;
  const int times = std::clamp(repeat, 1, documentlimits::kMaxRepeatedCells);
  // Empty cells count only when a cell with text follows: rows end in long runs of them.
  if (cell.isEmpty()) {
    // The count is capped at kMaxColumns+1, so a huge run cannot overflow but still trips the
    // limit if text follows it. For "a", "", "", "b" the two empty cells are appended before "b",
    // giving "a\t\t\tb". Trailing empty cells are never appended.
    state.EmptyCells = std::min(state.EmptyCells + times, documentlimits::kMaxColumns + 1);
    return;
  }
  if (state.Cells.size() + state.EmptyCells + times > documentlimits::kMaxColumns)
    throw EVarnoqueError(FormatText(Translate(QStringLiteral("A table row has more than %d cells; the document is refused.")),
                                    {qlonglong(documentlimits::kMaxColumns)}));
  for (; state.EmptyCells > 0; --state.EmptyCells) state.Cells.append(QString());
  for (int i = 0; i < times; ++i) state.Cells.append(cell);
}

void TStructuredText::EndRow(int repeat) {
  TState& state = FStates.last();
  if (state.RowDepth == 0) return;
  if (--state.RowDepth > 0) {
    state.SpaceBefore = true;
    return;
  }
  // Text left after the last cell end becomes a final cell.
  if (!TrimmedEnd(state.Line).isEmpty()) EndCell();
  state.EmptyCells = 0;
  const QString line = state.Cells.join(u'\t');
  // A row with no cells is emitted once, and EmitLine drops it. A row "x\ty" repeated 3 times
  // gives three lines.
  const int times = line.isEmpty() ? 1 : std::clamp(repeat, 1, documentlimits::kMaxRepeatedCells);
  for (int i = 0; i < times; ++i) EmitLine(line);
  state.Cells.clear();
  state.Line.clear();
}

void TStructuredText::Place(const QString& kind, int number, const QString& name) {
  EndSection();
  // ("Sheet", 2, "2") gives "Sheet 2" and ("Sheet", 1, "Costs") gives "Sheet 1: Costs". EndSection
  // runs first, so the previous section's notes stay with that section.
  const QString label = name.isEmpty() || name == QString::number(number)
                            ? QStringLiteral("%1 %2").arg(kind).arg(number)
                            : QStringLiteral("%1 %2: %3").arg(kind).arg(number).arg(name);
  EmitLine(QStringLiteral("--- %1 ---").arg(label));
}

void TStructuredText::Note(const QString& text) {
  if (!text.isEmpty()) FNotes.append(text);
}

void TStructuredText::EndSection() {
  Break();
  // The queue is emptied before the notes are written, so notes always go into the top state once.
  const QStringList notes = std::exchange(FNotes, {});
  for (const QString& note : notes) EmitLine(note);
}

void TStructuredText::BeginCapture() { FStates.append(TState()); }

QString TStructuredText::EndCapture() {
  // With only the bottom state left, nothing is popped, and the document's output survives an
  // unmatched call.
  if (FStates.size() < 2) return QString();
  TState state = FStates.takeLast();
  QString text = state.Out + state.Line + state.Cells.join(u' ');
  text.replace(u'\n', u' ').replace(u'\t', u' ');
  return TrimmedEnd(text);
}

void TStructuredText::Check() {
  // Cancellation is tested only on every 1024th call, which keeps the per-token call cheap.
  if ((++FCalls & 1023) != 0) return;
  if (FControl.Cancelled && FControl.Cancelled->load(std::memory_order_relaxed)) throw EReadCancelled();
}

void TStructuredText::Progress(int percent) const {
  // Unlike Check, this tests cancellation on every call and then reports the percentage.
  if (FControl.Cancelled && FControl.Cancelled->load(std::memory_order_relaxed)) throw EReadCancelled();
  if (FControl.Progress) FControl.Progress(percent);
}

QString TStructuredText::Take() {
  // Flushes the last line and notes, then returns the document's text and leaves the output empty.
  EndSection();
  return std::exchange(FStates.first().Out, {});
}
