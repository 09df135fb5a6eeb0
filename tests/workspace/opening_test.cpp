// A pair of files above the background size is read and aligned on a worker: the model has no
// rows meanwhile, ends with exactly the rows and bytes an opening at once gives, and a cancel or
// a newer comparison leaves no outcome behind.

#include "workspace/textcomparison.h"

#include "common/varnoqueerror.h"
#include "../text/tempfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

class OpeningTest : public ::testing::Test {
protected:
  OpeningTest() { Model.SetBackgroundOpeningBytes(1); }

  // Waits until the opening has ended; the errors it ended with, one per ending.
  QList<std::exception_ptr> WaitForOpening(QSignalSpy& ended) {
    QElapsedTimer clock;
    clock.start();
    while (Model.OpeningInProgress() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(Model.OpeningInProgress());
    // An opening that was cancelled may still be unwinding: its end must reach nothing.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QList<std::exception_ptr> errors;
    for (const QList<QVariant>& signal : ended) errors << signal.at(0).value<std::exception_ptr>();
    return errors;
  }

  TTempFolder Files;
  TTextComparison Model;
};

TEST_F(OpeningTest, TheRowsAndBytesAreThoseOfAnOpeningAtOnce) {
  // Mixed breaks, a lone CR, a byte that does not decode, and no final break.
  const QString left = Files.Write(QStringLiteral("left.txt"), "one\r\ntwo\nthree\rfour\n\xff five\nsix");
  const QString right = Files.Write(QStringLiteral("right.txt"), "one\ntwo\nTHREE\r\nfour\n\xff five\nseven\n");
  QSignalSpy ended(&Model, &TTextComparison::OpeningEnded);
  Model.CompareTextFiles(left, right);
  EXPECT_TRUE(Model.OpeningInProgress());
  EXPECT_TRUE(Model.DiffItems().isEmpty()) << "rows before the sides are read";
  ASSERT_EQ(WaitForOpening(ended), QList<std::exception_ptr>{nullptr});

  TTextComparison atOnce;
  atOnce.CompareTextFiles(left, right);
  ASSERT_FALSE(atOnce.OpeningInProgress());
  EXPECT_EQ(Model.DiffItems(), atOnce.DiffItems());
  EXPECT_EQ(Model.Paths(), atOnce.Paths());
  for (TSide side : AllSides()) {
    EXPECT_EQ(Model.Text(side).Bytes(Model.Side(side).SaveEncoder()), Files.Read(atOnce.Paths()[side]));
    EXPECT_EQ(Model.Encoding(side).Name, atOnce.Encoding(side).Name);
  }
  EXPECT_FALSE(Model.UnsavedChanges());

  // The alignment came with the rows: a change is re-aligned from it.
  ASSERT_TRUE(Model.CopyBlock(sdLeft, sdRight, 2));
  QElapsedTimer clock;
  clock.start();
  while (Model.RecomputationInProgress() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(Model.DiffItems(), ComputeDiff(Model.Lines(sdLeft), Model.Lines(sdRight), Model.CurrentDiffOptions()));
}

TEST_F(OpeningTest, ACancelOrANewerComparisonLeavesNoOutcomeOfTheOpening) {
  const QString big = Files.Write(QStringLiteral("big.txt"), QByteArray(3 << 20, 'a').append('\n').repeated(4));
  const QString small = Files.Write(QStringLiteral("small.txt"), "b\n");
  QSignalSpy ended(&Model, &TTextComparison::OpeningEnded);

  Model.CompareTextFiles(big, small);
  Model.CancelOpening();
  EXPECT_FALSE(Model.OpeningInProgress());
  EXPECT_TRUE(WaitForOpening(ended).isEmpty()) << "a cancelled opening ended with an outcome";
  EXPECT_TRUE(Model.DiffItems().isEmpty());
  EXPECT_TRUE(Model.Text(sdLeft).isEmpty());

  Model.CompareTextFiles(big, small);
  Model.CompareTextFiles(small, small);
  ASSERT_EQ(WaitForOpening(ended).size(), 1) << "only the newer opening ends";
  EXPECT_EQ(Model.Paths(), (QStringList{small, small}));
  EXPECT_EQ(Model.DiffItems().size(), 1);
}

// A file written while the pair is read is reported, but only once the sides are shown: a
// report about sides still empty would reload or mark nothing that is there.
TEST_F(OpeningTest, AChangeOnDiskWhileReadingIsReportedAfterTheSidesAreShown) {
  Model.FollowFilesOnDisk();
  const QString left = Files.Write(QStringLiteral("left.txt"), "a\n");
  // Long enough to read that the report is due before the sides are shown.
  const QString right = Files.Write(QStringLiteral("right.txt"), QByteArray("b\n").repeated(3'000'000));
  QStringList events;
  QObject::connect(&Model, &TTextComparison::OpeningEnded, [&events] { events << QStringLiteral("shown"); });
  QObject::connect(&Model, &TTextComparison::FileChangedOnDisk, [&events, this](TSide side) {
    events << QStringLiteral("changed %1, %2 lines").arg(int(side)).arg(Model.Text(side).size());
  });
  Model.CompareTextFiles(left, right);
  Files.Write(QStringLiteral("left.txt"), "a\nchanged\n");
  QElapsedTimer clock;
  clock.start();
  while (events.isEmpty() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // A report is due within the follower's longest wait after the sides are shown.
  clock.restart();
  while (events.size() < 2 && clock.elapsed() < 3 * TFileFollower::LongestWaitMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // The left side may have been read after the write: it then holds the file's bytes, and there is
  // nothing to report.
  if (events.size() == 1 && Model.Lines(sdLeft) == QStringList({"a", "changed"})) return;
  EXPECT_EQ(events, (QStringList{QStringLiteral("shown"), QStringLiteral("changed 0, %1 lines").arg(Model.Text(sdLeft).size())}));
}

TEST_F(OpeningTest, AFileThatCannotBeReadEndsTheOpeningWithItsError) {
  const QString left = Files.Write(QStringLiteral("left.txt"), "a\n");
  QSignalSpy ended(&Model, &TTextComparison::OpeningEnded);
  Model.CompareTextFiles(left, Files.Path(QStringLiteral("gone.txt")));
  const QList<std::exception_ptr> errors = WaitForOpening(ended);
  ASSERT_EQ(errors.size(), 1);
  ASSERT_TRUE(errors[0]);
  EXPECT_THROW(std::rethrow_exception(errors[0]), EVarnoqueError);
  EXPECT_TRUE(Model.DiffItems().isEmpty());
  EXPECT_TRUE(Model.Text(sdLeft).isEmpty()) << "a side of a failed opening was shown";
}

}  // namespace
