#include "workspace/recovery.h"

#include "common/keptbytes.h"
#include "common/varnoqueerror.h"
#include "text/filewriter.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kFolder = QStringLiteral("recovery");
constexpr quint32 kMagic = 0x56524356;  // "VRCV"
// Version 1 held each side as its lines and their breaks; version 2 holds the side's UTF-8 text,
// breaks included, which is about the size of its file.
constexpr quint32 kVersion = 2;
const TUTF8NoBOMEncoding kUtf8NoBom;

const TEncoding* const kEncodings[] = {&TEncoding::ANSI(), &TEncoding::UTF8(), &TEncoding::Unicode(),
                                       &TEncoding::BigEndianUnicode()};

quint8 EncodingId(const TEncoding* encoding) {
  return quint8(std::find(std::begin(kEncodings), std::end(kEncodings), encoding) - std::begin(kEncodings));
}

// The lines, each followed by its break, as one text: the store reads it back as these lines.
TLineStore StoreOfLines(const QStringList& lines, const QByteArray& breaks) {
  QByteArray text;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    text += keptbytes::EncodeUtf8(lines[i]);
    text += LineBreakBytes(TLineBreak(breaks[i]));
  }
  return TLineStore(std::move(text));
}

// Breaks as a loader gives them: a known kind for every line, none only after the last.
bool ValidBreaks(const QByteArray& breaks) {
  for (qsizetype i = 0; i < breaks.size(); ++i) {
    const auto kind = uchar(breaks[i]);
    if (kind > lbNone || (kind == lbNone && i + 1 < breaks.size())) return false;
  }
  return true;
}

void WriteRecoveryFile(const QString& path, const TSideStates& sides) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  QDataStream out(&file);
  out.setVersion(QDataStream::Qt_6_0);
  out << kMagic << kVersion << QDateTime::currentDateTimeUtc();
  for (const TRecoveredSide& side : sides) {
    out << side.Source.Path << side.Source.IsDocument << side.Unsaved << EncodingId(side.Encoding.Encoding)
        << side.Encoding.HasBOM << side.Encoding.Name;
    qint64 size = 0;
    side.Text.Write(kUtf8NoBom, [&size](QByteArrayView piece) { size += piece.size(); });
    out << size;
    side.Text.Write(kUtf8NoBom, [&out](QByteArrayView piece) { out.writeRawData(piece.data(), int(piece.size())); });
  }
  if (out.status() == QDataStream::Ok) file.commit();
}

bool ReadRecoveryFile(const QString& path, TRecoveryFile& read) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QDataStream in(&file);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0, version = 0;
  in >> magic >> version >> read.Written;
  if (magic != kMagic || (version != 1 && version != kVersion)) return false;
  for (TRecoveredSide& side : read.Sides) {
    quint8 encoding = 0;
    in >> side.Source.Path >> side.Source.IsDocument >> side.Unsaved >> encoding >> side.Encoding.HasBOM >>
        side.Encoding.Name;
    if (in.status() != QDataStream::Ok || encoding >= std::size(kEncodings)) return false;
    side.Encoding.Encoding = kEncodings[encoding];
    if (version == 1) {
      QStringList lines;
      QByteArray breaks;
      in >> lines >> breaks;
      if (in.status() != QDataStream::Ok || breaks.size() != lines.size() || !ValidBreaks(breaks)) return false;
      side.Text = StoreOfLines(lines, breaks);
      continue;
    }
    qint64 size = -1;
    in >> size;
    // A size beyond what the file holds is damage, not a reason to ask for that much memory.
    if (in.status() != QDataStream::Ok || size < 0 || size > file.bytesAvailable()) return false;
    QByteArray text(size, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
      const int piece = int(std::min<qint64>(size - done, 1 << 30));
      if (in.readRawData(text.data() + done, piece) != piece) return false;
      done += piece;
    }
    side.Text = TLineStore(std::move(text));
  }
  read.Path = path;
  return in.status() == QDataStream::Ok;
}

// "NAME.rec" is locked through "NAME.lock".
QString LockPathOf(const QString& recoveryFile) { return recoveryFile.chopped(4) + QStringLiteral(".lock"); }

}  // namespace

QList<TRecoveryFile> OrphanedRecoveryFiles() {
  const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + kFolder);
  QList<TRecoveryFile> found;
  for (const QString& name : folder.entryList({QStringLiteral("*.rec")}, QDir::Files)) {
    const QString path = folder.filePath(name);
    // A running program holds the lock of its file; one that ended left it behind, or none.
    QLockFile lock(LockPathOf(path));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) continue;
    lock.unlock();
    TRecoveryFile file;
    if (ReadRecoveryFile(path, file)) found.append(std::move(file));
  }
  std::sort(found.begin(), found.end(),
            [](const TRecoveryFile& a, const TRecoveryFile& b) { return a.Written > b.Written; });
  return found;
}

void RemoveRecoveryFile(const QString& path) { QFile::remove(path); }

TRecoveryKeeper::TRecoveryKeeper(TTextComparison& comparison, QObject* parent) : QObject(parent), FComparison(comparison) {
  FWriter.setMaxThreadCount(1);
  FDelay.setSingleShot(true);
  FDelay.setInterval(DelayMs);
  connect(&FDelay, &QTimer::timeout, this, [this] { WriteInBackground(); });
  connect(&FComparison, &TTextComparison::SidesChanged, this, [this] { SidesChanged(); });
}

TRecoveryKeeper::~TRecoveryKeeper() {
  FDelay.stop();
  FWriter.waitForDone();
}

// A change is written once the delay has run out, counted from the first change not yet
// written: changes coming one after the other never hold the write back.
void TRecoveryKeeper::SidesChanged() {
  if (FComparison.UnsavedChanges()) {
    if (!FDelay.isActive()) FDelay.start();
    return;
  }
  FDelay.stop();
  if (!std::exchange(FWritten, false)) return;
  FWriter.start([path = FPath] { RemoveRecoveryFile(path); });
}

void TRecoveryKeeper::WriteInBackground() {
  if (!FComparison.UnsavedChanges() || !Claim()) return;
  FWritten = true;
  FWriter.start([path = FPath, sides = Snapshot()] { WriteRecoveryFile(path, sides); });
}

void TRecoveryKeeper::WriteNow() {
  FDelay.stop();
  FWriter.waitForDone();
  if (!FComparison.UnsavedChanges() || !Claim()) return;
  FWritten = true;
  WriteRecoveryFile(FPath, Snapshot());
}

TSideStates TRecoveryKeeper::Snapshot() const { return FComparison.Sides(); }

// The file of this program, in the user's data folder, locked for as long as the program runs.
// A folder that cannot be made leaves the program without recovery files, as without settings.
bool TRecoveryKeeper::Claim() {
  if (FLock) return true;
  QString folder;
  try {
    folder = PrivateDataFolder(kFolder);
  } catch (const EVarnoqueError&) {
    return false;
  }
  const QString name = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                       QString::number(QDateTime::currentMSecsSinceEpoch());
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".rec");
  auto lock = std::make_unique<QLockFile>(LockPathOf(path));
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return false;
  FLock = std::move(lock);
  FPath = path;
  return true;
}
