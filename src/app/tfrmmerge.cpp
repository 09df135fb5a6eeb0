/*
 * Builds the merge window around a merge view, with a resume bar above it, a status label, menus
 * and a tool bar, and routes every command through RunCommand so that an error becomes a message
 * box. Opening happens in two steps. OpenMerge detaches the view, clears the window's state and
 * asks the comparison to open. MergeOpened, run on the comparison's Opened signal, hands the
 * document to the view, picks the first chunk to show, offers kept resolutions and recovery files,
 * and emits Opened. SaveMerge serves both the Save command and the close question, and the
 * destructor detaches the view before the comparison goes.
 */
#include "app/tfrmmerge.h"

#include "app/appicons.h"
#include "common/appinfo.h"
#include "common/varnoqueerror.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "mergeview/mergemodel.h"
#include "mergeview/mergeview.h"
#include "text/filebytes.h"
#include "settings/keystoresettings.h"
#include "view/accesskeyed.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Joins the lines of the recovery and close questions.
const QString kCrLf = QStringLiteral("\r\n");

// Menu captions are plain texts: an ampersand is a character, not an access key.
QString Caption(const char* english) {
  // A translated "Save & Close" becomes "Save && Close", which the menu shows as "Save & Close"
  // instead of underlining the space.
  return Translate(QString::fromUtf8(english)).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

// The view, the resume bar and the status label are made before CreateCommands and ApplyLanguage,
// because those set the view's syntax colours, the buttons' texts and the label's text.
TfrmMerge::TfrmMerge(TUserInterface& ui, QWidget* parent) : QMainWindow(parent), FUi(ui) {
  FView = new TMergeView(this);
  FView->setObjectName(QStringLiteral("grdMerge"));
  FView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(CreateResumeBar());
  // The stretch factor 1 gives the view all spare height, so the resume bar takes only its own.
  column->addWidget(FView, 1);
  setCentralWidget(client);
  lblStatus = new QLabel(this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(lblStatus, 1);
  CreateCommands();
  // Opening reports back through these signals; OpenFailed closes the window again through
  // MergeFailed.
  connect(&FComparison, &TMergeComparison::Opened, this, [this] { MergeOpened(); });
  connect(&FComparison, &TMergeComparison::OpenFailed, this, [this](const QString& message) { MergeFailed(message); });
  connect(&FComparison, &TComparison::UnsavedChangesChanged, this, [this] { UpdateCaption(); });
  connect(FView, &TMergeView::CurrentChunkChanged, this, [this] { UpdateStatus(); });
  resize(1280, 800);
  // Actions are created with empty texts, and ApplyLanguage fills them in. UpdateCommands then
  // disables every merge command, since nothing is open yet.
  ApplyLanguage();
  UpdateCommands();
}

TfrmMerge::~TfrmMerge() {
  // The view lets go of the merge before the comparison frees it.
  FView->SetDocument(nullptr);
}

// The handlers are checked in order, so bad_alloc, itself a std::exception, must come before the
// general case. Anything not derived from these types passes on to the caller.
void TfrmMerge::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const EVarnoqueError& error) {
    FUi.ShowMessage(mkError, error.Message());
  } catch (const std::bad_alloc&) {
    FUi.ShowMessage(mkError, Translate(QStringLiteral("Out of memory.")));
  } catch (const std::exception& error) {
    FUi.ShowMessage(mkError, QString::fromUtf8(error.what()));
  }
}

// The handler is copied into the connection, and each trigger runs it through RunCommand.
QAction* TfrmMerge::AddCommand(QMenu* menu, const QKeySequence& keys, const std::function<void()>& handler) {
  QAction* action = menu->addAction(QString());
  action->setShortcut(keys);
  connect(action, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
  return action;
}

// A bar above the merge that offers the resolutions an earlier session kept; hidden otherwise.
QWidget* TfrmMerge::CreateResumeBar() {
  // Tool-tip colours set the bar apart from the merge, and it stays hidden until
  // OfferKeptResolutions shows it.
  pnlResume = new QFrame(this);
  pnlResume->setObjectName(QStringLiteral("pnlResume"));
  pnlResume->setFrameShape(QFrame::StyledPanel);
  pnlResume->setAutoFillBackground(true);
  pnlResume->setBackgroundRole(QPalette::ToolTipBase);
  lblResume = new QLabel(pnlResume);
  lblResume->setObjectName(QStringLiteral("lblResume"));
  lblResume->setTextFormat(Qt::PlainText);
  lblResume->setForegroundRole(QPalette::ToolTipText);
  lblResume->setWordWrap(true);
  btnResume = new QPushButton(pnlResume);
  btnResume->setObjectName(QStringLiteral("btnResume"));
  // Return takes the offer.
  btnResume->setAutoDefault(true);
  btnStartOver = new QPushButton(pnlResume);
  btnStartOver->setObjectName(QStringLiteral("btnStartOver"));
  btnStartOver->setAutoDefault(true);
  connect(btnResume, &QPushButton::clicked, this, [this] { RunCommand([this] { btnResumeClick(); }); });
  connect(btnStartOver, &QPushButton::clicked, this, [this] { RunCommand([this] { btnStartOverClick(); }); });
  auto* row = new QHBoxLayout(pnlResume);
  row->addWidget(lblResume, 1);
  row->addWidget(btnResume);
  row->addWidget(btnStartOver);
  pnlResume->hide();
  return pnlResume;
}

// The number of resolutions the comparison kept fills the %d.
QString TfrmMerge::ResumeOfferText() const {
  return FormatText(
      Translate(QStringLiteral("This merge was left unfinished. Resolutions kept: %d. Resume them?")),
      {qint64(FComparison.KeptResolutionCount())});
}

void TfrmMerge::OfferKeptResolutions() {
  lblResume->setText(ResumeOfferText());
  pnlResume->show();
  // Focus on Resume lets Return take the offer at once.
  btnResume->setFocus();
}

void TfrmMerge::btnResumeClick() {
  // The bar goes away and focus returns to the merge even when the resolutions no longer fit.
  pnlResume->hide();
  FView->setFocus();
  if (!FComparison.ResumeKeptResolutions()) {
    FUi.ShowMessage(mkWarning, Translate(QStringLiteral("The kept resolutions no longer fit this merge.")));
    return;
  }
  // Searching from -1 starts before the first chunk; a negative result means no conflict is left,
  // and the view stays where it is.
  const qsizetype conflict = FComparison.Document().NextConflict(-1);
  if (conflict >= 0) FView->GoToChunk(conflict);
}

void TfrmMerge::btnStartOverClick() {
  pnlResume->hide();
  FView->setFocus();
  FComparison.DeclineKeptResolutions();
}

void TfrmMerge::CreateCommands() {
  QMenuBar* bar = menuBar();
  mnFile = bar->addMenu(QString());
  // Each action is created with its key at once, so that ApplyLanguage can read that key for the
  // tool tip.
  mmSave = AddCommand(mnFile, QKeySequence(Qt::CTRL | Qt::Key_S), [this] { mmSaveClick(); });
  mnFile->addSeparator();
  mmClose = AddCommand(mnFile, QKeySequence(Qt::CTRL | Qt::Key_W), [this] { mmCloseClick(); });
  // Ctrl+Q quits, as in every other window: closing this window, it asks as Ctrl+W does.
  mmClose->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_Q)});

  mnEdit = bar->addMenu(QString());
  mmUndo = AddCommand(mnEdit, QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { mmUndoClick(); });
  mmRedo = AddCommand(mnEdit, QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { mmRedoClick(); });
  mmRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  mnEdit->addSeparator();
  // Ctrl+1 to Ctrl+5 pick the chunk choices; the choice is captured by value, so each action keeps
  // its own.
  const auto take = [this](int key, TChunkChoice choice) {
    return AddCommand(mnEdit, QKeySequence(Qt::CTRL | key), [this, choice] { Choose(choice); });
  };
  mmTakeLocal = take(Qt::Key_1, ccLocal);
  mmTakeBase = take(Qt::Key_2, ccBase);
  mmTakeRemote = take(Qt::Key_3, ccRemote);
  mmTakeLocalRemote = take(Qt::Key_4, ccLocalRemote);
  mmTakeRemoteLocal = take(Qt::Key_5, ccRemoteLocal);
  mnEdit->addSeparator();
  mmEditLine = AddCommand(mnEdit, QKeySequence(Qt::Key_F2), [this] { mmEditLineClick(); });

  mnBrowse = bar->addMenu(QString());
  // Conflicts move with Ctrl+Shift+P/N and changes with Ctrl+P/N.
  mmPreviousConflict = AddCommand(mnBrowse, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [this] { mmPreviousConflictClick(); });
  mmNextConflict = AddCommand(mnBrowse, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), [this] { mmNextConflictClick(); });
  mnBrowse->addSeparator();
  mmPreviousChange = AddCommand(mnBrowse, QKeySequence(Qt::CTRL | Qt::Key_P), [this] { mmPreviousChangeClick(); });
  mmNextChange = AddCommand(mnBrowse, QKeySequence(Qt::CTRL | Qt::Key_N), [this] { mmNextChangeClick(); });

  mnView = bar->addMenu(QString());
  mmShowBase = AddCommand(mnView, QKeySequence(Qt::CTRL | Qt::Key_B), [this] { mmShowBaseClick(); });
  mmShowBase->setCheckable(true);
  mmSyntaxColours = AddCommand(mnView, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { mmSyntaxColoursClick(); });
  mmSyntaxColours->setObjectName(QStringLiteral("mmSyntaxColours"));
  mmSyntaxColours->setCheckable(true);
  // The stored choice is applied to the view here, because the view is otherwise only told when
  // the entry is clicked.
  mmSyntaxColours->setChecked(StoredSyntaxColours());
  FView->SetSyntaxShown(mmSyntaxColours->isChecked());

  FToolBar = addToolBar(QString());
  FToolBar->setObjectName(QStringLiteral("tbMerge"));
  FToolBar->setMovable(false);
  // Pictures where the program has them, short words elsewhere; the tool tips say it all.
  FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Only these five actions get pictures; the others show the icon text that ApplyLanguage sets.
  mmSave->setIcon(AppIcon(QStringLiteral("save1")));
  mmUndo->setIcon(AppIcon(QStringLiteral("undo2")));
  mmRedo->setIcon(AppIcon(QStringLiteral("redo")));
  mmPreviousConflict->setIcon(AppIcon(QStringLiteral("arrow-up")));
  mmNextConflict->setIcon(AppIcon(QStringLiteral("arrow-down")));
  FToolBar->addActions({mmSave, mmUndo, mmRedo});
  FToolBar->addSeparator();
  FToolBar->addActions({mmPreviousConflict, mmNextConflict, mmPreviousChange, mmNextChange});
  FToolBar->addSeparator();
  FToolBar->addActions({mmTakeLocal, mmTakeBase, mmTakeRemote, mmTakeLocalRemote, mmTakeRemoteLocal});
  FToolBar->addSeparator();
  FToolBar->addAction(mmShowBase);
}

// Can run again after a change of language, since every text it sets is rebuilt from English.
// Save's tool tip reads, for instance, "Save (Ctrl+S)". For Close, only the first key, Ctrl+W,
// appears, because shortcut() returns the primary one. Tool tips keep single ampersands, since
// they have no access keys.
void TfrmMerge::ApplyLanguage() {
  const auto entry = [](QAction* action, const char* english) {
    action->setText(Caption(english));
    // The tool tip names the key too.
    const QString keys = action->shortcut().toString(QKeySequence::NativeText);
    action->setToolTip(Translate(QString::fromUtf8(english)) + QStringLiteral(" (") + keys + QLatin1Char(')'));
  };
  mnFile->setTitle(Caption("File"));
  mnEdit->setTitle(Caption("Edit"));
  mnBrowse->setTitle(Caption("Browse"));
  mnView->setTitle(Caption("View"));
  entry(mmSave, "Save");
  entry(mmClose, "Close");
  entry(mmUndo, "Undo");
  entry(mmRedo, "Redo");
  entry(mmTakeLocal, "Take LOCAL");
  entry(mmTakeBase, "Take BASE");
  entry(mmTakeRemote, "Take REMOTE");
  entry(mmTakeLocalRemote, "Take LOCAL, then REMOTE");
  entry(mmTakeRemoteLocal, "Take REMOTE, then LOCAL");
  entry(mmEditLine, "Edit Merged Line");
  entry(mmPreviousConflict, "Previous Conflict");
  entry(mmNextConflict, "Next Conflict");
  entry(mmPreviousChange, "Previous Change");
  entry(mmNextChange, "Next Change");
  entry(mmShowBase, "Show BASE");
  entry(mmSyntaxColours, "Syntax Colours");
  // Tool bar words: "LOCAL + REMOTE" for the fourth choice and "REMOTE + LOCAL" for the fifth.
  const QString local = Translate(QStringLiteral("LOCAL")), remote = Translate(QStringLiteral("REMOTE"));
  mmTakeLocal->setIconText(local);
  mmTakeBase->setIconText(Translate(QStringLiteral("BASE")));
  mmTakeRemote->setIconText(remote);
  mmTakeLocalRemote->setIconText(local + QStringLiteral(" + ") + remote);
  mmTakeRemoteLocal->setIconText(remote + QStringLiteral(" + ") + local);
  btnResume->setText(Caption("Resume"));
  btnStartOver->setText(Caption("Start Over"));
  // The offer is rebuilt so that an open resume bar switches language too.
  lblResume->setText(ResumeOfferText());
  GiveAccessKeys(menuBar()->actions());
  GiveAccessKeys(pnlResume);
  // Status and caption both hold translated words.
  UpdateStatus();
  UpdateCaption();
}

void TfrmMerge::OpenMerge(const QString& local, const QString& base, const QString& remote, const QString& output) {
  // The view lets go of the old document before the comparison opens a new one.
  FView->SetDocument(nullptr);
  pnlResume->hide();
  FSavedNote.clear();
  FComparison.Open(local, base, remote, output);
  UpdateCommands();
  UpdateStatus();
  UpdateCaption();
}

// This connection is made anew for each opened document. Any chunk change clears the "Saved:"
// note.
void TfrmMerge::MergeOpened() {
  TMergeDocument& document = FComparison.Document();
  FView->SetDocument(&document);
  connect(&document, &TMergeDocument::ChunkChanged, this, [this] {
    FSavedNote.clear();
    UpdateStatus();
  });
  // The first thing to look at: the first unresolved conflict, else the first change.
  qsizetype first = document.NextConflict(-1);
  if (first < 0) first = document.NextChange(-1);
  // With neither a conflict nor a change, both searches return negatives and the view goes to
  // chunk 0.
  FView->GoToChunk(std::max<qsizetype>(first, 0));
  FView->setFocus();
  if (FComparison.KeptResolutionCount() > 0) OfferKeptResolutions();
  UpdateCommands();
  UpdateStatus();
  UpdateCaption();
  // The merged text has no markers for it: the user is told before anything else.
  if (const QString conflict = document.EncodingConflictText(); !conflict.isEmpty()) FUi.ShowMessage(mkWarning, conflict);
  // Through RunCommand, an error while offering recovery is shown, and Opened is still emitted.
  RunCommand([this] { OfferRecovery(); });
  emit Opened();
}

// Restore gives the chunks the kept resolutions, unsaved, and this run keeps them from then on;
// Discard removes the file; Cancel keeps it for a later start.
void TfrmMerge::OfferRecovery() {
  // A restore that fails moves on to the next file. A successful one, like Cancel, ends the
  // offers, and Discard removes the file and goes on.
  for (const TMergeRecoveryFile& file : OrphanedMergeRecoveryFiles(FComparison)) {
    const QString question = Translate(QStringLiteral("Unsaved changes from an earlier run were kept:")) + kCrLf +
                             DisplayPath(file.Output) + kCrLf + Translate(QStringLiteral("Restore them?"));
    switch (FUi.AskRestore(question)) {
      case rcRestore:
        if (!FComparison.RestoreResolutions(file.Resolutions)) continue;
        // The same resolutions were kept for this merge too: they are in place now.
        if (pnlResume->isVisible()) btnStartOverClick();
        // This run's recovery file holds the restored resolutions before the old file is removed.
        FRecovery.WriteNow();
        RemoveMergeRecoveryFile(file.Path);
        if (const qsizetype conflict = FComparison.Document().NextConflict(-1); conflict >= 0) FView->GoToChunk(conflict);
        return;
      case rcDiscard:
        RemoveMergeRecoveryFile(file.Path);
        break;
      default:
        return;
    }
  }
}

// Without the three files there is nothing to show: the message, and the window closes.
void TfrmMerge::MergeFailed(const QString& message) {
  FUi.ShowMessage(mkError, message);
  close();
}

// Close, Show BASE and Syntax Colours stay enabled without a merge; everything here needs one.
void TfrmMerge::UpdateCommands() {
  const bool open = FComparison.IsOpen();
  for (QAction* action : {mmSave, mmUndo, mmRedo, mmTakeLocal, mmTakeBase, mmTakeRemote, mmTakeLocalRemote,
                          mmTakeRemoteLocal, mmEditLine, mmPreviousConflict, mmNextConflict, mmPreviousChange,
                          mmNextChange})
    action->setEnabled(open);
}

QString TfrmMerge::StatusText() const { return lblStatus->text(); }

void TfrmMerge::UpdateStatus() {
  const QString status = FComparison.StatusText();
  // The note leads, two spaces before the comparison's status, as in "Saved: /tmp/story.txt  "
  // followed by that status.
  lblStatus->setText(FSavedNote.isEmpty() ? status : FSavedNote + QStringLiteral("  ") + status);
}

// "Varnoque 2.0 - *story.txt": the file Save writes, marked while the merge holds unsaved work.
void TfrmMerge::UpdateCaption() {
  QString title = appinfo::Title() + QLatin1Char(' ') + appinfo::VersionText();
  const QStringList paths = FComparison.Paths();
  // Without an output path, the LOCAL file's name stands in the caption.
  const QString shown = !FComparison.OutputPath().isEmpty() ? FComparison.OutputPath() : paths.value(msLocal);
  if (!shown.isEmpty())
    title += QStringLiteral(" - ") + (FComparison.UnsavedChanges() ? QStringLiteral("*") : QString()) +
             QFileInfo(shown).fileName();
  setWindowTitle(title);
}

void TfrmMerge::Act(bool acted) {
  // A command that could not act beeps instead of showing a message.
  if (!acted) FUi.Beep();
}

void TfrmMerge::Choose(TChunkChoice choice) { Act(FView->Choose(choice)); }
void TfrmMerge::mmUndoClick() { Act(FView->Undo()); }
void TfrmMerge::mmRedoClick() { Act(FView->Redo()); }
void TfrmMerge::mmEditLineClick() { Act(FView->EditMergedLine()); }
void TfrmMerge::mmNextChangeClick() { Act(FView->NextChange()); }
void TfrmMerge::mmPreviousChangeClick() { Act(FView->PreviousChange()); }
void TfrmMerge::mmNextConflictClick() { Act(FView->NextConflict()); }
void TfrmMerge::mmPreviousConflictClick() { Act(FView->PreviousConflict()); }

// The same choice as the main window's, kept for this user.
void TfrmMerge::mmSyntaxColoursClick() {
  // The entry is checkable, so Qt has already flipped its check by the time this runs.
  FView->SetSyntaxShown(mmSyntaxColours->isChecked());
  SaveStoredSyntaxColours(mmSyntaxColours->isChecked());
}

void TfrmMerge::mmShowBaseClick() {
  FView->SetBaseShown(!FView->BaseShown());
  // The check is read back from the view, so it shows what the view actually does.
  mmShowBase->setChecked(FView->BaseShown());
}

void TfrmMerge::mmSaveClick() { SaveMerge(); }

void TfrmMerge::mmCloseClick() { close(); }

bool TfrmMerge::SaveMerge() {
  // Beeps and does nothing without an open merge.
  if (!FComparison.IsOpen()) {
    FUi.Beep();
    return false;
  }
  // An edit still in progress becomes part of the merge before it is written.
  FView->CommitEdit();
  if (FComparison.OutputPath().isEmpty()) {
    const QFileInfo local(FComparison.Paths().value(msLocal));
    // The chooser starts in LOCAL's folder with LOCAL's file name; cancelling leaves the output
    // path unset.
    const QString path = FUi.ChooseSaveFileTitled(Translate(QStringLiteral("MERGED")), local.absolutePath(), local.fileName());
    if (path.isEmpty()) return false;
    FComparison.SetOutputPath(path);
  }
  if (FComparison.Document().ConflictsLeft() > 0 &&
      !FUi.Confirm(Translate(QStringLiteral("Conflicts are left. Save the merge with conflict markers?"))))
    return false;
  // If Save throws, the note and caption stay as they were and the error reaches the caller's
  // RunCommand.
  FComparison.Save();
  // The note stays until the next chunk change clears it.
  FSavedNote = FormatText(Translate(QStringLiteral("Saved: %s")), {FComparison.OutputPath()});
  UpdateStatus();
  UpdateCaption();
  return true;
}

// Closing with unsaved work asks Save, Discard or Cancel; Save closes only once the merge was written.
void TfrmMerge::closeEvent(QCloseEvent* event) {
  bool close = true;
  // The pending edit is committed first, so it counts among the unsaved changes.
  if (FComparison.IsOpen()) FView->CommitEdit();
  if (FComparison.UnsavedChanges()) {
    close = false;
    // close is captured by reference. An error while saving leaves it false and the window open,
    // and Cancel falls to the default case with the same result.
    RunCommand([&] {
      switch (FUi.AskSaveChanges(Translate(QStringLiteral("Exit without saving?")) + kCrLf +
                                 Translate(QStringLiteral("Current changes will be lost.")))) {
        case scSave: close = SaveMerge(); break;
        case scDiscard:
          close = true;
          // Resolutions given up leave no recovery file, and are kept for the next session of this
          // merge all the same.
          FComparison.DiscardUnsavedChanges();
          break;
        default: break;
      }
    });
  }
  if (close) event->accept();
  else event->ignore();
}
