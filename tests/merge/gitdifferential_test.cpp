// The merge against git merge-file on thousands of generated trios. Wherever the two merges
// differ, git's own alignments (from git diff) are fetched: when they equal Varnoque's, the
// difference is a fault; otherwise the two alignments are alternatives of the same cost, and the
// combination of git's alignments by Varnoque must give git's bytes exactly.
//
// git merge-file runs as a process per trio, in the diff3 style, whose conflicts it leaves as the
// combination makes them. Its merge style narrows a conflict to the lines that differ and
// resolves one whose two sides are the same: it is asked only where the diff3 style shows no
// conflict with sides that differ, since any such conflict stays one. git diff runs once per
// thread, on the trios that merged differently.

#include "generatedtrios.h"
#include "gitpeer.h"

#include "merge/mergedocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// BASE lines an alignment keeps: the more, the cheaper the alignment.
qint32 KeptBaseLines(const std::vector<TSideChange>& changes, qint32 baseCount) {
  for (const TSideChange& change : changes) baseCount -= change.BaseEnd - change.BaseStart;
  return baseCount;
}

struct TCounts {
  int Trios = 0;
  int GitClean = 0;           // trios git merges without a conflict
  int OtherAlignments = 0;    // trios whose merges differ because git aligned otherwise at the same cost
  int GitAlignsWorse = 0;     // ... or at a higher cost
  std::vector<std::string> Faults;
};

// The trios of one thread, merged by git and by Varnoque. Those that merge differently are set
// aside, and their alignments asked of git at the end, all in one git diff.
class TTrioChecks {
public:
  explicit TTrioChecks(const QString& folder) : FFolder(folder) {
    for (const char* sub : {"trio", "bases", "sides"}) QDir().mkpath(Path(sub));
  }

  void Merge(unsigned seed) {
    const TTrio trio = GenerateTrio(seed);
    TPending p{seed, {}, {}, {}, {}, {}};
    p.Texts[msBase] = Write("trio/base", trio.Base);
    p.Texts[msLocal] = Write("trio/local", trio.Local);
    p.Texts[msRemote] = Write("trio/remote", trio.Remote);
    p.Diff3 = Git({"--diff3"});
    p.Merge = p.Diff3;
    if (p.Diff3.Status != 0) p.Merge = AllSidesAlike(p.Diff3.Out) ? Git({}) : TGitResult{1, {}};
    if (p.Diff3.Status < 0 || p.Merge.Status < 0) return Fault(seed, "git merge-file failed");
    ++FCounts.Trios;
    FCounts.GitClean += p.Merge.Status == 0;
    p.Local = ChangesAgainstBase(p.Texts, msLocal, {});
    p.Remote = ChangesAgainstBase(p.Texts, msRemote, {});
    if (Agrees(p, p.Local, p.Remote)) return;
    // BASE stands beside each side under the side's name, for the git diff of the two folders.
    const QByteArray stem = QByteArray::number(seed);
    Write("bases/" + stem + "-local", trio.Base);
    Write("bases/" + stem + "-remote", trio.Base);
    Write("sides/" + stem + "-local", trio.Local);
    Write("sides/" + stem + "-remote", trio.Remote);
    FPending.push_back(std::move(p));
  }

  // Where git merged otherwise: with the engine's alignments a fault; with alignments of git's
  // own, of the same cost, git's merge again when Varnoque combines them.
  TCounts Finish() {
    if (FPending.empty()) return FCounts;
    auto git = GitChanges(Path("bases"), Path("sides"), Path("diff"));
    for (const TPending& p : FPending) {
      const QString stem = QString::number(p.Seed);
      const std::vector<TSideChange>& gitLocal = git[stem + QStringLiteral("-local")];
      const std::vector<TSideChange>& gitRemote = git[stem + QStringLiteral("-remote")];
      if (gitLocal == p.Local && gitRemote == p.Remote) {
        Fault(p.Seed, "the same alignments merge differently");
        continue;
      }
      const qint32 baseCount = qint32(p.Texts[msBase]->LineCount());
      const qint32 ours = KeptBaseLines(p.Local, baseCount) + KeptBaseLines(p.Remote, baseCount);
      const qint32 theirs = KeptBaseLines(gitLocal, baseCount) + KeptBaseLines(gitRemote, baseCount);
      if (ours < theirs) {
        Fault(p.Seed, "git's alignments keep more lines than the engine's");
        continue;
      }
      ++(ours == theirs ? FCounts.OtherAlignments : FCounts.GitAlignsWorse);
      if (!Agrees(p, gitLocal, gitRemote)) Fault(p.Seed, "git's alignments combined do not give git's merge");
    }
    return FCounts;
  }

private:
  struct TPending {
    unsigned Seed;
    TMergeTexts Texts;
    TGitResult Diff3, Merge;
    std::vector<TSideChange> Local, Remote;  // the engine's alignments
  };

  std::shared_ptr<const TMergeText> Write(const QByteArray& name, const QByteArray& bytes) {
    QFile file(Path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) FCounts.Faults.push_back("cannot write");
    return std::make_shared<const TMergeText>(bytes, Path(name));
  }

  QString Path(const QByteArray& name) const { return FFolder + QLatin1Char('/') + QString::fromLatin1(name); }

  TGitResult Git(QStringList style) const {
    return RunGit(QStringList{"merge-file", "-p"} + style +
                      QStringList{"-L", "L", "-L", "B", "-L", "R", Path("trio/local"), Path("trio/base"),
                                  Path("trio/remote")},
                  Path("out"));
  }

  // Every conflict of a diff3-style merge shows LOCAL's and REMOTE's lines alike.
  static bool AllSidesAlike(const QByteArray& merged) {
    QByteArray sides[2];
    int section = -1;  // 0 LOCAL, 1 BASE or REMOTE before the separator, 2 REMOTE
    for (const QByteArray& line : merged.split('\n')) {
      if (line.startsWith("<<<<<<< ")) section = 0;
      else if (line.startsWith("||||||| ")) section = 1;
      else if (line.startsWith("=======")) section = 2;
      else if (line.startsWith(">>>>>>> ")) {
        if (sides[0] != sides[1]) return false;
        sides[0].clear();
        sides[1].clear();
        section = -1;
      } else if (section == 0 || section == 2) {
        sides[section / 2] += line + '\n';
      }
    }
    return true;
  }

  // Varnoque's merge of these alignments gives git's bytes: in the diff3 style, whose conflicts
  // git leaves as they are, always; in the merge style where git has no conflict, and a conflict
  // where git has one.
  static bool Agrees(const TPending& p, const std::vector<TSideChange>& local, const std::vector<TSideChange>& remote) {
    const TMergeKeys keys(p.Texts, {});
    TMergeChunks chunks = CombineChanges(local, remote, qint32(p.Texts[msBase]->LineCount()), keys);
    TConflictMarkers markers{csDiff3, {QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("R")}};
    if (TMergeDocument(p.Texts, chunks).MergedBytes(markers) != p.Diff3.Out) return false;
    RefineConflicts(chunks, keys);
    const TMergeDocument refined(p.Texts, chunks);
    markers.Style = csMerge;
    return p.Merge.Status == 0 ? refined.MergedBytes(markers) == p.Merge.Out : refined.ConflictsLeft() > 0;
  }

  void Fault(unsigned seed, const char* what) { FCounts.Faults.push_back("seed " + std::to_string(seed) + ": " + what); }

  QString FFolder;
  TCounts FCounts;
  std::vector<TPending> FPending;
};

unsigned SeedCount() {
  const QByteArray wanted = qgetenv("VARNOQUE_MERGE_SEEDS");
  return wanted.isEmpty() ? 2000 : wanted.toUInt();
}

TEST(GitMergeFileTest, MergesAsGitDoesWhereverTheAlignmentsAgree) {
  if (!GitAvailable()) GTEST_SKIP() << "git is not installed";
  const unsigned seeds = SeedCount();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // git runs as a process per trio: two threads keep two of them going.
  constexpr unsigned kThreads = 2;
  TCounts counts[kThreads];
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      TTrioChecks checks(folder.filePath(QString::number(t)));
      for (unsigned seed = t; seed < seeds; seed += kThreads) checks.Merge(seed);
      counts[t] = checks.Finish();
    });
  }
  for (std::thread& thread : threads) thread.join();
  TCounts total;
  for (const TCounts& c : counts) {
    total.Trios += c.Trios;
    total.GitClean += c.GitClean;
    total.OtherAlignments += c.OtherAlignments;
    total.GitAlignsWorse += c.GitAlignsWorse;
    total.Faults.insert(total.Faults.end(), c.Faults.begin(), c.Faults.end());
  }
  std::printf("merge against git merge-file: %d trios, %d merged by git without conflict; %d merge otherwise "
              "because git aligns otherwise at the same cost, %d because git's alignment costs more\n",
              total.Trios, total.GitClean, total.OtherAlignments, total.GitAlignsWorse);
  EXPECT_EQ(total.Trios, int(seeds));
  for (std::size_t i = 0; i < std::min<std::size_t>(total.Faults.size(), 20); ++i) ADD_FAILURE() << total.Faults[i];
  EXPECT_TRUE(total.Faults.empty()) << total.Faults.size() << " trios differ (VARNOQUE_MERGE_SEEDS sets the count)";
}

}  // namespace
