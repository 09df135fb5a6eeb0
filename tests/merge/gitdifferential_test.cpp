// The merge against git merge-file on thousands of generated trios. Wherever the two merges
// differ, git's own alignments (from git diff) are fetched: when they equal Varnoque's, the
// difference is a fault; otherwise the two alignments are alternatives of the same cost, and the
// combination of git's alignments by Varnoque must give git's bytes exactly.
//
// git runs as a process per trio, in the diff3 style, whose conflicts it leaves as the
// combination makes them. Its merge style narrows a conflict to the lines that differ and
// resolves one whose two sides are the same: it is asked only where the diff3 style shows no
// conflict with sides that differ, since any such conflict stays one.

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

class TTrioCheck {
public:
  TTrioCheck(const QString& folder, unsigned seed) : FFolder(folder), FSeed(seed) {}

  void Run(TCounts& counts) {
    const TTrio trio = GenerateTrio(FSeed);
    // BASE stands beside each side under the side's name, so that one git diff of two folders
    // aligns both sides with it.
    FTexts[msBase] = Write("bases/local", trio.Base);
    Write("bases/remote", trio.Base);
    FTexts[msLocal] = Write("sides/local", trio.Local);
    FTexts[msRemote] = Write("sides/remote", trio.Remote);
    const TGitResult diff3 = Git({"--diff3"});
    TGitResult merge = diff3;
    if (diff3.Status != 0) merge = AllSidesAlike(diff3.Out) ? Git({}) : TGitResult{1, {}};
    if (diff3.Status < 0 || merge.Status < 0) return Fault("git merge-file failed");
    ++counts.Trios;
    counts.GitClean += merge.Status == 0;

    const std::vector<TSideChange> local = ChangesAgainstBase(FTexts, msLocal, {});
    const std::vector<TSideChange> remote = ChangesAgainstBase(FTexts, msRemote, {});
    if (Agrees(local, remote, diff3, merge)) return;
    auto git = GitChanges(Path("bases"), Path("sides"), Path("diff"));
    const std::vector<TSideChange>& gitLocal = git[QStringLiteral("local")];
    const std::vector<TSideChange>& gitRemote = git[QStringLiteral("remote")];
    if (gitLocal == local && gitRemote == remote) return Fault("the same alignments merge differently");
    const qint32 baseCount = qint32(FTexts[msBase]->LineCount());
    const qint32 ours = KeptBaseLines(local, baseCount) + KeptBaseLines(remote, baseCount);
    const qint32 theirs = KeptBaseLines(gitLocal, baseCount) + KeptBaseLines(gitRemote, baseCount);
    if (ours < theirs) return Fault("git's alignments keep more lines than the engine's");
    ++(ours == theirs ? counts.OtherAlignments : counts.GitAlignsWorse);
    if (!Agrees(gitLocal, gitRemote, diff3, merge)) Fault("git's alignments combined do not give git's merge");
  }

  std::vector<std::string> Faults() const { return FOwnFaults; }

private:
  std::shared_ptr<const TMergeText> Write(const char* name, const QByteArray& bytes) {
    QFile file(Path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) Fault("cannot write a file");
    return std::make_shared<const TMergeText>(bytes, Path(name));
  }

  QString Path(const char* name) const { return FFolder + QLatin1Char('/') + QLatin1String(name); }

  TGitResult Git(QStringList style) const {
    return RunGit(QStringList{"merge-file", "-p"} + style +
                      QStringList{"-L", "L", "-L", "B", "-L", "R", Path("sides/local"), Path("bases/local"),
                                  Path("sides/remote")},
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
  bool Agrees(const std::vector<TSideChange>& local, const std::vector<TSideChange>& remote, const TGitResult& diff3,
              const TGitResult& merge) const {
    const TMergeKeys keys(FTexts, {});
    TMergeChunks chunks = CombineChanges(local, remote, qint32(FTexts[msBase]->LineCount()), keys);
    TConflictMarkers markers{csDiff3, {QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("R")}};
    if (TMergeDocument(FTexts, chunks).MergedBytes(markers) != diff3.Out) return false;
    RefineConflicts(chunks, keys);
    const TMergeDocument refined(FTexts, chunks);
    markers.Style = csMerge;
    return merge.Status == 0 ? refined.MergedBytes(markers) == merge.Out : refined.ConflictsLeft() > 0;
  }

  void Fault(const char* what) { FOwnFaults.push_back("seed " + std::to_string(FSeed) + ": " + what); }

  QString FFolder;
  unsigned FSeed;
  TMergeTexts FTexts;
  std::vector<std::string> FOwnFaults;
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
      const QString own = folder.filePath(QString::number(t));
      QDir().mkpath(own + QStringLiteral("/bases"));
      QDir().mkpath(own + QStringLiteral("/sides"));
      for (unsigned seed = t; seed < seeds; seed += kThreads) {
        TTrioCheck check(own, seed);
        check.Run(counts[t]);
        for (const std::string& fault : check.Faults()) counts[t].Faults.push_back(fault);
      }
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
