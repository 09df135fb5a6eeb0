#include "update/updateoffer.h"

#include "common/userinterface.h"
#include "update/tfrmnewversion.h"
#include "update/versioncheck.h"

bool OfferUpdate(TUserInterface& ui, const QPixmap& picture) {
  if (!CheckForNewVersion()) return true;
  TfrmNewVersion offer(ui);
  offer.SetPicture(picture);
  ui.ShowModal(offer);
  return offer.Tag() != 0;
}
