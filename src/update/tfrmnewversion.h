#pragma once
// The update dialog: shows the notice of the version check and offers "Update Now" and "Skip" or,
// for a required update, "Exit". "Update Now" downloads the installer into a private folder of
// its own, checks it against the digest the signed version page names, and hands it over; where
// the program came from the Debian package it opens the download page instead. The download runs
// in the dialog's event loop and "Abort" ends it at once. The dialog's tag tells the program entry
// whether to go on (1) or to end (0).

#include "common/transferlimits.h"

#include <QDialog>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPixmap>

#include <memory>

class QLabel;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTemporaryDir;
class TUserInterface;

// How "Update Now" brings the new version.
enum TUpdateWay {
  uwStartInstaller,  // download, check and start the installer (Windows)
  uwKeepInstaller,   // download and check it, and say where it lies: an .exe is not started here
  uwDownloadPage,    // open the download page: a Debian package is updated as packages are
};

// The way of this installation.
TUpdateWay InstalledUpdateWay();

// The download's bounds: 30 seconds of silence, 30 minutes in all, 512 MB.
TTransferLimits DownloadLimits();

class TfrmNewVersion : public QDialog {
  Q_OBJECT

public:
  explicit TfrmNewVersion(TUserInterface& ui, QWidget* parent = nullptr);
  ~TfrmNewVersion() override;
  // The dialog's picture, from the program's pictures.
  void SetPicture(const QPixmap& picture);
  void SetUpdateWay(TUpdateWay way) { FWay = way; }
  void SetDownloadLimits(const TTransferLimits& limits) { FLimits = limits; }

  int Tag() const { return FTag; }
  // Where the installer is stored while it is downloaded and after it was handed over:
  // "qvr_update.exe" in a new folder that only this user may enter. Empty before a download and
  // after a failed one, whose folder is gone.
  QString DownloadPath() const;
  bool Downloading() const { return FReply != nullptr; }

  void FormShow();
  void btUpdateNowClick();
  void btCancelClick();

  QLabel* Label1;
  QLabel* VirtualImage1;
  QPushButton* btUpdateNow;
  QPushButton* btCancel;
  QProgressBar* ProgressBar1;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void FormClose();
  void PlaceButtons();
  void CancelDownload();
  void StartDownload();
  void CreateInstallerFile();
  void Store();
  void DownloadFinished();
  QString DownloadFailure() const;
  void CheckInstaller() const;
  void HandOver();
  void Failed(const QString& reason);
  void DownloadWork(qint64 received);

  TUserInterface& FUi;
  TUpdateWay FWay;
  TTransferLimits FLimits;
  int FTag = 1;
  bool FHandedOver = false;
  bool DownloadCancelled = false;
  bool FTimedOut = false;
  bool FDeadlinePassed = false;
  bool FTooLarge = false;
  QString FWriteFailure;
  qint64 FWritten = 0;
  std::unique_ptr<QTemporaryDir> FFolder;
  QFile FFile;
  QNetworkAccessManager FClient;
  QNetworkReply* FReply = nullptr;
};
