// The line store on a side of 10,000,000 lines (or as many as given): its memory per line against
// a list of strings, and the time of loading, snapshots, changes, reading and writing. Prints the
// figures; never fails on them.
//
//   text_linestore_bench [LINES]

#include "text/linestore.h"
#include "text/textfile.h"

#include <QElapsedTimer>

#include <malloc.h>

#include <cstdio>
#include <random>

namespace {

// Lines that look like source code, with a break of each kind now and then.
QByteArray SourceText(qsizetype lines, unsigned seed) {
  static const char* const kWords[] = {"value", "count", "index", "buffer", "result", "line", "offset", "total"};
  std::mt19937 random(seed);
  QByteArray text;
  // The reserve's estimate is 34 bytes a line, so the append loop seldom reallocates.
  text.reserve(lines * 34);
  char line[160];
  for (qsizetype i = 0; i < lines; ++i) {
    const int indent = int(random() % 4) * 2;
    // E.g. indent 2, "count", 12, "line", 300, 7 gives "  count12 = compute(line300, 7);"; even
    // the longest line stays well under the 160-byte buffer.
    const int length = std::snprintf(line, sizeof line, "%*s%s%u = compute(%s%u, %u);", indent, "",
                                     kWords[random() % 8], unsigned(random() % 500), kWords[random() % 8],
                                     unsigned(random() % 500), unsigned(random() % 1000));
    text.append(line, length);
    // About 1 line in 100 ends in CRLF and 1 in a lone CR, the rest in LF; the fixed seed repeats
    // the same text on every run.
    const unsigned kind = random() % 100;
    text.append(kind == 0 ? "\r\n" : kind == 1 ? "\r" : "\n");
  }
  return text;
}

double HeapMb() {
  // glibc's bytes in use in ordinary chunks plus those in mmapped blocks.
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / 1048576.0;
}

// Returns the time since the last start or restart, then restarts, so consecutive calls time
// consecutive steps.
double Ms(QElapsedTimer& timer) {
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  timer.restart();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const qsizetype lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10000000;
  QElapsedTimer timer;
  const QByteArray text = SourceText(lines, 1);
  const double textMb = double(text.size()) / 1048576.0;
  std::printf("%lld lines, %.0f MB of text\n", qint64(lines), textMb);

  // The lines as a list of strings, as sides are held today: for comparison.
  double before = HeapMb();
  timer.start();
  {
    // The enclosing scope frees the list before the store is measured, so the list's memory is not
    // counted against the store.
    const QStringList list = SplitAsciiLines(text);
    const double listMs = Ms(timer);
    // The list's growth of the heap; the text was allocated before `before`, so it is not counted
    // here.
    const double listMb = HeapMb() - before;
    std::printf("list of strings: split %.0f ms; %.0f MB, %.1f bytes per line (%.2fx the text)\n", listMs, listMb,
                listMb * 1048576.0 / double(lines), listMb / textMb);
  }

  before = HeapMb();
  timer.start();
  TLineStore store{QByteArray(text)};  // shares the text
  const double loadMs = Ms(timer);
  const double tableMb = double(store.TableBytes()) / 1048576.0;
  // The store's heap growth leaves out the text it shares, so textMb is added back to give a total
  // to set beside the list's figure.
  std::printf("line store: load %.0f ms; table %.1f MB, %.2f bytes per line; with the text %.0f MB (%.2fx the "
              "text)\n",
              loadMs, tableMb, double(store.TableBytes()) / double(lines), HeapMb() - before + textMb,
              (tableMb + textMb) / textMb);

  // A tenth as many lines from seed 2, so the copy and Assign steps bring in different text.
  const TLineStore other{SourceText(lines / 10, 2)};
  timer.start();
  // Each push_back copies the store, and only the first copy is timed as the snapshot.
  std::vector<TLineStore> snapshots;
  snapshots.push_back(store);
  const double snapshotMs = Ms(timer);
  const qsizetype middle = lines / 2;
  store.SetLine(middle, u"an edited line");
  const double editMs = Ms(timer);
  snapshots.push_back(store);
  store.Replace(middle / 2, 1000, other, 0, 1000);
  const double copyMs = Ms(timer);
  snapshots.push_back(store);
  store.Replace(middle + 7, 0, QStringList{QStringLiteral("an inserted line")});
  const double insertMs = Ms(timer);
  store.Replace(middle + 500, 1000, QStringList());
  const double deleteMs = Ms(timer);
  std::printf("snapshot %.3f ms; edit one line %.3f ms; copy 1,000 lines of the other side over 1,000 lines "
              "%.3f ms; insert a line %.3f ms; delete 1,000 lines %.3f ms\n",
              snapshotMs, editMs, copyMs, insertMs, deleteMs);
  // The store is compared with the last snapshot, then each snapshot with the one before; the
  // first snapshot's own table is printed beside the sum, not added to it.
  qsizetype apart = store.TableBytesApartFrom(snapshots.back());
  for (qsizetype s = 1; s < qsizetype(snapshots.size()); ++s)
    apart += snapshots[size_t(s)].TableBytesApartFrom(snapshots[size_t(s - 1)]);
  std::printf("three snapshots and the side after four changes: %.0f KB of table beyond the first snapshot's "
              "%.1f MB\n",
              double(apart) / 1024.0, double(snapshots.front().TableBytes()) / 1048576.0);

  timer.start();
  QStringList screen;
  for (qsizetype i = 0; i < 60; ++i) screen << store.Text(middle + i);
  const double screenMs = Ms(timer);
  qsizetype bytes = 0;
  store.ForEachLine(0, store.size(), [&bytes](QByteArrayView line) { bytes += line.size(); });
  const double scanMs = Ms(timer);
  // A second load of the unchanged text; snapshots.front() was taken before any change, so the
  // comparison is expected to print "same".
  const TLineStore again{QByteArray(text)};
  timer.start();
  const bool same = again.SameLines(snapshots.front());
  const double sameMs = Ms(timer);
  qsizetype written = 0;
  // written adds up all three writes, so the printed byte count is their sum.
  store.Write(TEncoding::UTF8(), [&written](QByteArrayView piece) { written += piece.size(); });
  const double writeMs = Ms(timer);
  store.Write(TEncoding::ANSI(), [&written](QByteArrayView piece) { written += piece.size(); });
  const double ansiMs = Ms(timer);
  store.Write(TEncoding::Unicode(), [&written](QByteArrayView piece) { written += piece.size(); });
  const double utf16Ms = Ms(timer);
  std::printf("60 lines as strings %.3f ms; every line walked %.0f ms (%lld bytes); two loads of the text "
              "compared line by line %.0f ms (%s)\n",
              screenMs, scanMs, qint64(bytes), sameMs, same ? "same" : "different");
  std::printf("written as UTF-8 %.0f ms, as ANSI %.0f ms, as UTF-16 %.0f ms (%lld bytes in all)\n", writeMs, ansiMs,
              utf16Ms, qint64(written));
  timer.start();
  QList<qsizetype> breakFrom(other.size());
  // breakFrom holds 0, 1, 2, ... up to other.size() - 1.
  for (qsizetype i = 0; i < other.size(); ++i) breakFrom[i] = i;
  store.Assign(other, breakFrom);
  std::printf("the other side's %lld lines copied over the side %.0f ms\n", qint64(other.size()), Ms(timer));
  return 0;
}
