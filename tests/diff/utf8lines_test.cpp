// Sides held as UTF-8: their lines, found 64 bytes at a time, are the lines the window splits the
// decoded text into, whatever the breaks and wherever they fall against those 64 bytes.

#include "diff/utf8lines.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The rule, one character at a time: a line ends at CR LF, a lone CR or a lone LF, and a break at
// the very end starts no further line.
QStringList LiteralLines(const QString& text) {
  QStringList lines;
  QString line;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') {
      line += text[i];
      continue;
    }
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    lines.append(line);
    line.clear();
  }
  if (!line.isEmpty()) lines.append(line);
  return lines;
}

QByteArray RandomText(std::mt19937& rng) {
  static const char* const kPieces[] = {"a", "\xC3\xA9", "\r", "\n", "\r\n", "bcdefghijklmnopqrstuvwxyz0123456789"};
  QByteArray text;
  const int pieces = std::uniform_int_distribution<int>(0, 120)(rng);
  for (int i = 0; i < pieces; ++i) text += kPieces[rng() % std::size(kPieces)];
  return text;
}

TEST(Utf8LinesTest, LinesAreThoseOfTheDecodedText) {
  std::mt19937 rng(64);
  for (int round = 0; round < 20000; ++round) {
    // Texts with LF breaks only take a path of their own.
    const QByteArray text = round % 2 ? RandomText(rng) : RandomText(rng).replace('\r', "");
    const QStringList expected = LiteralLines(QString::fromUtf8(text));
    const TUtf8Lines lines(text);
    ASSERT_EQ(lines.size(), expected.size()) << text.toHex(' ').toStdString();
    QStringList walked;
    ForEachLine(lines, [&](QByteArrayView line) { walked.append(Utf16Of(line)); });
    ASSERT_EQ(walked, expected) << text.toHex(' ').toStdString();
    // A cursor asked for every third line, and twice for the same one, gives the same lines.
    TUtf8Lines::TCursor cursor(lines);
    for (qsizetype i = 0; i < lines.size(); i += 3) {
      ASSERT_EQ(Utf16Of(cursor.Line(i)), expected[i]);
      ASSERT_EQ(Utf16Of(cursor.Line(i)), expected[i]);
    }
    ASSERT_EQ(SplitTextLines(QString::fromUtf8(text)), expected) << text.toHex(' ').toStdString();
  }
}

// Long enough that the LFs are counted in many rounds of 16 bytes.
TEST(Utf8LinesTest, ALongTextWithoutCrHasALinePerLf) {
  std::mt19937 rng(16);
  QByteArray text;
  while (text.size() < 100000) text += QByteArray(int(rng() % 40), 'x') + '\n';
  EXPECT_EQ(TUtf8Lines(text).size(), text.count('\n'));
  EXPECT_EQ(TUtf8Lines(text + "tail").size(), text.count('\n') + 1);
}

TEST(Utf8LinesTest, ALineIsFoundFromWhereItStarts) {
  const QByteArray text("one\r\ntwo\rthree\n\nlast");
  for (const bool withCr : {true, false}) {
    const QByteArray t = withCr ? text : QByteArray(text).replace('\r', '\n');
    const TUtf8Lines lines(t);
    EXPECT_EQ(lines.LineStartingAt(0), "one");
    EXPECT_EQ(lines.LineStartingAt(t.indexOf("two")), "two");
    EXPECT_EQ(lines.LineStartingAt(t.indexOf("three")), "three");
    EXPECT_EQ(lines.LineStartingAt(t.indexOf("last")), "last");
  }
}

// A byte-order mark inside the text is a character of its line, not a mark to drop.
TEST(Utf8LinesTest, AByteOrderMarkAtALineStartIsKept) {
  EXPECT_EQ(Utf16Of("\xEF\xBB\xBFx"), QStringLiteral("\uFEFFx"));
}

}  // namespace
