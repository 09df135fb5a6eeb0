// What must hold for every merge, on thousands of generated trios: a side that did not change
// gives the other side; both sides alike give that side; every chunk chosen from one side gives
// that side; and the conflict markers, each conflict replaced by one of its sides, give the
// merge with that side chosen. The alignment is the diff engine's.

#include "generatedtrios.h"
#include "mergefixture.h"

#include "diff/diffengine.h"
#include "text/textfile.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr unsigned kSeeds = 3000;

QByteArray Merged(const QByteArray& local, const QByteArray& base, const QByteArray& remote,
                  const TDiffOptions& options = {}) {
  return TMergeDocument(Texts(local, base, remote), options).MergedBytes(Markers());
}

// Every chunk that can be chosen, chosen from the side.
QByteArray EveryChunkFrom(TMergeDocument& document, TChunkChoice choice) {
  for (qsizetype chunk = 0; chunk < document.ChunkCount(); ++chunk) document.Choose(chunk, choice);
  return document.MergedBytes(Markers());
}

// The text with markers, each conflict replaced by the lines of one of its sections
// (0 LOCAL, 1 BASE, 2 REMOTE).
QByteArray WithSection(const QByteArray& marked, int wanted) {
  QByteArray text;
  int section = -1;
  for (const QByteArray& line : marked.split('\n')) {
    if (line.startsWith("<<<<<<< ")) section = 0;
    else if (line.startsWith("||||||| ")) section = 1;
    else if (line == "=======" || line == "=======\r") section = 2;
    else if (line.startsWith(">>>>>>> ")) section = -1;
    else if (section < 0 || section == wanted) text += line + '\n';
  }
  text.chop(1);  // split gave one piece more than there are line breaks
  return text;
}

// The text without its final line break: the markers give a last line without one a break.
QByteArray Lines(QByteArray text) {
  if (text.endsWith('\n')) text.chop(text.endsWith("\r\n") ? 2 : 1);
  return text;
}

TDiffOptions RandomOptions(unsigned seed) {
  std::mt19937 rng(seed);
  TDiffOptions options;
  for (bool* flag : {&options.IgnoreCase, &options.IgnoreAllWhiteSpace, &options.IgnoreWsAmount,
                     &options.IgnoreLeadingWhiteSpace, &options.IgnoreTrailingWhiteSpace, &options.IgnoreBlankLines})
    *flag = rng() % 3 == 0;
  return options;
}

TEST(MergePropertiesTest, ASideThatDidNotChangeGivesTheOther) {
  for (unsigned seed = 0; seed < kSeeds; ++seed) {
    const TTrio t = GenerateTrio(seed);
    ASSERT_EQ(Merged(t.Local, t.Base, t.Base), t.Local) << "seed " << seed;
    ASSERT_EQ(Merged(t.Base, t.Base, t.Remote), t.Remote) << "seed " << seed;
    // Both sides alike give that side, whatever the options.
    ASSERT_EQ(Merged(t.Local, t.Base, t.Local, RandomOptions(seed)), t.Local) << "seed " << seed;
  }
}

TEST(MergePropertiesTest, EveryChunkFromOneSideGivesThatSide) {
  for (unsigned seed = 0; seed < kSeeds; ++seed) {
    const TTrio t = GenerateTrio(seed);
    const TMergeTexts texts = Texts(t.Local, t.Base, t.Remote);
    TMergeDocument document(texts, TDiffOptions{});
    ASSERT_EQ(EveryChunkFrom(document, ccBase), t.Base) << "seed " << seed;
    ASSERT_EQ(EveryChunkFrom(document, ccRemote), t.Remote) << "seed " << seed;
    ASSERT_EQ(EveryChunkFrom(document, ccLocal), t.Local) << "seed " << seed;
    // Unchanged lines are LOCAL's, so under any options LOCAL at least comes back whole.
    TMergeDocument withOptions(texts, RandomOptions(seed));
    ASSERT_EQ(EveryChunkFrom(withOptions, ccLocal), t.Local) << "seed " << seed;
  }
}

TEST(MergePropertiesTest, AConflictsMarkersReplacedByOneSideGiveThatSidesChoice) {
  const std::pair<int, TChunkChoice> sides[] = {{0, ccLocal}, {1, ccBase}, {2, ccRemote}};
  for (unsigned seed = 0; seed < kSeeds; ++seed) {
    const TTrio t = GenerateTrio(seed);
    const TMergeTexts texts = Texts(t.Local, t.Base, t.Remote);
    const TMergeDocument merged(texts, TDiffOptions{});
    if (merged.ConflictsLeft() == 0) continue;
    for (const TConflictStyle style : {csMerge, csDiff3}) {
      const QByteArray marked = merged.MergedBytes(Markers(style));
      for (const auto& [section, choice] : sides) {
        if (section == 1 && style == csMerge) continue;
        TMergeDocument chosen(texts, TDiffOptions{});
        for (qsizetype c = chosen.NextConflict(-1); c >= 0; c = chosen.NextConflict(c)) chosen.Choose(c, choice);
        ASSERT_EQ(Lines(WithSection(marked, section)), Lines(chosen.MergedBytes(Markers())))
            << "seed " << seed << " style " << int(style);
      }
    }
  }
}

TEST(MergePropertiesTest, TheAlignmentIsTheDiffEnginesWhereEveryLineEndsAlike) {
  for (unsigned seed = 0; seed < kSeeds; ++seed) {
    const TTrio t = GenerateTrio(seed);
    if (!t.Base.endsWith('\n') || !t.Local.endsWith('\n')) continue;  // a missing break is a change here
    TDiffOptions options = RandomOptions(seed);
    options.IgnoreBlankLines = false;  // it also turns unmatched rows into equal ones
    std::vector<TMatch> matches;
    for (const TDiffItem& row : ComputeDiff(SplitLines(QString::fromLatin1(t.Base)), SplitLines(QString::fromLatin1(t.Local)), options))
      if (row.Kind == dkEqual) matches.push_back({row.LeftIndex, row.RightIndex});
    const TMergeTexts texts = Texts(t.Local, t.Base, t.Remote);
    ASSERT_EQ(ChangesAgainstBase(texts, msLocal, options),
              ChangesOf(matches, qint32(texts[msBase]->LineCount()), qint32(texts[msLocal]->LineCount())))
        << "seed " << seed;
  }
}

}  // namespace
