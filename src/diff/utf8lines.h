#pragma once
// A side held as UTF-8 text in one buffer. Its lines are found by scanning the text each time they
// are walked, in order, instead of being stored one by one: a side of a million lines costs its
// bytes and little more.

#include "common/textlines.h"

#include <QByteArray>
#include <QByteArrayView>

class TUtf8Lines {
public:
  TUtf8Lines() = default;
  // The text is UTF-8; bytes that do not decode are kept (common/keptbytes.h). Lines end at CR LF,
  // a lone LF or a lone CR; a final line break adds no empty line.
  explicit TUtf8Lines(QByteArray text);

  qsizetype size() const { return FCount; }
  QByteArrayView Text() const { return FText; }
  // The line that starts at this byte of the text.
  QByteArrayView LineStartingAt(qsizetype offset) const;

  // Hands out the lines in order, each at most once.
  class TCursor {
  public:
    explicit TCursor(const TUtf8Lines& lines);
    // The line with this index; an index below the previous one is not allowed, the same one is.
    QByteArrayView Line(qsizetype index) {
      for (; FIndex < index; ++FIndex) {
        const auto [begin, end] = FScanner.Next();
        FLine = QByteArrayView(begin, end - begin);
      }
      return FLine;
    }

  private:
    TByteLineScanner FScanner;
    qsizetype FIndex = -1;  // of FLine
    QByteArrayView FLine;
  };

private:
  QByteArray FText;
  qsizetype FCount = 0;
  bool FHasCR = false;
};

// The UTF-16 form of a line (a byte-order mark at its start is a character like any other, and a
// byte that does not decode becomes its kept-byte unit).
QString Utf16Of(QByteArrayView line);

// Calls lineFound(QByteArrayView line) for every line, in order.
template <class LineFound>
void ForEachLine(const TUtf8Lines& lines, LineFound lineFound) {
  const QByteArrayView text = lines.Text();
  ForEachLine(text.data(), text.data() + text.size(),
              [&lineFound](const char* begin, const char* end) { lineFound(QByteArrayView(begin, end - begin)); });
}
