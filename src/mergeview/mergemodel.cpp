/*
 * Serves the merge document to a view as rows worked out from where each chunk's rows start.
 * CountRows builds those starts as running sums; ChunkOfRow searches them, RowAt asks the document
 * for that row of the chunk, and LineAt and TextAt pick the column's line from it. Changed-word
 * ranges are cached per cell and dropped whenever rows are recounted or a chunk changes. Syntax
 * tokens are kept per column, and a change clears only the merged column's. An edit goes through
 * setData to the document, whose ChunkChanged signal shifts the later row starts and repaints from
 * the changed chunk down.
 */
#include "mergeview/mergemodel.h"

#include "i18n/translations.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Lines longer than this are not searched for changed words: painting stays quick whatever the file.
constexpr qsizetype kHighlightLineLimit = 10000;

// Every column other than mcLocal and mcBase maps to msRemote, mcMerged included, so callers that
// mean the merged text must handle that column first.
TMergeSide SideOfColumn(int column) {
  return column == mcLocal ? msLocal : column == mcBase ? msBase : msRemote;
}

}  // namespace

TMergeModel::TMergeModel(TMergeDocument& document, QObject* parent)
    : QAbstractTableModel(parent), FDocument(document) {
  CountRows();
  // The merged result is coloured as LOCAL's file.
  for (int column = 0; column < kMergeColumns; ++column) {
    // The merged column takes its language from LOCAL's name and first line.
    const TMergeText& text = FDocument.Text(SideOfColumn(column == mcMerged ? mcLocal : column));
    FSyntax[column].SetLanguage(
        TSyntaxHighlighter::LanguageOf(text.Name(), text.LineCount() > 0 ? text.LineText(0) : QString()));
  }
  connect(&FDocument, &TMergeDocument::ChunkChanged, this, &TMergeModel::ChunkChanged);
}

void TMergeModel::CountRows() {
  // One entry per chunk plus one for the total. For example, chunks of 3, 1 and 2 rows give {0, 3,
  // 4, 6}. The highlight cache is keyed by row, so it is stale once rows are recounted.
  FRowStart.assign(FDocument.ChunkCount() + 1, 0);
  for (qsizetype chunk = 0; chunk < FDocument.ChunkCount(); ++chunk)
    FRowStart[chunk + 1] = FRowStart[chunk] + FDocument.ChunkRowCount(chunk, FWithBase);
  FHighlights.clear();
}

void TMergeModel::SetBaseShown(bool shown) {
  if (shown == FWithBase) return;
  // A reset, because showing or hiding BASE can change the height of every chunk.
  beginResetModel();
  FWithBase = shown;
  CountRows();
  endResetModel();
}

// The chunk's rows grow or shrink at its end; the rows after it keep their content but show
// other merged line numbers.
void TMergeModel::ChunkChanged(qsizetype chunk) {
  // These are read before the starts are shifted: the chunk's first row does not move, and its old
  // height comes from the old starts.
  const int first = FirstRowOf(chunk);
  const int before = RowCountOf(chunk);
  const int after = FDocument.ChunkRowCount(chunk, FWithBase);
  const auto recount = [&] {
    const qint64 shift = after - before;
    for (qsizetype c = chunk + 1; c < qsizetype(FRowStart.size()); ++c) FRowStart[c] += shift;
  };
  // For example, with starts {0, 3, 4, 6}, if chunk 1 grows from 1 to 3 rows, rows 4 and 5 are
  // inserted and the starts become {0, 3, 6, 8}.
  if (after > before) {
    beginInsertRows({}, first + before, first + after - 1);
    // The starts are shifted between begin and end so that rowCount() already reports the new
    // count when the end notification goes out.
    recount();
    endInsertRows();
  } else if (after < before) {
    beginRemoveRows({}, first + after, first + before - 1);
    recount();
    endRemoveRows();
  }
  // Rows after the chunk now sit at other row numbers and show other merged line numbers, so the
  // row-keyed highlights and the merged column's tokens are dropped.
  FHighlights.clear();
  FSyntax[mcMerged].Clear();
  // Everything from the chunk's first row to the end is repainted. The check skips the signal when
  // no row is left at or after that row.
  if (rowCount() > first) emit dataChanged(index(first, 0), index(rowCount() - 1, kMergeColumns - 1));
}

qsizetype TMergeModel::ChunkOfRow(int row) const {
  // Finds the first start greater than the row, leaving out the total. A chunk with no rows shares
  // its start with the next chunk and is skipped: with {0, 3, 3, 6}, row 3 lands in chunk 2.
  const auto after = std::upper_bound(FRowStart.begin(), FRowStart.end() - 1, qint64(row));
  return (after - FRowStart.begin()) - 1;
}

TMergeRow TMergeModel::RowAt(int row) const {
  const qsizetype chunk = ChunkOfRow(row);
  // The row's offset within its chunk.
  return FDocument.ChunkRow(chunk, qint32(row - FRowStart[chunk]));
}

qint32 TMergeModel::LineAt(int row, int column) const {
  const TMergeRow r = RowAt(row);
  switch (column) {
    case mcLocal: return r.Local;
    case mcBase: return r.Base;
    case mcMerged: return r.Merged;
    default: return r.Remote;
  }
}

QString TMergeModel::TextAt(int row, int column) const {
  const qint32 line = LineAt(row, column);
  // A cell without a line shows an empty string.
  if (line < 0) return QString();
  return column == mcMerged ? FDocument.MergedLineText(line) : FDocument.Text(SideOfColumn(column)).LineText(line);
}

int TMergeModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(FRowStart.back());
}

int TMergeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kMergeColumns; }

int TMergeModel::PartnerColumn(TMergeChunkKind kind, int column) const {
  switch (kind) {
    // Unchanged chunks get no changed-word marks.
    case mkUnchanged: return -1;
    // Where the sides disagree, each is read against the other; the merged lines against BASE.
    case mkConflict: return column == mcLocal ? mcRemote : column == mcRemote ? mcLocal : column == mcMerged ? mcBase : -1;
    default:
      // In a change on one side, LOCAL, MERGED and REMOTE are read against BASE, and BASE is read
      // against REMOTE for mkRemote and against LOCAL for any other kind.
      if (column != mcBase) return mcBase;
      return kind == mkRemote ? mcRemote : mcLocal;
  }
}

THighlightRanges TMergeModel::Highlight(int row, int column) const {
  // Unique per cell because column is below kMergeColumns.
  const qint64 key = qint64(row) * kMergeColumns + column;
  if (const auto found = FHighlights.constFind(key); found != FHighlights.constEnd()) return *found;
  THighlightRanges ranges;
  const int partner = PartnerColumn(RowAt(row).Kind, column);
  // A cell is marked only when both it and its partner have a line. Lines over the limit get empty
  // ranges, and those are cached too.
  if (partner >= 0 && LineAt(row, column) >= 0 && LineAt(row, partner) >= 0) {
    const QString text = TextAt(row, column), other = TextAt(row, partner);
    if (text.size() <= kHighlightLineLimit && other.size() <= kHighlightLineLimit)
      ranges = ComputeHighlightRanges(text, other, false);
  }
  FHighlights.insert(key, ranges);
  return ranges;
}

TSyntaxTokens TMergeModel::Syntax(int row, int column) const {
  const qint32 line = LineAt(row, column);
  // A column without colours, or a cell without a line, gets no tokens.
  if (line < 0 || !FSyntax[column].Colours()) return {};
  return FSyntax[column].Tokens(line, [&] { return TextAt(row, column); });
}

QVariant TMergeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row(), column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: return TextAt(row, column);
    case mrLine: return LineAt(row, column);
    case mrChunk: return qint64(ChunkOfRow(row));
    case mrKind: return int(RowAt(row).Kind);
    case mrResolved: {
      const qsizetype chunk = ChunkOfRow(row);
      // True only for a conflict chunk that the document no longer counts as unresolved.
      return FDocument.Chunks()[chunk].Kind == mkConflict && !FDocument.IsUnresolved(chunk);
    }
    case mrChunkStart: return row == FirstRowOf(ChunkOfRow(row));
    // The row is the chunk's last when the next chunk starts right after it.
    case mrChunkEnd: return row + 1 == FRowStart[ChunkOfRow(row) + 1];
    case mrHighlight: return QVariant::fromValue(Highlight(row, column));
    case mrSyntax: return QVariant::fromValue(Syntax(row, column));
    default: return {};
  }
}

QVariant TMergeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const auto named = [this, section](const QString& side) {
    return Translate(side) + QStringLiteral(": ") + QFileInfo(FDocument.Text(SideOfColumn(section)).Name()).fileName();
  };
  switch (section) {
    case mcLocal: return named(QStringLiteral("LOCAL"));
    case mcBase: return named(QStringLiteral("BASE"));
    // MERGED has no file of its own, so it shows no file name.
    case mcMerged: return Translate(QStringLiteral("MERGED"));
    default: return named(QStringLiteral("REMOTE"));
  }
}

Qt::ItemFlags TMergeModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Only merged cells that hold a line are editable; filler rows in that column are not.
  if (index.column() == mcMerged && LineAt(index.row(), mcMerged) >= 0) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TMergeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != mcMerged) return false;
  const qint32 line = LineAt(index.row(), mcMerged);
  // The model does not move any rows itself; the document's ChunkChanged does that when the edit
  // is taken.
  return line >= 0 && FDocument.EditLine(line, value.toString());
}
