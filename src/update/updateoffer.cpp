#include "update/updateoffer.h"

#include "common/userinterface.h"
#include "update/tfrmnewversion.h"

#include <cstdio>

TUpdateOffer::TUpdateOffer(TUserInterface& ui, const QPixmap& picture, const QByteArray& publicKey, QObject* parent)
    : QObject(parent), FUi(ui), FPicture(picture), FCheck(publicKey) {
  // The dialog runs its own loop: it is shown once the check has left the network's handlers.
  connect(&FCheck, &TVersionCheck::Finished, this, &TUpdateOffer::CheckFinished, Qt::QueuedConnection);
}

void TUpdateOffer::Start() { FCheck.Start(); }

void TUpdateOffer::CheckFinished(bool notice) {
  // Pages that were refused for their signature are worth a line in the log: someone may be
  // tampering with the connection.
  if (!FCheck.Refusal().isEmpty())
    std::fprintf(stderr, "varnoque: update check: %s; nothing is shown\n", FCheck.Refusal().toLocal8Bit().constData());
  if (!notice) {
    emit Decided(true);
    return;
  }
  TfrmNewVersion offer(FUi);
  offer.SetPicture(FPicture);
  FUi.ShowModal(offer);
  emit Decided(offer.Tag() != 0);
}
