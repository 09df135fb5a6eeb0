// The kept key numbering against a numbering from scratch: after changes of the kinds the
// workspace makes, the lines it keys afresh and the lines whose ids it keeps must fall into the
// same classes of equal keys, and the rows must be those of ComputeDiff and of the reference.

#include "diff/diffchecks.h"
#include "diff/linekeys.h"
#include "diff/referencediff.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Ids renumbered in order of first appearance, the left side first: two numberings give equal
// classes of lines exactly when they give equal canonical ids.
std::vector<std::int32_t> Canonical(const TLineIds& ids) {
  std::map<std::int32_t, std::int32_t> first;
  std::vector<std::int32_t> canonical;
  for (const auto* side : {&ids.Left, &ids.Right})
    for (std::int32_t id : *side) canonical.push_back(first.emplace(id, std::int32_t(first.size())).first->second);
  return canonical;
}

// Lines that the options treat differently, and the small vocabulary of long runs of ties.
const QStringList kPool = {"a", "A", "a b", "a  b", "a\tb", "ab", " a", "a ", "", " ", "\t", "\f",
                           u"\u00C4"_qs, u"\u00E4"_qs, "Hello", "help"};
const QStringList kVocabulary = {"{", "}", "  return value;", "  ++count;", "", "  }", "  {", "int x;", "// x", "x"};

class TChanges {
public:
  explicit TChanges(unsigned seed) : FRng(seed) {}

  int Pick(int bound) { return std::uniform_int_distribution<int>(0, std::max(bound - 1, 0))(FRng); }

  // A line that is a string of its own, or (now and then) one that views static text.
  QString NewLine(const QStringList& pool) {
    const QString& text = pool[Pick(int(pool.size()))];
    return Pick(5) == 0 ? text : QString(text.constData(), text.size());
  }

  QStringList NewLines(const QStringList& pool, int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) lines.append(NewLine(pool));
    return lines;
  }

  // One change of one side, as a copy, an edit, an undo or a new reading of a file makes it:
  // mostly near the ends, where the shared stretches at the start and at the end meet.
  void Change(QStringList& side, const QStringList& other, const QStringList& pool) {
    const int size = int(side.size());
    const int at = Pick(3) == 0 ? (Pick(2) ? 0 : size) : Pick(size + 1);
    const int length = std::min(Pick(4) + 1, size - std::min(at, size));
    switch (Pick(8)) {
      case 0: side.insert(at, NewLine(pool)); break;
      case 1: side.remove(std::min(at, size), length); break;
      case 2: if (at < size) side[at] = NewLine(pool); break;
      case 3: if (at < size) side[at] = QString(side[at].constData(), side[at].size()); break;  // typed unchanged
      case 4: side = other; break;
      case 5: side.clear(); break;
      case 6: side = NewLines(pool, Pick(12)); break;
      default:  // a block of the other side's lines over some of this side's
        if (!other.isEmpty()) {
          const int from = Pick(int(other.size()));
          side.remove(std::min(at, size), length);
          for (int k = from; k < std::min<int>(from + Pick(5) + 1, int(other.size())); ++k)
            side.insert(std::min<int>(at + k - from, int(side.size())), other[k]);
        }
    }
  }

private:
  std::mt19937 FRng;
};

TEST(KeyNumberingTest, KeptIdsAndRowsEqualThoseOfAFreshNumberingAfterEveryChange) {
  for (int round = 0; round < 640; ++round) {
    TChanges changes(unsigned(round) * 7919u + 1u);
    const QStringList& pool = round % 3 == 0 ? kVocabulary : kPool;
    TDiffOptions options = diffchecks::OptionsFromBits(round % 64);
    QStringList left = changes.NewLines(pool, changes.Pick(30)), right = changes.NewLines(pool, changes.Pick(30));
    QList<std::pair<QStringList, QStringList>> history;  // states an undo returns to
    TKeyNumbering numbering, rowsNumbering;
    for (int step = 0; step < 25; ++step) {
      const std::string context = "round " + std::to_string(round) + ", step " + std::to_string(step) + ", " +
                                  diffchecks::OptionsName(options) + "\nleft:  " + left.join(u'|').toStdString() +
                                  "\nright: " + right.join(u'|').toStdString();
      ASSERT_EQ(Canonical(numbering.Number(left, right, options)), Canonical(InternKeys(left, right, options)))
          << context;
      const TDiffItems rows = ComputeDiffWithKeys(left, right, options, rowsNumbering);
      ASSERT_EQ(rows, ComputeDiff(left, right, options)) << context;
      if (step % 5 == 0) {
        ASSERT_EQ(diffchecks::WithRanges(rows, left, right), reference::Diff(left, right, options)) << context;
      }

      history.append({left, right});
      const int what = changes.Pick(10);
      if (what == 0 && history.size() > 1) {
        std::tie(left, right) = history[changes.Pick(int(history.size()))];
      } else if (what == 1 && round % 4 == 0) {
        options = diffchecks::OptionsFromBits(changes.Pick(64));
      } else if (changes.Pick(2)) {
        changes.Change(left, right, pool);
      } else {
        changes.Change(right, left, pool);
      }
    }
  }
}

// The numbering keeps what its ids stand for: once the lists it numbered are gone and new lines
// may lie where theirs were, it still numbers right.
TEST(KeyNumberingTest, ANumberingOutlivesTheListsItNumbered) {
  TKeyNumbering numbering;
  const auto fresh = [](const char* text, int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) lines.append(QString::fromLatin1(text) + QString::number(i % 3));
    return lines;
  };
  {
    const QStringList left = fresh("old", 50), right = fresh("old", 40);
    numbering.Number(left, right, {});
  }
  for (const char* text : {"new", "old"}) {
    const QStringList left = fresh(text, 50), right = fresh("old", 45);
    EXPECT_EQ(Canonical(numbering.Number(left, right, {})), Canonical(InternKeys(left, right, {}))) << text;
  }
}

}  // namespace
