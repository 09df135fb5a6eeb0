#pragma once
// A merge as a table model: one column per side (LOCAL, BASE, MERGED, REMOTE), one row per row
// of the merge document's chunks. Only where each chunk's rows begin is kept; a cell reads its
// chunk's row from the document when it is asked for, so a merge of a million lines costs the
// view no more than its chunks, and a choice moves only the rows after its chunk.

#include "merge/mergedocument.h"
#include "diff/highlightranges.h"
#include "view/syntaxlines.h"

#include <QAbstractTableModel>
#include <QHash>

#include <array>
#include <vector>

// The columns, in the order the view shows them.
enum TMergeColumn : int { mcLocal = 0, mcBase = 1, mcMerged = 2, mcRemote = 3 };
constexpr int kMergeColumns = 4;

enum TMergeRole : int {
  mrLine = Qt::UserRole + 1,  // the cell's line number within its side or the merged result; -1 for none
  mrChunk,                    // the row's chunk
  mrKind,                     // the chunk's TMergeChunkKind
  mrResolved,                 // a conflict that a choice resolved
  mrChunkStart,               // the row is its chunk's first
  mrChunkEnd,                 // the row is its chunk's last
  mrHighlight,                // THighlightRanges: the words the cell's line does not share with its partner's
  mrSyntax,                   // TSyntaxTokens of the cell's line
};

class TMergeModel : public QAbstractTableModel {
  Q_OBJECT

public:
  // The model follows the document's changes; the document outlives it.
  explicit TMergeModel(TMergeDocument& document, QObject* parent = nullptr);

  TMergeDocument& Document() const { return FDocument; }
  // BASE's lines have rows of their own: a chunk is then as high as its longest side, BASE too.
  bool BaseShown() const { return FWithBase; }
  void SetBaseShown(bool shown);

  int FirstRowOf(qsizetype chunk) const { return int(FRowStart[chunk]); }
  int RowCountOf(qsizetype chunk) const { return int(FRowStart[chunk + 1] - FRowStart[chunk]); }
  qsizetype ChunkOfRow(int row) const;
  TMergeRow RowAt(int row) const;
  // The column's line on the row (-1 for none) and its text.
  qint32 LineAt(int row, int column) const;
  QString TextAt(int row, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // An edit of a merged line goes to the document (and comes back through its ChunkChanged).
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
  void CountRows();
  void ChunkChanged(qsizetype chunk);
  // The column whose line a cell's changed words are measured against; -1 for none.
  int PartnerColumn(TMergeChunkKind kind, int column) const;
  THighlightRanges Highlight(int row, int column) const;
  TSyntaxTokens Syntax(int row, int column) const;

  TMergeDocument& FDocument;
  bool FWithBase = false;
  std::vector<qint64> FRowStart;  // by chunk, and the row count after the last
  mutable QHash<qint64, THighlightRanges> FHighlights;  // by row * kMergeColumns + column
  // Each column's tokens by line, made when a cell is painted; the merged result's go when it
  // changes, the sides never change.
  mutable std::array<TSyntaxLines, kMergeColumns> FSyntax;
};
