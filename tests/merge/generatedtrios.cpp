/*
 * Builds a three-way trio from a seed: a BASE of short lines from a small vocabulary, a shared
 * list of edits applied to it for some seeds, then separate edit lists for LOCAL and REMOTE, all
 * joined with one line break. TGenerator owns the only random engine, so every line, edit and roll
 * is drawn from one seeded sequence. The same seed therefore gives the same trio for as long as
 * the calls keep their order.
 */
#include "generatedtrios.h"

#include <random>
#include <string>
#include <vector>

namespace {

using TLines = std::vector<std::string>;

struct TEdit {
  int Kind = 0;  // 0 change, 1 insert, 2 delete
  std::size_t At = 0;
  TLines Lines;
  std::size_t Count = 1;
};

class TGenerator {
public:
  // Members initialise in declaration order, so FRng is seeded before FWords takes its first draw,
  // a vocabulary of 2 to 11 words.
  explicit TGenerator(unsigned seed) : FRng(seed), FWords(2 + FRng() % 10) {}

  std::string Line() {
    // One line in eight is empty; each other line is w followed by a word number, e.g. w3.
    if (FRng() % 8 == 0) return {};
    std::string line = std::to_string(FRng() % FWords);
    return line.insert(0, 1, 'w');
  }

  TLines Lines(std::size_t count) {
    TLines lines;
    for (std::size_t i = 0; i < count; ++i) lines.push_back(Line());
    return lines;
  }

  std::vector<TEdit> Edits(std::size_t size) {
    // Zero to four edits. Each position runs up to size inclusive, so an insertion can land at the
    // end. Lines and Count are drawn for every kind, though a change uses only the first line and
    // an insert ignores Count.
    std::vector<TEdit> edits(FRng() % 5);
    for (TEdit& edit : edits) {
      edit.Kind = int(FRng() % 3);
      edit.At = FRng() % (size + 1);
      edit.Lines = Lines(1 + FRng() % 3);
      edit.Count = 1 + FRng() % 3;
    }
    return edits;
  }

  unsigned Roll(unsigned sides) { return FRng() % sides; }

private:
  std::mt19937 FRng;
  unsigned FWords;
};

TLines Edited(TLines lines, const std::vector<TEdit>& edits) {
  for (const TEdit& edit : edits) {
    // Earlier edits change the length, so positions are clamped. At the end a change does nothing
    // and a delete removes nothing.
    const std::size_t at = std::min(edit.At, lines.size());
    switch (edit.Kind) {
      case 0:
        if (at < lines.size()) lines[at] = edit.Lines.front();
        break;
      case 1: lines.insert(lines.begin() + at, edit.Lines.begin(), edit.Lines.end()); break;
      default: lines.erase(lines.begin() + at, lines.begin() + std::min(lines.size(), at + edit.Count));
    }
  }
  return lines;
}

QByteArray Joined(const TLines& lines, const char* lineBreak, bool finalBreak) {
  QByteArray text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i].c_str();
    if (i + 1 < lines.size() || finalBreak) text += lineBreak;
  }
  return text;
}

}  // namespace

TTrio GenerateTrio(unsigned seed) {
  TGenerator g(seed);
  const TLines base = g.Lines(g.Roll(30));
  // A third of the trios make some edits on both sides alike before their own.
  const std::vector<TEdit> shared = g.Roll(3) == 0 ? g.Edits(base.size()) : std::vector<TEdit>{};
  const TLines sharedBase = Edited(base, shared);
  const TLines local = Edited(sharedBase, g.Edits(sharedBase.size()));
  const TLines remote = Edited(sharedBase, g.Edits(sharedBase.size()));
  // git ends conflict markers with LF when BASE has no line break, Varnoque always as LOCAL's
  // lines: CR LF trios have a BASE that ends its first line with one.
  const char* lineBreak = g.Roll(6) == 0 && !base.empty() ? "\r\n" : "\n";
  const auto finalBreak = [&g] { return g.Roll(10) != 0; };
  // A CR LF BASE always keeps its final break, and CR LF is chosen only for a non-empty BASE.
  const bool baseBreak = lineBreak[0] == '\r' || finalBreak();
  return {Joined(base, lineBreak, baseBreak), Joined(local, lineBreak, finalBreak()), Joined(remote, lineBreak, finalBreak())};
}
