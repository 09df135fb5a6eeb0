#include "update/tfrmnewversion.h"

#include "common/appinfo.h"
#include "common/httpstatus.h"
#include "common/installation.h"
#include "common/userinterface.h"
#include "common/varnoqueerror.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "update/versioncheck.h"
#include "view/accesskeyed.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>

namespace {

constexpr int kClientWidth = 420;
constexpr int kClientHeight = 189;
constexpr int kButtonWidth = 110;
const QString kInstallerName = QStringLiteral("qvr_update.exe");
constexpr int kReadTimeoutMs = 30000;
constexpr int kDeadlineMinutes = 30;
constexpr qint64 kMaxInstallerMegabytes = 512;

bool IsChunked(const QNetworkReply& reply) {
  return reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
}

QString FileError(const QString& path, const QString& error) { return path + QStringLiteral(": ") + error; }

// A new folder for the download under the temporary folder. Qt names no temporary folder when
// the configured one does not exist; the installer must then fail to be stored, not land in the
// working folder.
QString DownloadFolderTemplate() {
  QString folder = QDir::tempPath();
  if (folder.isEmpty()) folder = QDir::cleanPath(qEnvironmentVariable("TMPDIR"));
  if (QDir::isRelativePath(folder))
    throw EVarnoqueError(FileError(folder, QString::fromLocal8Bit(std::strerror(ENOENT))));
  return QDir(folder).filePath(QStringLiteral("varnoque-update-XXXXXX"));
}

}  // namespace

TUpdateWay InstalledUpdateWay() {
  if (installation::InstalledFromPackage()) return uwDownloadPage;
#ifdef Q_OS_WIN
  return uwStartInstaller;
#else
  return uwKeepInstaller;
#endif
}

TTransferLimits DownloadLimits() {
  return {kReadTimeoutMs, kDeadlineMinutes * 60 * 1000, kMaxInstallerMegabytes << 20};
}

void TfrmNewVersion::SetPicture(const QPixmap& picture) { VirtualImage1->setPixmap(picture); }

TfrmNewVersion::TfrmNewVersion(TUserInterface& ui, QWidget* parent)
    : QDialog(parent), FUi(ui), FWay(InstalledUpdateWay()), FLimits(DownloadLimits()) {
  setFixedSize(kClientWidth, kClientHeight);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  VirtualImage1 = new QLabel(this);
  VirtualImage1->setGeometry(10, 10, 70, 75);
  VirtualImage1->setAlignment(Qt::AlignCenter);
  Label1 = new QLabel(this);
  Label1->setGeometry(85, 10, 327, 115);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setTextFormat(Qt::PlainText);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(10, 130, kClientWidth - 20, 14);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  btUpdateNow = new QPushButton(this);
  btCancel = new QPushButton(this);
  connect(btUpdateNow, &QPushButton::clicked, this, [this] { btUpdateNowClick(); });
  connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
}

TfrmNewVersion::~TfrmNewVersion() {
  // A download still running ends here, and its folder goes with it.
  if (FReply) {
    FReply->disconnect();
    FReply->abort();
  }
}

QString TfrmNewVersion::DownloadPath() const { return FFolder ? FFolder->filePath(kInstallerName) : QString(); }

void TfrmNewVersion::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TfrmNewVersion::FormShow() {
  FTag = 1;
  setWindowTitle(QLatin1Char(' ') + appinfo::Title());
  btUpdateNow->setText(FWay == uwDownloadPage ? Translate(QStringLiteral("Open Download Page"))
                                              : Translate(QStringLiteral("Update Now")));
  btCancel->setText(Translate(UpdateNotice().UpdateRequired ? QStringLiteral("Exit") : QStringLiteral("Skip")));
  Label1->setText(UpdateNotice().UpdateMessage);
  GiveAccessKeys(this);
  PlaceButtons();
}

// Right-aligned at the bottom, each as wide as its text needs (and as "Abort" will need).
void TfrmNewVersion::PlaceButtons() {
  const int cancelWidth = std::max({kButtonWidth, btCancel->sizeHint().width(),
                                    btCancel->fontMetrics().horizontalAdvance(Translate(QStringLiteral("Abort"))) + 24});
  const int updateWidth = std::max(kButtonWidth, btUpdateNow->sizeHint().width());
  btCancel->setGeometry(kClientWidth - cancelWidth - 8, kClientHeight - 36, cancelWidth, 28);
  btUpdateNow->setGeometry(btCancel->x() - 8 - updateWidth, kClientHeight - 36, updateWidth, 28);
}

void TfrmNewVersion::closeEvent(QCloseEvent* event) {
  if (Downloading()) {
    // Closing during the download aborts it; the dialog closes once the failure is reported.
    CancelDownload();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);  // ends in reject()
}

// Every way out of the dialog ends here: the close box, Escape, "Skip"/"Exit" and the end of the
// download. Escape is the close box: it aborts a download, and a required update ends with tag 0.
void TfrmNewVersion::reject() {
  if (Downloading()) {
    CancelDownload();
    return;
  }
  FormClose();
  QDialog::reject();
}

// The program ends after a required update was turned down and after the installer was handed
// over; an optional update that failed goes on to the main window.
void TfrmNewVersion::FormClose() {
  if (UpdateNotice().UpdateRequired || FHandedOver) FTag = 0;
}

void TfrmNewVersion::btCancelClick() {
  if (Downloading()) CancelDownload();
  else close();
}

// The network stops at once; the failure is reported as soon as the event loop turns.
void TfrmNewVersion::CancelDownload() {
  if (!FReply || DownloadCancelled) return;
  DownloadCancelled = true;
  FReply->abort();
}

void TfrmNewVersion::btUpdateNowClick() {
  if (FWay == uwDownloadPage) {
    FUi.OpenUrl(QUrl(appinfo::WebAddress() + QStringLiteral("/download")));
    close();
    return;
  }
  btCancel->setText(Translate(QStringLiteral("Abort")));
  GiveAccessKeys(this);
  btUpdateNow->setEnabled(false);
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  try {
    StartDownload();
  } catch (const EVarnoqueError& error) {
    Failed(error.Message());
  }
}

void TfrmNewVersion::StartDownload() {
  // Without a digest from the signed version page, no installer can be trusted: none is fetched.
  if (UpdateNotice().InstallerDigest.isEmpty())
    throw EVarnoqueError(Translate(QStringLiteral("The installer is not signed with the maker's key.")));
  CreateInstallerFile();
  DownloadCancelled = FTimedOut = FDeadlinePassed = FTooLarge = false;
  FWriteFailure.clear();
  FWritten = 0;
  QNetworkRequest request(UpdateAddress(kInstallerPath));
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/4.0 (compatible; MyApp)"));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  SetReadTimeout(request, FLimits);
  FReply = FClient.get(request);
  FReply->setReadBufferSize(1 << 20);
  ArmDeadline(FReply, FLimits, FDeadlinePassed);
  connect(FReply, &QNetworkReply::metaDataChanged, this, [this] {
    const QVariant announced = FReply->header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid() || announced.toLongLong() <= FLimits.MaxBytes) return;
    // Not a byte of it is stored; the reply ends once it has told its news.
    FTooLarge = true;
    QMetaObject::invokeMethod(FReply, &QNetworkReply::abort, Qt::QueuedConnection);
  });
  connect(FReply, &QNetworkReply::errorOccurred, this, [this](QNetworkReply::NetworkError error) {
    FTimedOut = FTimedOut || error == QNetworkReply::OperationCanceledError;
  });
  connect(FReply, &QNetworkReply::readyRead, this, &TfrmNewVersion::Store);
  connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) { DownloadWork(received); });
  // Reported from the event loop: an abort may come from inside a close of the dialog.
  connect(FReply, &QNetworkReply::finished, this, &TfrmNewVersion::DownloadFinished, Qt::QueuedConnection);
}

// The installer's file, made new in a new folder that only this user may enter: nothing another
// user placed in the temporary folder (a file, a link) is opened or written.
void TfrmNewVersion::CreateInstallerFile() {
  const QString folderTemplate = DownloadFolderTemplate();
  FFolder = std::make_unique<QTemporaryDir>(folderTemplate);
  if (!FFolder->isValid()) {
    const QString error = FFolder->errorString();
    FFolder.reset();
    throw EVarnoqueError(FileError(folderTemplate, error));
  }
  const QString path = DownloadPath();
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 || !FFile.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    const QString error = fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : FFile.errorString();
    FFolder.reset();
    throw EVarnoqueError(FileError(path, error));
  }
}

void TfrmNewVersion::Store() {
  if (!FReply || !FReply->isOpen() || FTooLarge) return;  // an aborted reply has nothing more to give
  const QByteArray bytes = FReply->readAll();
  if (FWritten + bytes.size() > FLimits.MaxBytes) {
    FTooLarge = true;
    FReply->abort();
    return;
  }
  if (FFile.write(bytes) != bytes.size()) {
    if (FWriteFailure.isEmpty()) FWriteFailure = FileError(DownloadPath(), FFile.errorString());
    FReply->abort();
    return;
  }
  FWritten += bytes.size();
}

void TfrmNewVersion::DownloadFinished() {
  Store();
  if (!FFile.flush() && FWriteFailure.isEmpty()) FWriteFailure = FileError(DownloadPath(), FFile.errorString());
  FFile.close();
  const QString failure = DownloadFailure();
  FReply->deleteLater();
  FReply = nullptr;
  try {
    if (!failure.isEmpty()) throw EVarnoqueError(failure);
    CheckInstaller();
    HandOver();
  } catch (const EVarnoqueError& error) {
    Failed(error.Message());
    return;
  }
  close();
}

QString TfrmNewVersion::DownloadFailure() const {
  if (!FWriteFailure.isEmpty()) return FWriteFailure;
  if (DownloadCancelled) return Translate(QStringLiteral("Download is cancelled. Please download manually."));
  if (FTooLarge)
    return FormatText(Translate(QStringLiteral("The server's answer is larger than %d MB.")),
                      {qlonglong(FLimits.MaxBytes >> 20)});
  if (FDeadlinePassed)
    return FormatText(Translate(QStringLiteral("The server did not complete its answer within %d seconds.")),
                      {qlonglong((FLimits.DeadlineMs + 999) / 1000)});
  if (FTimedOut) return Translate(QStringLiteral("Read timed out."));
  const QNetworkReply& reply = *FReply;
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status >= 300) return HttpStatusLine(reply);
  if (reply.error() != QNetworkReply::NoError) return reply.errorString();
  const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
  if (!IsChunked(reply) && length > 0 && FWritten != length)
    return Translate(QStringLiteral("The download ended before it was complete."));
  return {};
}

// The installer as it lies on disk, after its last byte and before anything opens it, must be
// the one the signed version page names.
void TfrmNewVersion::CheckInstaller() const {
  QFile stored(DownloadPath());
  QCryptographicHash digest(QCryptographicHash::Sha256);
  if (!stored.open(QIODevice::ReadOnly) || !digest.addData(&stored))
    throw EVarnoqueError(Translate(QStringLiteral("Cannot find downloaded file.")));
  if (digest.result() != UpdateNotice().InstallerDigest)
    throw EVarnoqueError(Translate(QStringLiteral("The downloaded installer does not match the maker's signature.")));
}

// The checked installer stays after the program has ended: it is started, or named for the user.
void TfrmNewVersion::HandOver() {
  FFolder->setAutoRemove(false);
  FHandedOver = true;
  if (FWay == uwStartInstaller) {
    FUi.OpenFile(DownloadPath());
    return;
  }
  FUi.ShowMessage(mkInformation,
                  FormatText(Translate(QStringLiteral("The installer of the new version has been saved as %s.")),
                             {QDir::toNativeSeparators(DownloadPath())}));
}

// A failed download leaves nothing behind; the user is told and shown the website.
void TfrmNewVersion::Failed(const QString& reason) {
  FFolder.reset();
  FUi.ShowMessage(mkError,
                  Translate(QStringLiteral("Failed to download update. Please download manually on website.")) +
                      QStringLiteral("\r\n\r\n") + reason);
  FUi.OpenUrl(QUrl(appinfo::WebAddress()));
  close();
}

void TfrmNewVersion::DownloadWork(qint64 received) {
  if (DownloadCancelled || !FReply) return;
  const qint64 length = FReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  if (IsChunked(*FReply) || length <= 0) return;
  ProgressBar1->setValue(int(received * 100 / length));
}
