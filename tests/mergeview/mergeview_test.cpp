// The merge view: its model shows the document's rows however the chunks change (rows inserted
// and removed at the right places, as QAbstractItemModelTester checks), the changed words are
// marked against the right partner, and the view runs the commands on the current chunk.

#include "merge/mergefixture.h"
#include "mergeview/mergemodel.h"
#include "mergeview/mergeview.h"
#include "view/theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// a, then b changed on both sides differently (a conflict), c and d, then e changed on LOCAL
// only, f, g changed on REMOTE only, x, then h changed alike on both, and lines added
// differently after it at the end (a conflict).
TMergeTexts Trio() {
  return Texts(Lines("a B1 B2 c d E f g x H i1 "), Lines("a b c d e f g x h "), Lines("a b2 c d e f G x H j1 j2 j3 "));
}

// The model's rows, cell by cell, are the document's.
void ExpectRowsOfDocument(const TMergeModel& model) {
  const TMergeRows rows = model.Document().Rows(model.BaseShown());
  ASSERT_EQ(model.rowCount(), int(rows.size()));
  for (int row = 0; row < model.rowCount(); ++row) {
    EXPECT_EQ(model.RowAt(row), rows[row]) << "row " << row;
    EXPECT_EQ(model.LineAt(row, mcMerged), rows[row].Merged) << "row " << row;
  }
}

struct TStep {
  const char* Name;
  std::function<bool(TMergeDocument&)> Command;
};

TEST(MergeModelTest, RowsFollowTheDocumentThroughEveryCommand) {
  for (const bool withBase : {false, true}) {
    TMergeDocument document(Trio(), TDiffOptions());
    TMergeModel model(document);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetBaseShown(withBase);
    const qsizetype first = document.NextConflict(-1), last = document.PreviousConflict(document.ChunkCount());
    const TStep steps[] = {
        {"both sides into the first conflict", [=](TMergeDocument& d) { return d.Choose(first, ccLocalRemote); }},
        {"its BASE, fewer rows", [=](TMergeDocument& d) { return d.Choose(first, ccBase); }},
        {"REMOTE then LOCAL at the end", [=](TMergeDocument& d) { return d.Choose(last, ccRemoteLocal); }},
        {"an edit of the last merged line", [](TMergeDocument& d) { return d.EditLine(d.MergedLineCount() - 1, "x"); }},
        {"undo", [](TMergeDocument& d) { return d.Undo() >= 0; }},
        {"undo", [](TMergeDocument& d) { return d.Undo() >= 0; }},
        {"undo, back to the unresolved conflict", [](TMergeDocument& d) { return d.Undo() >= 0; }},
        {"redo", [](TMergeDocument& d) { return d.Redo() >= 0; }},
        {"LOCAL alone at the end", [=](TMergeDocument& d) { return d.Choose(last, ccLocal); }},
    };
    for (const TStep& step : steps) {
      SCOPED_TRACE(std::string(step.Name) + (withBase ? ", with BASE" : ""));
      ASSERT_TRUE(step.Command(document));
      ExpectRowsOfDocument(model);
    }
  }
}

TEST(MergeModelTest, ChangedWordsAreMarkedAgainstThePartner) {
  TMergeDocument document(Texts("say hello world\nkeep\nold tail\n", "say hello there\nkeep\nold end\n",
                                "say goodbye there\nkeep\nold end\n"),
                          TDiffOptions());
  TMergeModel model(document);
  model.SetBaseShown(true);
  const auto marked = [&](int row, int column) {
    QStringList words;
    const QString text = model.TextAt(row, column);
    for (const THighlightRange& r : model.index(row, column).data(mrHighlight).value<THighlightRanges>())
      words.append(text.mid(r.Start, r.Len));
    return words.join(QLatin1Char('|')).toStdString();
  };
  // Row 0 is a conflict: LOCAL against REMOTE and back; the unresolved merged cell is empty.
  EXPECT_EQ(marked(0, mcLocal), "hello|world");
  EXPECT_EQ(marked(0, mcRemote), "goodbye|there");
  EXPECT_EQ(marked(0, mcBase), "");
  EXPECT_EQ(marked(0, mcMerged), "");
  // Row 1 agrees everywhere; row 2 changed on LOCAL only: LOCAL and MERGED against BASE, BASE
  // against LOCAL, and REMOTE, which is BASE's line, has nothing to mark.
  EXPECT_EQ(marked(1, mcLocal), "");
  EXPECT_EQ(marked(2, mcLocal), "tail");
  EXPECT_EQ(marked(2, mcMerged), "tail");
  EXPECT_EQ(marked(2, mcBase), "end");
  EXPECT_EQ(marked(2, mcRemote), "");
  // A choice shows at once: the resolved conflict's merged line against BASE.
  ASSERT_TRUE(document.Choose(0, ccRemote));
  EXPECT_EQ(marked(0, mcMerged), "goodbye");
}

TEST(MergeModelTest, OnlyMergedLinesCanBeEditedAndTheEditGoesToTheDocument) {
  TMergeDocument document(Trio(), TDiffOptions());
  TMergeModel model(document);
  EXPECT_FALSE(model.flags(model.index(0, mcLocal)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.flags(model.index(0, mcMerged)) & Qt::ItemIsEditable);
  // The unresolved conflict's rows have no merged line.
  EXPECT_FALSE(model.flags(model.index(1, mcMerged)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(model.index(1, mcMerged), QStringLiteral("x"), Qt::EditRole));
  ASSERT_TRUE(model.setData(model.index(0, mcMerged), QStringLiteral("A"), Qt::EditRole));
  EXPECT_EQ(document.MergedLineText(0), QStringLiteral("A"));
  EXPECT_EQ(model.TextAt(0, mcMerged), QStringLiteral("A"));
}

class MergeViewTest : public ::testing::Test {
protected:
  MergeViewTest() : FDocument(Trio(), TDiffOptions()) {
    FView.resize(900, 400);
    FView.SetDocument(&FDocument);
    FView.show();
  }
  TMergeDocument FDocument;
  TMergeView FView;
};

TEST_F(MergeViewTest, WalksTheChangesAndSeparatelyTheUnresolvedConflicts) {
  std::vector<qsizetype> changes, conflicts;
  FView.GoToChunk(0);
  while (FView.NextChange()) changes.push_back(FView.CurrentChunk());
  FView.GoToChunk(0);
  while (FView.NextConflict()) conflicts.push_back(FView.CurrentChunk());
  ASSERT_EQ(conflicts.size(), 2u);
  EXPECT_GT(changes.size(), conflicts.size());
  for (const qsizetype chunk : changes) EXPECT_NE(FDocument.Chunks()[chunk].Kind, mkUnchanged);
  // A resolved conflict is a change still, no longer a conflict to walk to.
  FView.GoToChunk(conflicts[0]);
  ASSERT_TRUE(FView.Choose(ccLocal));
  FView.GoToChunk(0);
  ASSERT_TRUE(FView.NextConflict());
  EXPECT_EQ(FView.CurrentChunk(), conflicts[1]);
  EXPECT_FALSE(FView.NextConflict());
  EXPECT_TRUE(FView.PreviousChange());
  EXPECT_LT(FView.CurrentChunk(), conflicts[1]);
}

TEST_F(MergeViewTest, ChoicesActOnTheCurrentChunkAndUndoGoesBackToIt) {
  const qsizetype conflict = FDocument.NextConflict(-1);
  FView.GoToChunk(0);
  EXPECT_FALSE(FView.Choose(ccLocal)) << "an unchanged chunk has no choice";
  FView.GoToChunk(conflict);
  ASSERT_TRUE(FView.Choose(ccLocalRemote));
  EXPECT_EQ(FDocument.MergedBytes(Markers()), Lines("a B1 B2 b2 c d E f G x H <<<<<<< i1 ======= j1 j2 j3 >>>>>>> ")
                                                  .replace("<<<<<<<\n", "<<<<<<< L\n")
                                                  .replace(">>>>>>>\n", ">>>>>>> R\n"));
  FView.GoToChunk(FDocument.ChunkCount() - 1);
  ASSERT_TRUE(FView.Undo());
  EXPECT_EQ(FView.CurrentChunk(), conflict);
  EXPECT_TRUE(FDocument.IsUnresolved(conflict));
  ASSERT_TRUE(FView.Redo());
  EXPECT_FALSE(FView.Redo());
}

TEST_F(MergeViewTest, TheLineEditorWritesTheTypedLineIntoTheMerge) {
  FView.GoToChunk(FDocument.NextConflict(-1));
  EXPECT_FALSE(FView.EditMergedLine()) << "an unresolved conflict has no merged line";
  ASSERT_TRUE(FView.Choose(ccRemote));
  ASSERT_TRUE(FView.EditMergedLine());
  auto* editor = FView.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("typed"));
  FView.CommitEdit();
  EXPECT_EQ(FDocument.MergedLineText(1), QStringLiteral("typed"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes
  EXPECT_EQ(FView.findChild<QLineEdit*>(), nullptr) << "the editor is closed";
}

}  // namespace

namespace {

TMergeTexts CTrio() {
  TMergeTexts texts;
  const auto text = [](const char* bytes, const char* name) {
    return std::make_shared<const TMergeText>(QByteArray(bytes), QString::fromLatin1(name));
  };
  texts[msLocal] = text("return a;\n// local\n", "local.c");
  texts[msBase] = text("return a;\nx = 1;\n", "base.c");
  texts[msRemote] = text("return a;\nx = 2;\n", "remote.c");
  return texts;
}

TSyntaxTokens SyntaxAt(const TMergeModel& model, int row, int column) {
  return model.data(model.index(row, column), mrSyntax).value<TSyntaxTokens>();
}

// Pixels of the cell near the keyword colour, far nearer it than the text colour.
int KeywordPixels(TMergeView& view, int row, int column) {
  QCoreApplication::processEvents();
  const QImage shot = view.viewport()->grab().toImage();
  const QRect cell = view.visualRect(view.model()->index(row, column)) & shot.rect();
  const QColor keyword = SyntaxColor(ssKeyword, IsDarkPalette(QApplication::palette(&view)));
  const QColor text = QApplication::palette(&view).color(QPalette::Text);
  const auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  int count = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QColor pixel = shot.pixelColor(x, y);
      if (distance(pixel, keyword) < 60 && distance(pixel, keyword) * 3 < distance(pixel, text)) ++count;
    }
  return count;
}

}  // namespace

// Each column is coloured as its file's language, the merged result as LOCAL's; a choice colours
// the merged lines it brings.
TEST(MergeModelTest, CellsCarryTheirLinesSyntaxTokensAndTheMergedOnesFollowAChoice) {
  TMergeDocument document(CTrio(), TDiffOptions());
  TMergeModel model(document);
  for (int column : {mcLocal, mcMerged, mcRemote})
    EXPECT_TRUE(SyntaxAt(model, 0, column).contains(TSyntaxToken{0, 6, ssKeyword})) << column;
  const qsizetype conflict = document.NextConflict(-1);
  ASSERT_GE(conflict, 0);
  const int row = model.FirstRowOf(conflict);
  EXPECT_TRUE(SyntaxAt(model, row, mcLocal).contains(TSyntaxToken{0, 8, ssComment}));
  ASSERT_TRUE(document.Choose(conflict, ccLocal));
  EXPECT_TRUE(SyntaxAt(model, row, mcMerged).contains(TSyntaxToken{0, 8, ssComment}));
  ASSERT_TRUE(document.Choose(conflict, ccRemote));
  EXPECT_FALSE(SyntaxAt(model, row, mcMerged).contains(TSyntaxToken{0, 8, ssComment}));
}

TEST(MergeViewSyntaxTest, TheDelegatePaintsTheKeywordInItsColourUnlessSwitchedOff) {
  TMergeDocument document(CTrio(), TDiffOptions());
  TMergeView view;
  view.resize(900, 300);
  view.SetDocument(&document);
  view.show();
  EXPECT_GT(KeywordPixels(view, 0, mcMerged), 5);
  view.SetSyntaxShown(false);
  EXPECT_EQ(KeywordPixels(view, 0, mcMerged), 0);
}
