#pragma once
// The merge view: LOCAL, the merged result and REMOTE side by side in one aligned table (BASE
// between LOCAL and MERGED on demand), each row one line high. It holds the current chunk (the
// chunk of the selected row) and runs the merge commands on it: the choices, an edit of a merged
// line, undo and redo, and the walk through the changes and the unresolved conflicts. Each
// command returns false, changing nothing, when it cannot act; the window beeps then.

#include "merge/mergedocument.h"

#include <QTableView>

#include <memory>

class TMergeDelegate;
class TMergeModel;

class TMergeView : public QTableView {
  Q_OBJECT

public:
  explicit TMergeView(QWidget* parent = nullptr);
  ~TMergeView() override;

  // Shows a merge (none: an empty view). The document outlives the view or the next call.
  void SetDocument(TMergeDocument* document);
  TMergeModel* Model() const { return FModel.get(); }

  // The lines in their syntax colours, or plain.
  void SetSyntaxShown(bool on);

  bool BaseShown() const;
  void SetBaseShown(bool shown);

  // The chunk of the selected row; -1 without a merge.
  qsizetype CurrentChunk() const;
  // Selects the chunk's first row and scrolls it into the middle; with inPlace, a chunk on screen
  // stays where it is (after a choice, an undo or a redo, which move only the rows after it).
  void GoToChunk(qsizetype chunk, bool inPlace = false);

  bool Choose(TChunkChoice choice);
  // Opens the line editor on the merged line of the selected row (the chunk's first merged line
  // when the row has none).
  bool EditMergedLine();
  // Writes what is being typed in the line editor into the merge, and closes the editor.
  void CommitEdit();
  bool Undo();
  bool Redo();
  bool NextChange();
  bool PreviousChange();
  bool NextConflict();
  bool PreviousConflict();

signals:
  // The selection moved to another chunk.
  void CurrentChunkChanged(qsizetype chunk);

protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  bool GoTo(qsizetype chunk, bool inPlace = false);
  void ApplyFont();
  // Every shown column gets its share of the view, or room for the widest line when that is more:
  // the panes then scroll sideways together.
  void LayoutColumns();
  void WidenForChunk(qsizetype chunk);

  TMergeDocument* FDocument = nullptr;
  std::unique_ptr<TMergeModel> FModel;
  TMergeDelegate* FDelegate;
  qsizetype FCurrentChunk = -1;
  bool FBaseShown = false;
  qsizetype FWidestLine = 0;  // in bytes of the widest line, at least its characters
};
