// The main window's document comparison: the texts a Tika server extracts become the two sides.
// The server is asked in the background: the window stays usable meanwhile, with the busy pointer,
// and the Cancel button in the status bar (or Esc) ends the wait at once.

#include "app/mainwindow/escapecancels.h"
#include "app/mainwindow/tfrmmain.h"
#include "extract/tikaclient.h"
#include "i18n/translations.h"
#include "workspace/comparechoice.h"

#include <QLabel>
#include <QToolButton>

void TfrmMain::miAsComplexDocumentsegPDFDOCXetcwithTIKA1Click() { CompareInMode(cmDocuments); }

// The comparison starts with both sides empty; the texts take their place when the server has
// answered for both documents.
void TfrmMain::CompareDocuments(const QString& leftPath, const QString& rightPath) {
  if (!CheckComparedFiles(leftPath, rightPath)) return;
  StartTextComparison();
  FWorkspace.CompareDocumentTexts(leftPath, std::nullopt, rightPath, std::nullopt);
  FExtraction = new TDocumentExtraction(leftPath, rightPath, this);
  connect(FExtraction, &TDocumentExtraction::Finished, this,
          [this, paths = std::pair(leftPath, rightPath)](const TExtraction& left, const TExtraction& right) {
            const auto [leftFile, rightFile] = paths;
            EndExtraction();
            RunCommand([&] { DocumentsExtracted(leftFile, left, rightFile, right); });
            emit ExtractionEnded();
          });
  lblStatus->setText(Translate(QStringLiteral("Extracting the documents' text with TIKA...")));
  OfferCancel([this] { btnCancelExtractionClick(); });
  FExtraction->Start();
}

void TfrmMain::DocumentsExtracted(const QString& leftPath, const TExtraction& left, const QString& rightPath,
                                  const TExtraction& right) {
  const auto text = [](const TExtraction& extraction) {
    return extraction.Success ? std::optional<QString>(extraction.Text) : std::nullopt;
  };
  FWorkspace.CompareDocumentTexts(leftPath, text(left), rightPath, text(right));
  FUi.SetPointer(crDefault);
  if (left.Success && right.Success) {
    ShowIdenticalOrNote();
    ShowStatistics(FWorkspace.LineCountPrefix(), true);
    return;
  }
  // The box gives each message a line of its own; the one-line status keeps them apart.
  const QString failure = DocumentFailureText(left, right);
  ShowStatistics(QString(), false);
  const QString status = QString(failure).replace(QStringLiteral("\r\n"), QStringLiteral(" \u00B7 "));
  lblStatus->setText(status);
  lblStatus->setToolTip(status);
  FUi.ShowMessage(mkWarning, failure + QStringLiteral("\r\n\r\n") + TikaInstallHint());
}

// The user's Cancel: the exchange with the server ends at once and the sides stay empty.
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
