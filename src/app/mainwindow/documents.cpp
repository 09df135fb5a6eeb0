// The main window's document comparison: the texts that a Tika server or the built-in readers
// extract become the two sides. The texts are extracted in the background: the window stays
// usable meanwhile, with the busy pointer, and the Cancel button in the status bar (or Esc) ends
// the wait at once.

#include "app/mainwindow/escapecancels.h"
#include "app/mainwindow/tfrmmain.h"
#include "extract/documentextraction.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "settings/keystoresettings.h"
#include "workspace/comparechoice.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

void TfrmMain::miAsComplexDocumentsegPDFDOCXetcwithTIKA1Click() { CompareInMode(cmDocuments); }

// The comparison starts with both sides empty; the texts take their place when both documents
// are read.
void TfrmMain::CompareDocuments(const QString& leftPath, const QString& rightPath) {
  if (!CheckComparedFiles(leftPath, rightPath)) return;
  StartTextComparison();
  FWorkspace.CompareDocumentTexts(leftPath, std::nullopt, rightPath, std::nullopt);
  const TExtractor extractor = ExtractorFromName(StoredExtractorName()).value_or(exAutomatic);
  FExtraction = new TDocumentExtraction(leftPath, rightPath, extractor, this);
  auto used = std::make_shared<TExtractor>(extractor);
  connect(FExtraction, &TDocumentExtraction::ExtractorChosen, this, [this, used](TExtractor chosen) {
    *used = chosen;
    ExtractionProgress(chosen, -1);
  });
  connect(FExtraction, &TDocumentExtraction::Progress, this,
          [this, used](int percent) { ExtractionProgress(*used, percent); });
  connect(FExtraction, &TDocumentExtraction::Finished, this,
          [this, used, paths = std::pair(leftPath, rightPath)](const TExtraction& left, const TExtraction& right) {
            const auto [leftFile, rightFile] = paths;
            EndExtraction();
            RunCommand([&] { DocumentsExtracted(leftFile, left, rightFile, right, *used); });
            emit ExtractionEnded();
          });
  lblStatus->setText(Translate(QStringLiteral("Extracting the documents' text...")));
  OfferCancel([this] { btnCancelExtractionClick(); });
  FExtraction->Start();
}

void TfrmMain::ExtractionProgress(int extractor, int percent) {
  if (extractor == exTika) {
    lblStatus->setText(Translate(QStringLiteral("Extracting the documents' text with TIKA...")));
    return;
  }
  QString text = Translate(QStringLiteral("Reading the documents' text with the built-in readers..."));
  if (percent >= 0) text += QStringLiteral(" %1%").arg(percent);
  lblStatus->setText(text);
}

void TfrmMain::DocumentsExtracted(const QString& leftPath, const TExtraction& left, const QString& rightPath,
                                  const TExtraction& right, int used) {
  const auto text = [](const TExtraction& extraction) {
    return extraction.Success ? std::optional<QString>(extraction.Text) : std::nullopt;
  };
  FWorkspace.CompareDocumentTexts(leftPath, text(left), rightPath, text(right));
  FUi.SetPointer(crDefault);
  if (left.Success && right.Success) {
    ShowIdenticalOrNote();
    // The status line and the summary name who extracted the texts.
    ShowStatistics(FWorkspace.LineCountPrefix() + QLatin1Char(' ') + ExtractorUsedText(TExtractor(used)), true);
    return;
  }
  // The box gives each message a line of its own; the one-line status keeps them apart.
  const QString failure = DocumentFailureText(left, right);
  ShowStatistics(QString(), false);
  const QString status = QString(failure).replace(QStringLiteral("\r\n"), QStringLiteral(" \u00B7 "));
  lblStatus->setText(status);
  lblStatus->setToolTip(status);
  // The hint for starting a server only where a server was missing.
  const bool needsServer = (!left.Success && left.NeedsServer) || (!right.Success && right.NeedsServer);
  FUi.ShowMessage(mkWarning, needsServer ? failure + QStringLiteral("\r\n\r\n") + TikaInstallHint() : failure);
}

void TfrmMain::CreateExtractorEntries() {
  Compare1->addSeparator();
  mmDocumentText = Compare1->addMenu(QString());
  mmDocumentText->setObjectName(QStringLiteral("mmDocumentText"));
  auto* group = new QActionGroup(mmDocumentText);
  for (TExtractor extractor : {exAutomatic, exBuiltIn, exTika}) {
    QAction* action = mmDocumentText->addAction(QString());
    action->setObjectName(QStringLiteral("mmExtractor_") + ExtractorName(extractor));
    action->setCheckable(true);
    action->setActionGroup(group);
    connect(action, &QAction::triggered, this, [this, extractor] { RunCommand([=, this] { SetExtractor(extractor); }); });
    mmExtractor[extractor] = action;
  }
  mmExtractor[ExtractorFromName(StoredExtractorName()).value_or(exAutomatic)]->setChecked(true);
}

void TfrmMain::ApplyExtractorEntryTexts() {
  mmDocumentText->setTitle(Translate(QStringLiteral("Document Text")));
  mmExtractor[exAutomatic]->setText(Translate(QStringLiteral("Tika Server When One Answers, Else Built-in Readers")));
  mmExtractor[exBuiltIn]->setText(Translate(QStringLiteral("Built-in Readers")));
  mmExtractor[exTika]->setText(Translate(QStringLiteral("Apache Tika Server")));
}

// Kept for this user; the next document comparison uses it.
void TfrmMain::SetExtractor(int extractor) {
  SaveStoredExtractorName(ExtractorName(TExtractor(extractor)));
  mmExtractor[extractor]->setChecked(true);
}

// The user's Cancel: the extraction ends at once and the sides stay empty.
void TfrmMain::btnCancelExtractionClick() {
  if (!ExtractionInProgress()) return;
  EndExtraction();
  FUi.SetPointer(crDefault);
  lblStatus->setText(Translate(QStringLiteral("The document comparison was cancelled.")));
  emit ExtractionEnded();
}

// Ends the wait for the texts without a word: the user cancelled it, the texts arrived, or another
// comparison takes the window's place.
void TfrmMain::EndExtraction() {
  if (!FExtraction) return;
  // Deleted later: the texts may be arriving through a signal of the extraction itself.
  FExtraction->disconnect(this);
  FExtraction->deleteLater();
  FExtraction = nullptr;
  WithdrawCancel();
}

// The status bar's Cancel button, shared by the waits: the documents' texts and a large pair.
void TfrmMain::CreateExtractionCancel() {
  btnCancelExtraction = new QToolButton(pnlBottom);
  btnCancelExtraction->setObjectName(QStringLiteral("btnCancelExtraction"));
  btnCancelExtraction->setFocusPolicy(Qt::NoFocus);
  btnCancelExtraction->hide();
  connect(btnCancelExtraction, &QToolButton::clicked, this, [this] { CancelWait(); });
}

// While the window waits for work in the background, the Cancel button and Esc both run `cancel`.
void TfrmMain::OfferCancel(std::function<void()> cancel) {
  FCancelWait = std::move(cancel);
  FEscapeCancels = new TEscapeCancels(this, [this] { CancelWait(); });
  btnCancelExtraction->setText(Translate(QStringLiteral("Cancel")));
  btnCancelExtraction->show();
  FUi.SetPointer(crAppStart);
}

void TfrmMain::WithdrawCancel() {
  FCancelWait = nullptr;
  delete FEscapeCancels;
  FEscapeCancels = nullptr;
  btnCancelExtraction->hide();
}

// A command of its own; the cancel withdraws the offer, so it runs from a copy.
void TfrmMain::CancelWait() {
  const std::function<void()> cancel = FCancelWait;
  if (cancel) RunCommand(cancel);
}
