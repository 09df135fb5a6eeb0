/*
 * Keeps a merge's unsaved resolutions in a recovery file and finds the files that earlier sessions
 * left behind. TMergeRecoveryKeeper listens to the merge and starts a single-shot delay on the
 * first unsaved change. When the delay runs out, WriteNow claims a file for this process under a
 * lock and writes a header followed by the chunk resolutions. The header holds the magic, version,
 * time, paths, absolute output and three digests. Once nothing is unsaved, a file the keeper wrote
 * is removed. OrphanedMergeRecoveryFiles reads back the files whose lock is free, in the same
 * layout, and keeps those naming the same output and digests.
 */
#include "workspace/mergerecovery.h"

#include "common/varnoqueerror.h"
#include "text/filewriter.h"
#include "workspace/mergecomparison.h"
#include "workspace/recovery.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include <sys/stat.h>

namespace {

const QString kFolder = QStringLiteral("recovery");
const QString kSuffix = QStringLiteral(".mrec");
constexpr quint32 kMagic = 0x56524D52;  // "VRMR"
// ReadMergeRecoveryFile rejects any other version outright, so a change to the layout below needs
// a new version number.
constexpr quint32 kVersion = 1;

// "NAME.mrec" is locked through "NAME.lock", as the comparison's recovery files are.
QString LockPathOf(const QString& file) { return file.chopped(kSuffix.size()) + QStringLiteral(".lock"); }

// A text as the merge read it: its encoding, its byte-order mark and its bytes.
QByteArray DigestOf(const TMergeText& text) {
  // The encoding name and the byte-order flag go into the digest with the bytes, so the same bytes
  // read under another encoding or BOM give another digest and match no kept file.
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(text.Encoding().Name.toUtf8());
  // The flag is exactly one byte, 1 or 0; the explicit length keeps the zero byte from counting as
  // an empty string.
  hash.addData(QByteArrayView(text.Encoding().HasBOM ? "\1" : "\0", 1));
  hash.addData(text.Text());
  return hash.result();
}

QList<QByteArray> DigestsOf(const TMergeDocument& document) {
  // The three digests are compared as a whole list, in LOCAL, BASE, REMOTE order, so the same
  // texts in another role do not match.
  return {DigestOf(document.Text(msLocal)), DigestOf(document.Text(msBase)), DigestOf(document.Text(msRemote))};
}

QString AbsoluteOutput(const TMergeComparison& merge) {
  // An empty output path stays empty, so a merge without an output matches only files written
  // without one.
  return merge.OutputPath().isEmpty() ? QString() : QFileInfo(merge.OutputPath()).absoluteFilePath();
}

// Layout: the count, then for each resolution its Chunk, its choice as one byte and its piece
// count. Each piece follows with its side byte, start, count, a typed flag, the text (empty when
// untyped) and the break as 32 bits. ReadResolutions must read the same types in the same order.
void WriteResolutions(QDataStream& out, const TResolutions& resolutions) {
  out << quint32(resolutions.size());
  for (const TChunkResolution& resolution : resolutions) {
    out << resolution.Chunk << quint8(resolution.Choice) << quint32(resolution.Pieces.size());
    for (const TKeptPiece& piece : resolution.Pieces)
      out << quint8(piece.Side) << piece.Start << piece.Count << piece.Typed.has_value() << piece.Typed.value_or(QString())
          << qint32(piece.Break);
  }
}

bool ReadResolutions(QDataStream& in, TResolutions& resolutions) {
  quint32 count = 0;
  in >> count;
  // Both loops stop at the first stream error, so a cut-off file does not run on to a huge stored
  // count; the status returned at the end then rejects it.
  for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    TChunkResolution resolution;
    quint8 choice = 0;
    quint32 pieces = 0;
    in >> resolution.Chunk >> choice >> pieces;
    resolution.Choice = TChunkChoice(choice);
    for (quint32 k = 0; k < pieces && in.status() == QDataStream::Ok; ++k) {
      TKeptPiece piece;
      quint8 side = 0;
      bool typed = false;
      QString text;
      qint32 lineBreak = -1;
      in >> side >> piece.Start >> piece.Count >> typed >> text >> lineBreak;
      piece.Side = TMergeSide(side);
      // Typed is set only when the flag was written true, so the empty placeholder string of an
      // untyped piece is not taken for typed empty text.
      if (typed) piece.Typed = text;
      piece.Break = lineBreak;
      resolution.Pieces.push_back(std::move(piece));
    }
    resolutions.push_back(std::move(resolution));
  }
  return in.status() == QDataStream::Ok;
}

bool ReadMergeRecoveryFile(const QString& path, TMergeRecoveryFile& read) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QDataStream in(&file);
  // The stream version must match the one WriteNow sets, or QDateTime and QString are read in
  // another encoding.
  in.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0, version = 0;
  in >> magic >> version;
  // A wrong magic or version stops before any field is read into the result.
  if (magic != kMagic || version != kVersion) return false;
  in >> read.Written >> read.Paths >> read.Output >> read.Digests;
  if (in.status() != QDataStream::Ok || !ReadResolutions(in, read.Resolutions)) return false;
  read.Path = path;
  return true;
}

QDir RecoveryFolder() {
  // This only builds the path and creates nothing; a folder that does not exist yields an empty
  // entry list.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + kFolder);
}

}  // namespace

QList<TMergeRecoveryFile> OrphanedMergeRecoveryFiles(const TMergeComparison& merge) {
  // A merge that is not open has no document to digest, so nothing can match.
  if (!merge.IsOpen()) return {};
  const QString output = AbsoluteOutput(merge);
  const QList<QByteArray> digests = DigestsOf(merge.Document());
  const QDir folder = RecoveryFolder();
  QList<TMergeRecoveryFile> found;
  for (const QString& name : folder.entryList({QLatin1Char('*') + kSuffix}, QDir::Files)) {
    const QString path = folder.filePath(name);
    if (!NoProgramHolds(LockPathOf(path))) continue;
    TMergeRecoveryFile file;
    // Both the output and all three digests must match; a file that cannot be read is skipped.
    if (ReadMergeRecoveryFile(path, file) && file.Output == output && file.Digests == digests)
      found.append(std::move(file));
  }
  // Written is the UTC time of the write, so the newest file comes first.
  std::sort(found.begin(), found.end(),
            [](const TMergeRecoveryFile& a, const TMergeRecoveryFile& b) { return a.Written > b.Written; });
  return found;
}

void RemoveMergeRecoveryFile(const QString& path) { QFile::remove(path); }

// Edits arrive through Changed, and a change of the unsaved state (a save or discard) through
// UnsavedChangesChanged. Both lead to Changed, which either schedules a write or removes the file.
TMergeRecoveryKeeper::TMergeRecoveryKeeper(TMergeComparison& merge, QObject* parent) : QObject(parent), FMerge(merge) {
  FDelay.setSingleShot(true);
  FDelay.setInterval(DelayMs);
  connect(&FDelay, &QTimer::timeout, this, [this] { WriteNow(); });
  connect(&FMerge, &TMergeComparison::Changed, this, [this] { Changed(); });
  connect(&FMerge, &TComparison::UnsavedChangesChanged, this, [this] { Changed(); });
}

// Only the timer is stopped; the file stays, and its lock is released as FLock goes, which lets a
// later run find it as orphaned.
TMergeRecoveryKeeper::~TMergeRecoveryKeeper() { FDelay.stop(); }

// A change is written once the delay has run out, counted from the first change not yet
// written; a merge without unsaved work keeps no file.
void TMergeRecoveryKeeper::Changed() {
  if (FMerge.UnsavedChanges()) {
    // Starting only when not already running keeps later changes from pushing the write back. With
    // 2000 ms, changes at 0 s and 1.5 s are both written at 2 s.
    if (!FDelay.isActive()) FDelay.start();
    return;
  }
  FDelay.stop();
  // Clears FWritten and removes only a file this keeper wrote. FPath and the lock are kept, so a
  // later change writes the same file again.
  if (std::exchange(FWritten, false)) RemoveMergeRecoveryFile(FPath);
}

// The file is small (the chosen and edited chunks only): it is written at once, 0600 in the 0700
// folder, replacing the previous one only when complete.
void TMergeRecoveryKeeper::WriteNow() {
  FDelay.stop();
  // Claim runs only when there is something to write, so a merge that is never changed takes no
  // file or lock.
  if (!FMerge.IsOpen() || !FMerge.UnsavedChanges() || !Claim()) return;
  QSaveFile file(FPath);
  if (!file.open(QIODevice::WriteOnly)) return;
  ::fchmod(int(file.handle()), 0600);
  QDataStream out(&file);
  out.setVersion(QDataStream::Qt_6_0);
  out << kMagic << kVersion << QDateTime::currentDateTimeUtc() << FMerge.Paths() << AbsoluteOutput(FMerge)
      << DigestsOf(FMerge.Document());
  WriteResolutions(out, FMerge.Document().Resolutions());
  // FWritten is set only on a full commit; a failed write leaves the previous file and FWritten as
  // they were.
  if (out.status() == QDataStream::Ok && file.commit()) FWritten = true;
}

// The file of this program, locked for as long as the program runs. A folder that cannot be made
// leaves the merge without a recovery file, as the comparison would be.
bool TMergeRecoveryKeeper::Claim() {
  // A keeper claims once and then reuses its path and lock for every later write.
  if (FLock) return true;
  QString folder;
  try {
    folder = PrivateDataFolder(kFolder);
  } catch (const EVarnoqueError&) {
    return false;
  }
  // Process id plus milliseconds names the file, and the ".lock" file beside it comes from the
  // same name through LockPathOf.
  const QString path = folder + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid()) +
                       QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch()) + kSuffix;
  auto lock = std::make_unique<QLockFile>(LockPathOf(path));
  // A stale time of 0 makes a held lock never count as stale, so tryLock(0) fails at once rather
  // than take another program's file.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return false;
  FLock = std::move(lock);
  FPath = path;
  return true;
}
