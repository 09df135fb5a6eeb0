// Following files on disk: the follower's reports for writes, replacements and removals, and the
// workspace that reloads a side from its file.

#include "workspace/filefollower.h"
#include "workspace/textcomparison.h"

#include "common/varnoqueerror.h"
#include "../text/tempfolder.h"
#include "support/diskchanges.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>


namespace {

using TReport = std::pair<int, TDiskChange>;

// Long enough for a burst to end and be reported.
constexpr int kSettleMs = TFileFollower::LongestWaitMs + 500;

// Waits until the reports number count, and a while longer for any that should not come.
void SettleReports(const QList<TReport>& reports, qsizetype count) {
  // qWaitFor keeps the event loop running, which the follower needs in order to emit Changed; it
  // gives up after 5000 ms, and the message then shows how many reports did arrive.
  EXPECT_TRUE(QTest::qWaitFor([&] { return reports.size() >= count; }, 5000)) << reports.size() << " reports";
  // Waiting past QuietMs after the expected count lets any extra report for the same burst arrive,
  // so a test that compares the whole list catches a duplicate.
  QTest::qWait(TFileFollower::QuietMs + 100);
}

class FileFollowerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each report is stored as the file's position in the list given to Follow and the kind of
    // change, so A is 0 and B is 1 here.
    QObject::connect(&Follower, &TFileFollower::Changed, [this](int index, TDiskChange change) {
      Reports.append({index, change});
    });
    A = Files.Write(QStringLiteral("a.txt"), "a\n");
    B = Files.Write(QStringLiteral("b.txt"), "b\n");
    Follower.Follow({A, B});
  }
  void Settle(qsizetype count) { SettleReports(Reports, count); }

  TTempFolder Files;
  TFileFollower Follower;
  QString A;
  QString B;
  QList<TReport> Reports;
};

// One way of changing a followed file, together with the single report that change should produce.
struct TChangeCase {
  const char* Name;
  std::function<void(const QString&)> Change;
  TDiskChange Reported;
};

// Makes gtest print a case by its Name, in failure messages as well as in test names.
void PrintTo(const TChangeCase& c, std::ostream* out) { *out << c.Name; }

class FileChangeTest : public FileFollowerTest, public ::testing::WithParamInterface<TChangeCase> {};

// Every case changes B, so the one expected report must carry index 1; a report for A or a second
// report for B fails the list comparison.
TEST_P(FileChangeTest, IsReportedOnceForTheFileItHappenedTo) {
  GetParam().Change(B);
  Settle(1);
  EXPECT_EQ(Reports, QList<TReport>({{1, GetParam().Reported}}));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileChangeTest,
    ::testing::Values(
        TChangeCase{"Rewritten", [](const QString& path) { Rewrite(path, "new\n"); }, dcChanged},
        TChangeCase{"WrittenInSeveralSteps",
                    [](const QString& path) {
                      // Five rewrites in a row, one to five bytes long, form one burst that must
                      // still give a single dcChanged.
                      for (int i = 0; i < 5; ++i) Rewrite(path, QByteArray(i + 1, 'x'));
                    },
                    dcChanged},
        TChangeCase{"ReplacedByRename", [](const QString& path) { ReplaceByRename(path, "new\n"); }, dcChanged},
        TChangeCase{"Removed", [](const QString& path) { QFile::remove(path); }, dcRemoved},
        TChangeCase{"RemovedAndWrittenAgainAtOnce",
                    [](const QString& path) {
                      // A removal followed at once by a new file at the same path is expected as a
                      // change, not as a removal.
                      QFile::remove(path);
                      Rewrite(path, "again\n");
                    },
                    dcChanged}),
    [](const auto& info) { return std::string(info.param.Name); });

// Settle waits for the total to grow by one after each step, so the four reports come from four
// separate bursts, all on index 0 and the same path.
TEST_F(FileFollowerTest, KeepsFollowingAFileAfterItWasReplacedOrRemoved) {
  ReplaceByRename(A, "1\n");
  Settle(1);
  Rewrite(A, "2\n");  // the new file, written in place
  Settle(2);
  QFile::remove(A);
  Settle(3);
  Rewrite(A, "3\n");  // created again
  Settle(4);
  EXPECT_EQ(Reports, QList<TReport>({{0, dcChanged}, {0, dcChanged}, {0, dcRemoved}, {0, dcChanged}}));
}

TEST_F(FileFollowerTest, AnAcknowledgedStateIsNoChange) {
  // Acknowledge(0) right after the fixture's own write takes the new state as known, so no report
  // follows.
  Rewrite(A, "written by its reader\n");
  Follower.Acknowledge(0);
  QTest::qWait(kSettleMs);
  EXPECT_TRUE(Reports.isEmpty());
  // Reported once: the state reported is the one compared with afterwards.
  Rewrite(A, "outside\n");
  Settle(1);
  // Acknowledging after the outside change was already reported must not lead to a second report;
  // the count stays at 1.
  Follower.Acknowledge(0);
  QTest::qWait(kSettleMs);
  EXPECT_EQ(Reports.size(), 1);
}

TEST_F(FileFollowerTest, HeldReportsComeAfterTheLastRelease) {
  // Holds are counted: after two holds, one Release still keeps the change back through a full
  // settle time, and only the second Release lets it out as one report.
  Follower.Hold();
  Follower.Hold();
  Rewrite(A, "x\n");
  QTest::qWait(kSettleMs);
  Follower.Release();
  QTest::qWait(kSettleMs);
  EXPECT_TRUE(Reports.isEmpty());
  Follower.Release();
  Settle(1);
  EXPECT_EQ(Reports, QList<TReport>({{0, dcChanged}}));
}

TEST_F(FileFollowerTest, FollowsOnlyTheFilesItWasLastGiven) {
  // Follow replaces the whole list, so B becomes index 0 and A's write is not reported at all.
  Follower.Follow({B});
  Rewrite(A, "x\n");
  Rewrite(B, "y\n");
  Settle(1);
  EXPECT_EQ(Reports, QList<TReport>({{0, dcChanged}}));
  // After Stop, a write to B produces nothing.
  Follower.Stop();
  Rewrite(B, "z\n");
  QTest::qWait(kSettleMs);
  EXPECT_EQ(Reports.size(), 1);
}

TEST_F(FileFollowerTest, KnowsAFileUnderAnotherName) {
  const QString link = Files.Path(QStringLiteral("link.txt"));
  ASSERT_TRUE(QFile::link(A, link));
  // A symbolic link to A matches index 0; index 1 is B and index 2 lies past the two files, so
  // both give false.
  EXPECT_TRUE(Follower.IsFollowedFile(0, link));
  EXPECT_FALSE(Follower.IsFollowedFile(1, link));
  EXPECT_FALSE(Follower.IsFollowedFile(2, link));
}

// ---------------------------------------------------------------------------------------------
// The workspace

class WorkspaceFollowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The side is stored as its int value, so the same TReport list and SettleReports serve both
    // fixtures.
    Model.FollowFilesOnDisk();
    QObject::connect(&Model, &TTextComparison::FileChangedOnDisk, [this](TSide side, TDiskChange change) {
      Reports.append({int(side), change});
    });
    Left = Files.Write(QStringLiteral("left.txt"), "a\nb\nc\n");
    Right = Files.Write(QStringLiteral("right.txt"), "a\nx\nc\n");
    Model.CompareTextFiles(Left, Right);
  }
  void WaitForRows() {
    // Polls until RecomputationInProgress turns false, for up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Model.RecomputationInProgress(); }, 30000));
  }
  void Settle(qsizetype count) { SettleReports(Reports, count); }

  TTempFolder Files;
  TTextComparison Model;
  QString Left;
  QString Right;
  QList<TReport> Reports;
};

TEST_F(WorkspaceFollowTest, ReloadingASideReadsItsFileAndAlignsTheSidesAgain) {
  // The unsaved edit is dropped by the reload: the lines come from the rewritten file, its CRLF
  // breaks are detected, the side counts as saved, and exactly one RowsChanged leaves diff items
  // equal to a fresh ComputeDiff of both sides.
  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("edited"));
  WaitForRows();
  Rewrite(Left, "a\r\nx\r\nc\r\nd\r\n");
  Settle(1);
  EXPECT_EQ(Reports, QList<TReport>({{sdLeft, dcChanged}}));
  QSignalSpy rows(&Model, &TTextComparison::RowsChanged);
  Model.ReloadSide(sdLeft);
  EXPECT_EQ(Model.Lines(sdLeft), QStringList({"a", "x", "c", "d"}));
  EXPECT_EQ(Model.LineBreaks(sdLeft).Break, lbCRLF);
  EXPECT_FALSE(Model.SideHasUnsavedChanges(sdLeft));
  EXPECT_EQ(rows.size(), 1);
  EXPECT_EQ(Model.DiffItems(), ComputeDiff(Model.Lines(sdLeft), Model.Lines(sdRight), Model.CurrentDiffOptions()));
  // The reload itself is no change of the file.
  QTest::qWait(kSettleMs);
  EXPECT_EQ(Reports.size(), 1);
}

TEST_F(WorkspaceFollowTest, UndoNoLongerBringsBackTheReloadedSidesOldText) {
  // The two edits make two undo snapshots, the right one first, so after the reload a single Undo
  // is left.
  Model.CommitLineEdit(sdRight, 1, QStringLiteral("right edit"));
  Model.CommitLineEdit(sdLeft, 1, QStringLiteral("left edit"));
  WaitForRows();
  Rewrite(Left, "from disk\n");
  Model.ReloadSide(sdLeft);
  // The snapshot before the left edit now equals the sides and is gone; the one before the
  // right edit keeps the right side's text.
  EXPECT_EQ(Model.UndoCount(), 1);
  ASSERT_TRUE(Model.Undo());
  EXPECT_EQ(Model.Lines(sdLeft), QStringList({"from disk"}));
  EXPECT_EQ(Model.Lines(sdRight), QStringList({"a", "x", "c"}));
}

TEST_F(WorkspaceFollowTest, SavingASideOverItsOwnFileIsNoChangeButOverTheOtherFileIs) {
  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("saved"));
  WaitForRows();
  // Saving the left side to its own path gives no report, but writing it over the right file is
  // reported for the right side.
  Model.SaveSide(sdLeft, Left);
  QTest::qWait(kSettleMs);
  EXPECT_TRUE(Reports.isEmpty());
  Model.SaveSide(sdLeft, Right);
  Settle(1);
  EXPECT_EQ(Reports, QList<TReport>({{sdRight, dcChanged}}));
}

TEST_F(WorkspaceFollowTest, ARemovedFilesSideKeepsItsTextAsUnsaved) {
  // The removal is reported but the right side's text stays, now counted as unsaved, while the
  // left side is untouched.
  QFile::remove(Right);
  Settle(1);
  EXPECT_EQ(Reports, QList<TReport>({{sdRight, dcRemoved}}));
  EXPECT_EQ(Model.Lines(sdRight), QStringList({"a", "x", "c"}));
  EXPECT_TRUE(Model.SideHasUnsavedChanges(sdRight));
  EXPECT_FALSE(Model.SideHasUnsavedChanges(sdLeft));
}

TEST_F(WorkspaceFollowTest, AFileThatCannotBeReadAgainLeavesItsSideAsItWas) {
  Rewrite(Left, QByteArray("\xFF\xFE\x3D\xD8", 4));  // UTF-16 with half a character
  // ReloadSide throws EVarnoqueError, and the left side keeps its original three lines.
  EXPECT_THROW(Model.ReloadSide(sdLeft), EVarnoqueError);
  EXPECT_EQ(Model.Lines(sdLeft), QStringList({"a", "b", "c"}));
}

TEST_F(WorkspaceFollowTest, OnlyATextComparisonIsFollowed) {
  Model.Leave();  // a folder comparison is shown instead
  Rewrite(Left, "changed\n");
  QTest::qWait(kSettleMs);
  EXPECT_TRUE(Reports.isEmpty());
  Model.CompareTextFiles(Left, Right);
  // After CompareDocumentTexts takes the place of the file comparison, writes to Left are no
  // longer reported either.
  Model.CompareDocumentTexts(Left, QStringLiteral("x"), Right, QStringLiteral("y"));
  Rewrite(Left, "changed again\n");
  QTest::qWait(kSettleMs);
  EXPECT_TRUE(Reports.isEmpty());
}

TEST_F(WorkspaceFollowTest, NoReportArrivesWhileACommandWaitsForTheRows) {
  // A reload in the middle of the wait would hand the waiting command rows it did not wait for.
  std::function<void()> job;
  // The job starter only stores the recomputation, so the rows stay stale until the test calls
  // job.
  Model.SetJobStarter([&job](std::function<void()> started) { job = std::move(started); });
  Model.CommitLineEdit(sdLeft, 0, QStringLiteral("edit"));
  bool rowsCurrent = false;
  // Starts non-empty so that an empty list afterwards proves the callback ran and copied Reports.
  QList<TReport> reportsWhenRun{{-1, dcChanged}};
  Model.WhenRowsCurrent([&] {
    rowsCurrent = Model.RowsCurrent();
    reportsWhenRun = Reports;
  });
  Rewrite(Right, "changed\n");
  // The job runs only after kSettleMs, long enough for a report to be ready; that report must
  // still wait until WhenRowsCurrent's callback has run.
  QTimer::singleShot(kSettleMs, [&job] { job(); });
  ASSERT_TRUE(QTest::qWaitFor([&rowsCurrent] { return rowsCurrent; }, 30000));
  EXPECT_TRUE(reportsWhenRun.isEmpty());
  // Once the callback has run, the held change arrives as one report for the right side.
  Settle(1);
  EXPECT_EQ(Reports, QList<TReport>({{sdRight, dcChanged}}));
}

}  // namespace
