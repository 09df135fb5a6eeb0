#pragma once
// The program entry's update offer, before any window exists: the version check and, when it
// found a newer version, the update dialog shown modally.

#include "update/versioncheck.h"

#include <QObject>
#include <QPixmap>

class TUserInterface;

class TUpdateOffer : public QObject {
  Q_OBJECT

public:
  // The check believes pages signed with the private half of the public key (32 bytes).
  TUpdateOffer(TUserInterface& ui, const QPixmap& picture, const QByteArray& publicKey, QObject* parent = nullptr);

  // Runs the check; Decided follows from the event loop.
  void Start();
  // The line for the status bar when the server's version page was refused as stale.
  const QString& StaleNote() const { return FCheck.StaleNote(); }

signals:
  // False when the program is to end at once (the dialog closed with tag 0).
  void Decided(bool goOn);

private:
  void CheckFinished(bool notice);

  TUserInterface& FUi;
  QPixmap FPicture;
  TVersionCheck FCheck;
};
