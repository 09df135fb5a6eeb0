#pragma once
// Changed-word highlight of a changed row: each side's line is cut into word and non-word tokens,
// the tokens the two lines share at their start and at their end are set aside, the rest are
// matched by a longest common subsequence, and the tokens of the painted side that found no
// partner become highlighted ranges. Offsets count UTF-16 code units.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// A highlighted range inside one line.
struct THighlightRange {
  qint32 Start = 0;
  qint32 Len = 0;
  friend bool operator==(const THighlightRange&, const THighlightRange&) = default;
};

using THighlightRanges = QList<THighlightRange>;

// The matching gives up past this many steps of work (the comparisons of tokens and the
// diagonals visited while the edit distance grows): only lines that differ in thousands of places
// get that far. The part of the line between the tokens set aside is then marked whole.
inline constexpr qint64 MaxHighlightMatchSteps = 4'000'000;

// The tokens of a line as three parallel lists; concatenated in order they give the line back.
struct TWordTokens {
  QStringList Texts;
  QList<qint32> Starts;
  QList<qint32> Lengths;
};

// Match flags of both token lists, one per token.
struct TTokenMatches {
  QList<bool> ThisMatched;
  QList<bool> OtherMatched;
  bool Complete = true;  // false when the matching gave up; nothing is matched then
};

// Word characters: 0-9, A-Z, a-z, the underscore and every code unit of 0x80 or more.
bool IsWordChar(QChar c);

TWordTokens SplitWordTokens(QStringView line);

// The matching of a full longest-common-subsequence table walked back from the end, where a tie
// gives up a token of this line first; computed in space linear in the token counts and in time
// that grows with the number of tokens that differ.
TTokenMatches MatchTokensLcs(const QStringList& thisTokens, const QStringList& otherTokens, bool ignoreCase);

// The normalised ranges of this line's tokens that the other line does not have.
THighlightRanges ComputeHighlightRanges(QStringView thisLine, QStringView otherLine, bool ignoreCase);

// Drops empty ranges, sorts by Start (stable) and merges ranges that overlap or touch.
void NormalizeHighlightRanges(THighlightRanges& ranges);
