// The main window's wait for a large pair of files, read and aligned in the background: the
// status bar shows how far it got with a progress bar, and its Cancel button (or Esc) stops it.
// The window stays usable meanwhile; the comparison's commands come back with its rows.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/translations.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

void TfrmMain::CreateOpeningProgress() {
  pbOpening = new QProgressBar(pnlBottom);
  pbOpening->setObjectName(QStringLiteral("pbOpening"));
  pbOpening->setRange(0, 100);
  pbOpening->setFixedWidth(160);
  pbOpening->hide();
  FOpeningTimer = new QTimer(this);
  FOpeningTimer->setInterval(100);
  connect(FOpeningTimer, &QTimer::timeout, this, [this] { pbOpening->setValue(FWorkspace.OpeningPercent()); });
  connect(&FWorkspace, &TTextComparison::OpeningEnded, this,
          [this](const std::exception_ptr& error) { OpeningEnded(error); });
}

void TfrmMain::BeginOpeningWait() {
  SetComparisonCommandsEnabled(false);
  lblStatus->setText(Translate(QStringLiteral("Reading and comparing the files...")));
  OfferCancel([this] { btnCancelOpeningClick(); });
  pbOpening->setValue(0);
  pbOpening->show();
  FOpeningTimer->start();
}

void TfrmMain::EndOpeningWait() {
  if (!FOpeningTimer->isActive()) return;
  FOpeningTimer->stop();
  pbOpening->hide();
  WithdrawCancel();
  FUi.SetPointer(crDefault);
}

void TfrmMain::OpeningEnded(const std::exception_ptr& error) {
  EndOpeningWait();
  if (error) {
    lblStatus->setText(Translate(QStringLiteral("Ready.")));
    RunCommand([&error] { std::rethrow_exception(error); });
    return;
  }
  SetComparisonCommandsEnabled(true);
  ShowIdenticalOrNote();
  ShowStatistics(FWorkspace.LineCountPrefix(), true);
}

void TfrmMain::btnCancelOpeningClick() {
  if (!FWorkspace.OpeningInProgress()) return;
  FWorkspace.CancelOpening();
  EndOpeningWait();
  lblStatus->setText(Translate(QStringLiteral("The comparison was cancelled.")));
}

// Another comparison takes the window's place: the waits of the one before end without a word.
void TfrmMain::EndBackgroundWaits() {
  EndExtraction();
  FWorkspace.CancelOpening();
  EndOpeningWait();
}
