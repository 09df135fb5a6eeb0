// The grid's rows as a model: texts, kinds, changed-word ranges and the newer side of a folder row.

#include "view/gridmodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <ostream>

void PrintTo(const THighlightRange& r, std::ostream* os) { *os << "{" << r.Start << "," << r.Len << "}"; }
void PrintTo(const TChangeRange& r, std::ostream* os) { *os << "{at " << r.Start << ", " << r.Len[0] << ", " << r.Len[1] << "}"; }

namespace {

TLineStore Lines(const QStringList& lines) { return TLineStore(lines, TLineBreakStyle()); }

TDiffItem Row(int left, int right, TDiffKind kind) {
  TDiffItem item;
  item.LeftIndex = left;
  item.RightIndex = right;
  item.Kind = kind;
  return item;
}

class GridModelTest : public ::testing::Test {
protected:
  TDiffGridModel Model;
  QAbstractItemModelTester Tester{&Model, QAbstractItemModelTester::FailureReportingMode::Fatal};

  void FillText(bool ignoreCase = false) {
    Model.SetTextRows({Row(0, 0, dkEqual), Row(1, 1, dkDifferent), Row(2, -1, dkLeftOnly), Row(-1, 2, dkRightOnly)},
                      Lines({"same", "foo bar", "gone"}), Lines({"same", "foo baz", "new"}), ignoreCase);
  }
  QVariant Data(int gridRow, int col, int role) const { return Model.data(Model.index(gridRow - 1, col), role); }
  THighlightRanges Ranges(int gridRow, int col) const { return Data(gridRow, col, grHighlight).value<THighlightRanges>(); }
};

TEST_F(GridModelTest, TextRowsShowTheLinesOfEachSide) {
  FillText();
  ASSERT_EQ(Model.rowCount(), 4);
  ASSERT_EQ(Model.columnCount(), 3);
  const QStringList expected[] = {{"1", "same", "same"}, {"2", "foo bar", "foo baz"}, {"3", "gone", ""}, {"4", "", "new"}};
  for (int row = 1; row <= 4; ++row)
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(Data(row, col, Qt::DisplayRole).toString(), expected[row - 1][col]) << row << "," << col;
  EXPECT_EQ(Data(3, 1, grRowKind).toInt(), dkLeftOnly);
  EXPECT_EQ(Data(4, 0, grRowKind).toInt(), dkRightOnly);
  EXPECT_EQ(Data(2, 1, grNewerSide).toInt(), nsNone);
}

TEST_F(GridModelTest, ChangedRowsCarryTheRangesOfEachSideAndNoOtherCellDoes) {
  FillText();
  EXPECT_EQ(Ranges(2, 1), THighlightRanges({{4, 3}}));  // bar
  EXPECT_EQ(Ranges(2, 2), THighlightRanges({{4, 3}}));  // baz
  for (const auto& [row, col] : {std::pair{1, 1}, {2, 0}, {3, 1}, {4, 2}})
    EXPECT_FALSE(Data(row, col, grHighlight).isValid()) << row << "," << col;
  // A changed row without a line on one side has nothing to compare.
  Model.SetTextRows({Row(0, -1, dkDifferent)}, Lines({"lonely"}), {}, false);
  EXPECT_FALSE(Data(1, 1, grHighlight).isValid());
}

TEST_F(GridModelTest, IgnoreCaseReachesTheRanges) {
  Model.SetTextRows({Row(0, 0, dkDifferent)}, Lines({"Foo bar"}), Lines({"foo baz"}), true);
  EXPECT_EQ(Ranges(1, 1), THighlightRanges({{4, 3}}));
  Model.SetTextRows({Row(0, 0, dkDifferent)}, Lines({"Foo bar"}), Lines({"foo baz"}), false);
  EXPECT_EQ(Ranges(1, 1), THighlightRanges({{0, 3}, {4, 3}}));
}

TEST_F(GridModelTest, RangesAreComputedOncePerRowUntilTheRowsChange) {
  FillText();
  for (int paint = 0; paint < 5; ++paint) {
    Ranges(2, 1);
    Ranges(2, 2);
  }
  EXPECT_EQ(Model.HighlightComputations(), 1);
  FillText();
  Ranges(2, 2);
  EXPECT_EQ(Model.HighlightComputations(), 2);
}

TEST_F(GridModelTest, AnEditedCellShowsItsTextAndItsRowIsComparedAgain) {
  FillText();
  EXPECT_EQ(Ranges(2, 2), THighlightRanges({{4, 3}}));
  QSignalSpy changed(&Model, &QAbstractItemModel::dataChanged);
  Model.SetCellText(2, 2, "foo bar qux");
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex(), Model.index(1, 0));
  EXPECT_EQ(changed[0][1].toModelIndex(), Model.index(1, 2));
  EXPECT_EQ(Data(2, 2, Qt::DisplayRole).toString(), "foo bar qux");
  EXPECT_EQ(Ranges(2, 2), THighlightRanges({{7, 4}}));  // " qux"
  EXPECT_EQ(Ranges(2, 1), THighlightRanges());          // the left line is all in the edited one
  FillText();                                           // a new fill drops the edit
  EXPECT_EQ(Data(2, 2, Qt::DisplayRole).toString(), "foo baz");
  Model.SetCellText(1, 9, "no such row");
  Model.SetCellText(3, 1, "no such column");
  EXPECT_EQ(Model.CellText(1, 9), QString());
}

// The newer side is a value of its own: a file really named "notes new" is shown whole. Each side
// shows its own text of a row.
TEST_F(GridModelTest, FolderRowsShowThePathsAndTheNewerSide) {
  Model.SetFolderRows({Row(0, 0, dkEqual), Row(1, 1, dkDifferent), Row(2, -1, dkLeftOnly), Row(-1, 2, dkRightOnly)},
                      {"notes new", "a/b.txt", "left.txt", ""}, {"notes new", "a/b.txt -> c", "", "right.txt"},
                      {nsNone, nsRight, nsNone, nsNone});
  EXPECT_EQ(Data(1, 1, Qt::DisplayRole).toString(), "notes new");
  EXPECT_EQ(Data(1, 2, Qt::DisplayRole).toString(), "notes new");
  EXPECT_EQ(Data(2, 1, Qt::DisplayRole).toString(), "a/b.txt");
  EXPECT_EQ(Data(1, 2, grNewerSide).toInt(), nsNone);
  EXPECT_EQ(Data(2, 2, Qt::DisplayRole).toString(), "a/b.txt -> c");
  EXPECT_EQ(Data(2, 1, grNewerSide).toInt(), nsRight);
  EXPECT_EQ(Data(3, 2, Qt::DisplayRole).toString(), "");
  EXPECT_EQ(Data(4, 1, Qt::DisplayRole).toString(), "");
  EXPECT_EQ(Data(4, 2, Qt::DisplayRole).toString(), "right.txt");
  EXPECT_FALSE(Data(2, 1, grHighlight).isValid()) << "paths are not compared word by word";
}

// A one-character change in the middle of a line of a megabyte is marked at its own place.
TEST_F(GridModelTest, AChangeInAMegabyteLineIsMarkedWhereItIs) {
  QString left;
  while (left.size() < 1'000'000) left += QStringLiteral("{\"key\": 1234}, ");
  QString right = left;
  const qsizetype middle = right.indexOf(QStringLiteral("key"), 500'000);
  right[middle + 1] = u'E';
  Model.SetTextRows({Row(0, 0, dkDifferent)}, Lines({left}), Lines({right}), false);
  EXPECT_EQ(Ranges(1, 1), THighlightRanges({{qint32(middle), 3}}));
  EXPECT_EQ(Ranges(1, 2), THighlightRanges({{qint32(middle), 3}}));
}

// A long line is made into a string once: the cell shows the same string each time it is asked
// for, until the lines are let go of.
TEST_F(GridModelTest, ALongLineIsOneSharedString) {
  const QString line = QString(20'000, u'x') + QStringLiteral(" end");
  Model.SetTextRows({Row(0, 0, dkDifferent)}, Lines({line}), Lines({"short"}), false);
  const QString first = Data(1, 1, Qt::DisplayRole).toString();
  EXPECT_EQ(first, line);
  EXPECT_EQ(Data(1, 1, Qt::DisplayRole).toString().constData(), first.constData());
  EXPECT_NE(Data(1, 2, Qt::DisplayRole).toString().constData(), Data(1, 2, Qt::DisplayRole).toString().constData())
      << "short lines are made when asked for";
  Model.ReleaseLines();
  EXPECT_EQ(Data(1, 1, Qt::DisplayRole).toString(), QString());
}

TChangeRange Range(qint32 start, qint32 leftLen, qint32 rightLen) { return {start, {leftLen, rightLen}}; }

// A changed row's range counts UTF-16 code units of the lines the row shows, short or long (past
// 10,000 bytes); other rows have none.
TEST_F(GridModelTest, AChangedRowHasTheChangeRangeOfItsLines) {
  const QString longLine = QString(30'000, u'x');
  const QString longNonAscii = QString(6'000, QChar(0x20AC));  // 18,000 bytes
  struct TCase {
    const char* Name;
    QString Left, Right;
    TChangeRange Expected;
  } const cases[] = {
      {"Short", "foo bar", "foo baz", Range(6, 1, 1)},
      {"Utf16Units", "\U0001F600 a\u00E9", "\U0001F600 b\u00E9", Range(3, 1, 1)},
      {"LongOnTheLeft", longLine + "1", longLine, Range(30'000, 1, 0)},
      {"LongOnBothSides", longLine + "ab" + longLine, longLine + "b" + longLine, Range(30'000, 1, 0)},
      {"LongOutside7Bits", longNonAscii + "\u00E9", longNonAscii + "\U0001F600", Range(6'000, 1, 2)},
  };
  for (const TCase& c : cases) {
    Model.SetTextRows({Row(0, 0, dkEqual), Row(1, 1, dkDifferent)}, Lines({"same", c.Left}), Lines({"same", c.Right}),
                      false);
    EXPECT_EQ(Model.ChangeRange(2), c.Expected) << c.Name;
    EXPECT_EQ(Model.ChangeRange(2), c.Expected) << c.Name << ", asked again";
    EXPECT_EQ(Model.ChangeRange(1), TChangeRange()) << c.Name;
  }
  FillText();
  for (int row : {1, 3, 4, 5}) EXPECT_EQ(Model.ChangeRange(row), TChangeRange()) << row;
  Model.SetFolderRows({Row(0, 0, dkDifferent)}, {"a.txt"}, {"a.txt"}, {nsNone});
  EXPECT_EQ(Model.ChangeRange(1), TChangeRange()) << "folder rows have no lines";
}

// Long lines refilled again and again, their bytes freed each time: each fill's range is that of
// its own lines, never one kept from lines that went.
TEST_F(GridModelTest, ALongLinesRangeIsThatOfTheLinesShownNow) {
  const QString line(50'000, u'x');
  for (int at = 0; at < 40'000; at += 4'000) {
    QString changed = line;
    changed[at] = u'y';
    Model.SetTextRows({Row(0, 0, dkDifferent)}, Lines({line}), Lines({changed}), false);
    ASSERT_EQ(Model.ChangeRange(1), Range(at, 1, 1)) << at;
  }
}

TEST_F(GridModelTest, AnEmptyComparisonKeepsOneEmptyRow) {
  Model.SetTextRows({}, {}, {}, false);
  ASSERT_EQ(Model.rowCount(), 1);
  EXPECT_EQ(Data(1, 0, Qt::DisplayRole).toString(), "");
  EXPECT_EQ(Data(1, 1, grRowKind).toInt(), dkEqual);
  EXPECT_FALSE(Data(1, 1, grHighlight).isValid());
}

// ---- Refills after a change of the sides: the rows the change left alone stay.
// (QAbstractItemModelTester is left out here: it expects the first column of a row to keep its
// value when rows are inserted before it, and that column is the row's number.)

// What a model shows: every cell's text, every row's kind, every changed cell's ranges and every
// changed row's change range.
struct TShown {
  QList<QStringList> Cells;
  QList<int> Kinds;
  QList<THighlightRanges> Ranges;
  QList<TChangeRange> Changes;
  friend bool operator==(const TShown&, const TShown&) = default;
};

TShown Shown(const TDiffGridModel& model) {
  TShown shown;
  for (int row = 0; row < model.rowCount(); ++row) {
    QStringList cells;
    for (int col = 0; col < 3; ++col) {
      cells.append(model.data(model.index(row, col), Qt::DisplayRole).toString());
      if (col > 0) shown.Ranges.append(model.data(model.index(row, col), grHighlight).value<THighlightRanges>());
    }
    shown.Cells.append(cells);
    shown.Kinds.append(model.data(model.index(row, 0), grRowKind).toInt());
    shown.Changes.append(model.ChangeRange(row + 1));
  }
  return shown;
}

// Sides changed as the workspace changes them: the lines of a store are shared with the stores
// before the change, and a changed line is new text.
struct TSides {
  TLineStore Left, Right;
  TDiffItems Items() const { return ComputeDiff(Left.Texts(), Right.Texts(), {}); }
};

class GridRefillTest : public ::testing::Test {
protected:
  TDiffGridModel Model;
  // Fills the model with the sides and returns what a model filled afresh shows.
  TShown Refill(const TSides& sides, TRefilledRows* refilled = nullptr) {
    const TDiffItems items = sides.Items();
    const TRefilledRows written = Model.SetTextRows(items, sides.Left, sides.Right, false);
    if (refilled) *refilled = written;
    TDiffGridModel fresh;
    fresh.SetTextRows(items, sides.Left, sides.Right, false);
    return Shown(fresh);
  }
};

TEST_F(GridRefillTest, AChangedLineReplacesOnlyItsStretchAndTheRowsAfterItMove) {
  TSides sides{Lines({"a", "b", "c", "d", "e", "f"}), Lines({"a", "b", "x", "d", "e", "f"})};
  Refill(sides);
  Model.data(Model.index(2, 1), grHighlight);  // row 3 is changed: its ranges are computed
  const qint64 computed = Model.HighlightComputations();
  QSignalSpy reset(&Model, &QAbstractItemModel::modelReset);
  QSignalSpy inserted(&Model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&Model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&Model, &QAbstractItemModel::dataChanged);

  sides.Left.Replace(1, 0, {QStringLiteral("new")});  // one row more before the changed one
  TRefilledRows refilled;
  const TShown expected = Refill(sides, &refilled);
  EXPECT_EQ(Shown(Model), expected);
  EXPECT_FALSE(refilled.All);
  EXPECT_EQ(refilled.First, 1);
  EXPECT_EQ(refilled.Count, 1);
  EXPECT_TRUE(reset.isEmpty());
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 1);
  EXPECT_EQ(inserted[0][2].toInt(), 1);
  EXPECT_TRUE(removed.isEmpty());
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex(), Model.index(1, 0));
  EXPECT_EQ(changed[0][1].toModelIndex(), Model.index(Model.rowCount() - 1, 2)) << "the row numbers below moved";
  EXPECT_EQ(Model.HighlightComputations(), computed) << "the changed row moved with its ranges";

  sides.Left.Replace(1, 2, QStringList());  // and the line above the changed row goes
  EXPECT_EQ(Shown(Model), Refill(sides, &refilled));
  EXPECT_TRUE(reset.isEmpty());
  ASSERT_EQ(removed.size(), 1);
  EXPECT_EQ(removed[0][1].toInt(), removed[0][2].toInt()) << "one row less";
  EXPECT_GE(removed[0][1].toInt(), refilled.First);
}

// The same text in other strings (a file read again) is not taken for the same line; a row with
// an edited cell shows its line again; other ranges need a new fill.
TEST_F(GridRefillTest, OnlyTheSameStringsInTheSameRangesKeepTheirRows) {
  Refill(TSides{Lines({"a", "b", "c"}), Lines({"a", "B", "c"})});
  QSignalSpy reset(&Model, &QAbstractItemModel::modelReset);
  const TSides reread{Lines({"a", "b", "c"}), Lines({"a", "B", "c"})};
  TRefilledRows refilled;
  Refill(reread, &refilled);
  EXPECT_TRUE(refilled.All);
  EXPECT_EQ(reset.size(), 1);

  Model.SetCellText(1, 2, "typed");
  const TShown expected = Refill(reread, &refilled);
  EXPECT_EQ(Shown(Model), expected);
  EXPECT_EQ(Model.CellText(1, 2), "b");
  EXPECT_EQ(reset.size(), 1) << "rows 1 and 3 stay";
  EXPECT_EQ(refilled.First, 1);
  EXPECT_EQ(refilled.Count, 1);

  Model.SetTextRows(reread.Items(), reread.Left, reread.Right, true);
  EXPECT_EQ(reset.size(), 2) << "ranges that ignore case differ";
}

// Random changes of the kinds the workspace makes (block copies, edits, undos, whole-side copies)
// on sides with many repeated lines: the refilled model always shows what a new one does.
TEST_F(GridRefillTest, AfterEveryChangeTheModelShowsWhatANewFillShows) {
  QRandomGenerator random(18);
  const QStringList vocabulary = {"int a;", "int b;", "", "}", "{", "return a;", "a = b;", "b = a;"};
  const auto someLines = [&](int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) lines.append(vocabulary[random.bounded(int(vocabulary.size()))] + QString());
    return lines;
  };
  TSides sides{Lines(someLines(40)), Lines(someLines(40))};
  QList<TSides> history;
  Refill(sides);
  for (int step = 0; step < 400; ++step) {
    TLineStore& side = random.bounded(2) ? sides.Left : sides.Right;
    const TLineStore& other = &side == &sides.Left ? sides.Right : sides.Left;
    const int at = side.isEmpty() ? 0 : int(random.bounded(int(side.size()) + 1));
    const int last = std::min(at, int(side.size()) - 1);
    switch (random.bounded(6)) {
      case 0: side.Replace(at, 0, someLines(1)); break;
      case 1: if (!side.isEmpty()) side.Replace(last, 1, QStringList()); break;
      case 2: if (!side.isEmpty()) side.SetLine(last, someLines(1).first()); break;
      case 3: if (!history.isEmpty()) sides = history.takeLast(); break;
      case 4: if (random.bounded(8) == 0) side = other; break;
      default: if (!other.isEmpty()) side.Replace(at, 0, other, random.bounded(int(other.size())), 1); break;
    }
    history.append(sides);
    if (history.size() > 3) history.removeFirst();
    const TShown expected = Refill(sides);
    ASSERT_EQ(Shown(Model), expected) << "step " << step;
  }
}

}  // namespace

namespace {

TSyntaxTokens SyntaxOf(const TDiffGridModel& model, int gridRow, int col) {
  return model.data(model.index(gridRow - 1, col), grSyntax).value<TSyntaxTokens>();
}

bool HasToken(const TSyntaxTokens& tokens, TSyntaxToken token) { return tokens.contains(token); }

}  // namespace

// Tokens are made for the cells asked for only, kept by line, and dropped with a side's lines.
TEST(GridModelSyntax, TokensAreMadeForTheCellsAskedForAndKeptByLineUntilTheSideChanges) {
  TDiffGridModel model;
  const TLineStore left = Lines({"int a;", "// note", "return 0;", "x"});
  const TLineStore right = Lines({"int a;", "// note", "return 1;", "y"});
  const TDiffItems rows{Row(0, 0, dkEqual), Row(1, 1, dkEqual), Row(2, 2, dkDifferent), Row(3, 3, dkDifferent)};
  model.SetTextRows(rows, left, right, false);
  for (TSide side : AllSides()) model.SetSyntaxLanguage(side, QStringLiteral("c.lang"));
  EXPECT_EQ(model.SyntaxKeptLines(sdLeft), 0);
  EXPECT_TRUE(HasToken(SyntaxOf(model, 1, 1), {0, 3, ssType}) || HasToken(SyntaxOf(model, 1, 1), {0, 3, ssKeyword}));
  EXPECT_TRUE(HasToken(SyntaxOf(model, 2, 2), {0, 7, ssComment}));
  EXPECT_TRUE(HasToken(SyntaxOf(model, 3, 1), {0, 6, ssKeyword}));
  EXPECT_EQ(model.SyntaxKeptLines(sdLeft), 2);
  EXPECT_EQ(model.SyntaxKeptLines(sdRight), 1);
  EXPECT_FALSE(model.data(model.index(0, 0), grSyntax).isValid());  // the number column

  // Rows filled again over the very same lines keep the tokens; a side with other lines drops its own.
  model.SetTextRows(rows, left, right, true);
  EXPECT_EQ(model.SyntaxKeptLines(sdLeft), 2);
  TLineStore edited = right;
  edited.Replace(0, 1, QStringList{"// int a;"});
  model.SetTextRows(rows, left, edited, false);
  EXPECT_EQ(model.SyntaxKeptLines(sdLeft), 2);
  EXPECT_EQ(model.SyntaxKeptLines(sdRight), 0);
  EXPECT_TRUE(HasToken(SyntaxOf(model, 1, 2), {0, 9, ssComment}));

  // Switched off, no cell carries tokens; a side without a known language never does.
  model.SetSyntaxShown(false);
  EXPECT_TRUE(SyntaxOf(model, 3, 1).isEmpty());
  model.SetSyntaxShown(true);
  model.SetSyntaxLanguage(sdRight, QString());
  EXPECT_TRUE(SyntaxOf(model, 3, 2).isEmpty());
  EXPECT_FALSE(SyntaxOf(model, 3, 1).isEmpty());
}
