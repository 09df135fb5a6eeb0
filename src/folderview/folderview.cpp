/*
 * Shows the comparison of two folders as a tree with a bar of filter switches and an exclude
 * field, and offers copy, trash and undo commands from a context menu whose keys the tree takes
 * first. The comparison model drives the listing: ListingAboutToChange makes KeepState record the
 * closed folders, the selection and the current row by path and detach the tree. RowsChanged makes
 * ShowNewListing attach the new tree and reapply that state when the same folders are listed. Each
 * command builds a plan from the selected nodes, asks through FUi where the plan needs it, runs on
 * the model and reports all failures in one message. A change of a control goes to the model and
 * out as a signal; ShowFilter writes the model's state back into the controls with their signals
 * blocked.
 */
#include "folderview/folderview.h"

#include "i18n/accesskeys.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "view/theme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A question or a report names at most this many entries; the rest are counted.
constexpr qsizetype kNamedEntries = 30;

// Separates the parts of a question or report; the names inside a list are joined with '\n'.
const QString kLineBreak = QStringLiteral("\r\n");

// Rows in the colour of their kind, as in the grid; the newer side's time in bold.
class TFolderRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Set by SetColors and read each time a cell is painted.
  TGridColors Colors;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto kind = TDiffKind(index.data(ftKind).toInt());
    // Equal rows keep the view's own background.
    if (kind != dkEqual) option->backgroundBrush = KindColor(Colors, kind, option->palette);
    const int newer = index.data(ftNewer).toInt();
    // Only the newer side's time is bold. Example: nsLeft bolds fcLeftModified and leaves
    // fcRightModified plain.
    if ((newer == nsLeft && index.column() == fcLeftModified) || (newer == nsRight && index.column() == fcRightModified))
      option->font.setBold(true);
  }
};

// The names, one a line, the ones past the limit counted.
QString NameList(const QStringList& names) {
  // Example: 45 names give the first 30 and a line "... and 15 more"; 30 or fewer are all shown.
  QStringList lines = names.mid(0, kNamedEntries);
  if (names.size() > kNamedEntries)
    lines.append(FormatText(Translate(QStringLiteral("... and %d more")), {qlonglong(names.size() - kNamedEntries)}));
  return lines.join(QLatin1Char('\n'));
}

// Any run of whitespace separates patterns, and empty parts are dropped: "  *.o   build/ " gives
// {"*.o", "build/"}.
QStringList SplitPatterns(const QString& text) { return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts); }

}  // namespace

TFolderView::TFolderView(TFolderComparisonModel& model, TUserInterface& ui, QWidget* parent)
    : QWidget(parent), FModel(model), FUi(ui) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // The bar, then the tree, then the menu, because CreateTree and CreateMenu rely on what came
  // before and ApplyLanguage sets texts on all three.
  CreateBar();
  CreateTree();
  CreateMenu();
  // The tree model hears about a change of the tree before and after it, so the view can follow.
  connect(&FModel, &TFolderComparisonModel::TreeAboutToChange, &FTreeModel, &TFolderTreeModel::BeginTreeChange);
  connect(&FModel, &TFolderComparisonModel::TreeChanged, &FTreeModel, &TFolderTreeModel::EndTreeChange);
  // KeepState has to run while the old tree still exists, and ShowNewListing once the new rows are
  // in.
  connect(&FModel, &TFolderComparisonModel::ListingAboutToChange, this, [this] { KeepState(); });
  connect(&FModel, &TComparison::RowsChanged, this, [this] { ShowNewListing(); });
  connect(&FModel, &TFolderComparisonModel::OnlyDifferencesChanged, this, [this](bool on) {
    FTreeModel.SetOnlyDifferences(on);
    ShowFilter();
  });
  // Taken once from the model here, since the connection above catches only later changes.
  FTreeModel.SetOnlyDifferences(FModel.OnlyDifferences());
  ShowFilter();
  ApplyLanguage();
}

void TFolderView::CreateBar() {
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 0);
  chkOnlyDifferences = new QCheckBox(this);
  chkOnlyDifferences->setObjectName(QStringLiteral("chkOnlyDifferences"));
  lblExclude = new QLabel(this);
  edtExclude = new QLineEdit(this);
  edtExclude->setObjectName(QStringLiteral("edtExclude"));
  lblExclude->setBuddy(edtExclude);
  chkHidden = new QCheckBox(this);
  chkHidden->setObjectName(QStringLiteral("chkHidden"));
  chkGitignore = new QCheckBox(this);
  chkGitignore->setObjectName(QStringLiteral("chkGitignore"));
  chkContents = new QCheckBox(this);
  chkContents->setObjectName(QStringLiteral("chkContents"));
  // Two rows, so that the patterns keep room in a window of the least width in every language:
  // the switches, then the exclude field.
  bar->addWidget(chkOnlyDifferences);
  bar->addWidget(chkContents);
  bar->addWidget(chkHidden);
  bar->addWidget(chkGitignore);
  bar->addStretch(1);
  auto* patterns = new QHBoxLayout;
  patterns->setContentsMargins(4, 0, 4, 0);
  patterns->addWidget(lblExclude);
  patterns->addWidget(edtExclude, 1);
  // layout() is the QVBoxLayout made in the constructor, so the two bar rows sit above the tree,
  // which CreateTree adds next.
  static_cast<QVBoxLayout*>(layout())->addLayout(bar);
  static_cast<QVBoxLayout*>(layout())->addLayout(patterns);
  QWidget* const order[] = {chkOnlyDifferences, chkContents, chkHidden, chkGitignore, edtExclude};
  // Each control is chained to the next: only differences, contents, hidden files, .gitignore,
  // exclude.
  for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  connect(chkOnlyDifferences, &QCheckBox::toggled, this, [this](bool on) { FModel.SetOnlyDifferences(on); });
  // editingFinished comes on Return or when the field loses focus, so the listing is not filtered
  // again on every keystroke.
  connect(edtExclude, &QLineEdit::editingFinished, this, [this] { FilterEdited(); });
  // Either box makes FilterEdited read all three controls together.
  for (QCheckBox* box : {chkHidden, chkGitignore}) connect(box, &QCheckBox::toggled, this, [this] { FilterEdited(); });
  connect(chkContents, &QCheckBox::toggled, this, [this](bool on) {
    // A toggle that matches the model's setting changes nothing and emits nothing.
    if (on == FModel.CompareContents()) return;
    FModel.SetCompareContents(on);
    emit CompareContentsChanged(on);
  });
}

void TFolderView::CreateTree() {
  tvFolders = new QTreeView(this);
  tvFolders->setObjectName(QStringLiteral("tvFolders"));
  tvFolders->setModel(&FTreeModel);
  // The delegate is parented to the tree and deleted with it; SetColors reaches it through
  // itemDelegate.
  tvFolders->setItemDelegate(new TFolderRowDelegate(tvFolders));
  tvFolders->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tvFolders->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvFolders->setUniformRowHeights(true);
  tvFolders->setAllColumnsShowFocus(true);
  tvFolders->setContextMenuPolicy(Qt::CustomContextMenu);
  QHeaderView* header = tvFolders->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(fcName, QHeaderView::Stretch);
  // Measured in bold: the newer side's time is bold.
  QFont bold = tvFolders->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  // Fixed widths from sample texts measured in bold, plus 16 pixels of margin; only the name
  // column stretches.
  const int sizeWidth = metrics.horizontalAdvance(QStringLiteral("9,999,999,999")) + 16;
  const int timeWidth = metrics.horizontalAdvance(QStringLiteral("2000-00-00 00:00:00")) + 16;
  for (int column : {fcLeftSize, fcRightSize}) header->resizeSection(column, sizeWidth);
  for (int column : {fcLeftModified, fcRightModified}) header->resizeSection(column, timeWidth);
  header->resizeSection(fcState, metrics.horizontalAdvance(QStringLiteral("99 different, 99 only left")) + 16);
  static_cast<QVBoxLayout*>(layout())->addWidget(tvFolders, 1);
  tvFolders->installEventFilter(this);
  connect(tvFolders, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    // Only a file opens on a double click; a folder is left to the tree's own double-click
    // handling.
    if (!FModel.Tree().IsFolder(FTreeModel.NodeOf(index))) OpenCurrent();
  });
  connect(tvFolders, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { mnuFolders->popup(tvFolders->viewport()->mapToGlobal(at)); });
}

QAction* TFolderView::AddCommand(const std::function<void()>& command, const QKeySequence& key) {
  // Created without a caption; ApplyLanguage sets every caption.
  QAction* action = mnuFolders->addAction(QString());
  action->setShortcut(key);
  connect(action, &QAction::triggered, this, command);
  return action;
}

// The keys are the menu's: the tree takes them before the window's own shortcuts (eventFilter).
void TFolderView::CreateMenu() {
  mnuFolders = new QMenu(this);
  mnuFolders->setObjectName(QStringLiteral("mnuFolders"));
  actOpen = AddCommand([this] { OpenCurrent(); });
  // Both the main Return key and the keypad Enter open.
  actOpen->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  mnuFolders->addSeparator();
  // Copy to Right copies from the left side, and Copy to Left from the right.
  actCopyToRight = AddCommand([this] { CopySelected(sdLeft); }, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right));
  actCopyToLeft = AddCommand([this] { CopySelected(sdRight); }, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left));
  mnuFolders->addSeparator();
  actRemoveLeft = AddCommand([this] { RemoveSelected(sdLeft); });
  actRemoveRight = AddCommand([this] { RemoveSelected(sdRight); });
  mnuFolders->addSeparator();
  actUndo = AddCommand([this] { UndoLastAction(); }, QKeySequence(Qt::CTRL | Qt::Key_Z));
  actCompareAgain = AddCommand([this] { emit CompareAgainRequested(); }, QKeySequence(Qt::Key_F5));
  // The menu offers an action only where the selected rows give it something to do; the keys
  // stay live and beep instead.
  connect(mnuFolders, &QMenu::aboutToShow, this, [this] { EnableActions(true); });
  connect(mnuFolders, &QMenu::aboutToHide, this, [this] { EnableActions(false); });
}

void TFolderView::EnableActions(bool bySelection) {
  const QList<int> nodes = SelectedNodes();
  // Without bySelection every action is enabled; with it, only those whose plan is not empty.
  const auto applies = [&](bool does) { return !bySelection || does; };
  actCopyToRight->setEnabled(applies(!FModel.PlanCopy(nodes, sdLeft).Entries.isEmpty()));
  actCopyToLeft->setEnabled(applies(!FModel.PlanCopy(nodes, sdRight).Entries.isEmpty()));
  actRemoveLeft->setEnabled(applies(!FModel.PlanRemove(nodes, sdLeft).Items.isEmpty()));
  actRemoveRight->setEnabled(applies(!FModel.PlanRemove(nodes, sdRight).Items.isEmpty()));
  actUndo->setEnabled(applies(FModel.CanUndo()));
}

// Every entry of the menu, and every control of the bar, gets an access key of its own.
void TFolderView::ApplyLanguage() {
  // WithAccessKeys returns the captions in the order given, which the indices below follow.
  const QStringList bar = WithAccessKeys({Translate(QStringLiteral("Show only differences")), Translate(QStringLiteral("Exclude:")),
                                          Translate(QStringLiteral("Hidden files")), Translate(QStringLiteral("Use .gitignore files")),
                                          Translate(QStringLiteral("Compare contents"))});
  chkOnlyDifferences->setText(bar[0]);
  lblExclude->setText(bar[1]);
  chkHidden->setText(bar[2]);
  chkGitignore->setText(bar[3]);
  chkContents->setText(bar[4]);
  chkContents->setToolTip(Translate(QStringLiteral("Compare every pair of files of equal size byte by byte, not only "
                                                   "those whose modification times differ")));
  edtExclude->setToolTip(Translate(QStringLiteral("Name patterns to leave out, separated by spaces (*.o build/ .git)")));
  const QList<QAction*> commands{actOpen, actCopyToRight, actCopyToLeft, actRemoveLeft, actRemoveRight, actUndo, actCompareAgain};
  const QStringList captions = WithAccessKeys(
      {Translate(QStringLiteral("Open")), Translate(QStringLiteral("Copy to Right")), Translate(QStringLiteral("Copy to Left")),
       Translate(QStringLiteral("Move to Trash on the Left")), Translate(QStringLiteral("Move to Trash on the Right")),
       Translate(QStringLiteral("Undo Last Action")), Translate(QStringLiteral("Compare Again"))});
  // The captions and the actions are in the same order.
  for (qsizetype i = 0; i < commands.size(); ++i) commands[i]->setText(captions[i]);
  // The column titles come from the tree model, so signalling every column makes the header read
  // the translated titles.
  emit FTreeModel.headerDataChanged(Qt::Horizontal, 0, fcColumnCount - 1);
}

void TFolderView::SetColors(const TGridColors& colors) {
  // The cast holds because CreateTree installed this delegate.
  static_cast<TFolderRowDelegate*>(tvFolders->itemDelegate())->Colors = colors;
  tvFolders->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Listings, the filter and what the view keeps

// Before a new listing: the closed folders, the selection and the current row by path. The tree
// they are read from is replaced next, so the view lets go of it.
void TFolderView::KeepState() {
  // Cleared first, so a view with no tree keeps nothing over.
  FKept = {};
  const TFolderTree* tree = FTreeModel.Tree();
  if (tree) {
    // The roots are kept so that the state is reapplied only when the same folders are listed
    // again.
    FKept.Roots = FModel.Paths();
    // Node 0 is left out; every later folder with an index that is not expanded is kept by path.
    for (int node = 1; node < tree->NodeCount(); ++node) {
      const QModelIndex index = FTreeModel.IndexOf(node);
      if (tree->IsFolder(node) && index.isValid() && !tvFolders->isExpanded(index)) FKept.Collapsed.insert(tree->Path(node));
    }
    for (int node : SelectedNodes()) FKept.Selected.append(tree->Path(node));
    if (tvFolders->currentIndex().isValid()) FKept.Current = tree->Path(CurrentNode());
  }
  // Detached before the model replaces the tree, so the view never reads a tree that is gone.
  FTreeModel.SetTree(nullptr);
}

// Every folder open, except those that were closed when the same folders were listed before.
void TFolderView::ShowNewListing() {
  FTreeModel.SetTree(&FModel.Tree());
  // Every folder is opened first; the kept ones are closed below.
  tvFolders->expandAll();
  ShowFilter();
  // For other roots the new listing stays fully open, with nothing selected.
  if (FKept.Roots != FModel.Paths()) return;
  for (const QString& path : std::as_const(FKept.Collapsed)) tvFolders->collapse(FTreeModel.IndexOf(FModel.NodeOf(path)));
  const int current = FModel.NodeOf(FKept.Current);
  // SelectNode replaces the selection, so the kept selection is added only after it.
  if (current >= 0) SelectNode(current);
  QItemSelection selection;
  for (const QString& path : std::as_const(FKept.Selected)) {
    const QModelIndex index = FTreeModel.IndexOf(FModel.NodeOf(path));
    // Each kept row is selected from its index to the last column.
    if (index.isValid()) selection.select(index, index.siblingAtColumn(fcColumnCount - 1));
  }
  tvFolders->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void TFolderView::ShowFilter() {
  // Blocked so that setting the boxes does not call back into FilterEdited or the model.
  const QSignalBlocker blockers[] = {QSignalBlocker(chkOnlyDifferences), QSignalBlocker(chkHidden),
                                     QSignalBlocker(chkGitignore), QSignalBlocker(chkContents)};
  const TFolderFilter& filter = FModel.Filter();
  chkOnlyDifferences->setChecked(FModel.OnlyDifferences());
  // The field is not overwritten while the user is typing in it.
  if (!edtExclude->hasFocus()) edtExclude->setText(filter.ExcludePatterns.join(QLatin1Char(' ')));
  chkHidden->setChecked(filter.ShowHidden);
  chkGitignore->setChecked(filter.UseGitignore);
  chkContents->setChecked(FModel.CompareContents());
}

void TFolderView::FilterEdited() {
  TFolderFilter filter;
  filter.ExcludePatterns = SplitPatterns(edtExclude->text());
  filter.ShowHidden = chkHidden->isChecked();
  filter.UseGitignore = chkGitignore->isChecked();
  // An unchanged filter neither reloads the listing nor emits a signal.
  if (filter == FModel.Filter()) return;
  FModel.SetFilter(filter);
  emit FilterChanged(filter);
}

// ---------------------------------------------------------------------------------------------
// Selection

int TFolderView::CurrentNode() const { return FTreeModel.NodeOf(tvFolders->currentIndex()); }

QList<int> TFolderView::SelectedNodes() const {
  QList<int> nodes;
  // selectedRows(fcName) gives one index for each row that is selected in full.
  for (const QModelIndex& index : tvFolders->selectionModel()->selectedRows(fcName)) nodes.append(FTreeModel.NodeOf(index));
  // With nothing selected, commands act on the current row.
  if (nodes.isEmpty() && tvFolders->currentIndex().isValid()) nodes.append(CurrentNode());
  return nodes;
}

void TFolderView::SelectNode(int node) {
  const QModelIndex index = FTreeModel.IndexOf(node);
  if (!index.isValid()) return;
  // Every folder above the node is expanded so that the row can be seen.
  for (QModelIndex folder = index.parent(); folder.isValid(); folder = folder.parent()) tvFolders->expand(folder);
  tvFolders->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tvFolders->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

bool TFolderView::GoToDifference(bool forward) {
  // The model searches from the current node in the given direction and gives a negative node when
  // there is no further difference.
  const int node = FModel.DifferenceNode(CurrentNode(), forward);
  if (node < 0) return false;
  SelectNode(node);
  return true;
}

void TFolderView::GoToFirstOrLastDifference(bool last) {
  // Searching forward from the root finds the first difference; backward, the last.
  const int node = FModel.DifferenceNode(TFolderTree::kRoot, !last);
  if (node >= 0) SelectNode(node);
}

// ---------------------------------------------------------------------------------------------
// Commands

// A folder opens or closes; a file is the window's to compare.
void TFolderView::OpenCurrent() {
  const QModelIndex current = tvFolders->currentIndex();
  if (!current.isValid()) return FUi.Beep();
  const int node = FTreeModel.NodeOf(current);
  if (!FModel.Tree().IsFolder(node)) {
    emit OpenRequested(node);
    return;
  }
  const QModelIndex name = current.siblingAtColumn(fcName);
  // Toggled on the name column, where the tree keeps a row's expanded state.
  tvFolders->setExpanded(name, !tvFolders->isExpanded(name));
}

void TFolderView::CopySelected(TSide from) {
  const TCopyPlan plan = FModel.PlanCopy(SelectedNodes(), from);
  // An empty plan beeps, as the menu keys do when their action has nothing to do.
  if (plan.Entries.isEmpty()) return FUi.Beep();
  bool replacing = false;
  if (!plan.Replacing.isEmpty()) {
    // By the side whose entries are replaced.
    const QString question[SideCount] = {
        Translate(QStringLiteral("Replace these entries on the left? The old ones go to the trash.")),
        Translate(QStringLiteral("Replace these entries on the right? The old ones go to the trash."))};
    // The question names the side being replaced: copying from the left replaces entries on the
    // right.
    QString text = question[OtherSide(from)];
    if (plan.NewerReplaced > 0)
      text += kLineBreak + FormatText(Translate(QStringLiteral("%d of them are newer than the files that replace them.")),
                                      {qlonglong(plan.NewerReplaced)});
    replacing = FUi.Confirm(text + kLineBreak + NameList(plan.ReplacingNotes));
    // When declined and every entry would replace one, nothing is left to copy. Otherwise the
    // model copies with replacing false.
    if (!replacing && plan.Replacing.size() == plan.Entries.size()) return;
  }
  // The heading is passed untranslated; ReportFailures translates it.
  ReportFailures(QStringLiteral("These entries could not be copied:"), FModel.Copy(plan, replacing));
}

void TFolderView::RemoveSelected(TSide side) {
  const TRemovePlan plan = FModel.PlanRemove(SelectedNodes(), side);
  if (plan.Entries.isEmpty()) return FUi.Beep();
  const QString question[SideCount] = {Translate(QStringLiteral("Move these entries on the left to the trash?")),
                                       Translate(QStringLiteral("Move these entries on the right to the trash?"))};
  // The question lists the paths to be trashed, at most 30 by name.
  if (!FUi.Confirm(question[side] + kLineBreak + NameList(plan.Paths))) return;
  ReportFailures(QStringLiteral("These entries could not be moved to the trash:"), FModel.Remove(plan));
}

void TFolderView::UndoLastAction() {
  // With nothing to undo, the key only beeps.
  if (!FModel.CanUndo()) return FUi.Beep();
  ReportFailures(QStringLiteral("These entries could not be put back:"), FModel.Undo());
}

void TFolderView::ReportFailures(const QString& heading, const QList<TActionFailure>& failures) {
  if (failures.isEmpty()) return;
  QStringList lines;
  // One line per failure, "path: reason", limited to 30 by NameList.
  for (const TActionFailure& failure : failures) lines.append(failure.Path + QStringLiteral(": ") + failure.Reason);
  FUi.ShowMessage(mkError, Translate(heading) + kLineBreak + NameList(lines));
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TFolderView::eventFilter(QObject* watched, QEvent* event) {
  // ShortcutOverride is accepted so that the window's own shortcuts do not take the key; the
  // KeyPress that follows then triggers the menu's action.
  if (watched == tvFolders && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The key together with its modifiers, compared with each action's shortcuts.
    const QKeySequence pressed(key->keyCombination());
    for (QAction* action : mnuFolders->actions()) {
      if (!action->shortcuts().contains(pressed)) continue;
      event->accept();
      if (event->type() == QEvent::KeyPress) action->trigger();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
