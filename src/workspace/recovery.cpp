#include "workspace/recovery.h"

#include "common/keptbytes.h"
#include "common/varnoqueerror.h"
#include "text/filewriter.h"

#include <QCoreApplication>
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
constexpr quint32 kMagic = 0x56524356;      // "VRCV"
constexpr quint32 kSideMagic = 0x56524353;  // "VRCS"
// Version 1 held each side as its lines and their breaks; version 2 holds the side's UTF-8 text,
// breaks included, which is about the size of its file; version 3 holds no text, only the name
// of the side file that holds it, or the state of the side's own file.
constexpr quint32 kVersion = 3;
const TUTF8NoBOMEncoding kUtf8NoBom;
const QString kSideSuffix = QStringLiteral(".side");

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

// "NAME.rec" is locked through "NAME.lock"; its side files are "NAME.NUMBER.side".
QString BaseOf(const QString& recoveryFile) { return recoveryFile.chopped(4); }
QString LockPathOf(const QString& recoveryFile) { return BaseOf(recoveryFile) + QStringLiteral(".lock"); }
QString SidePrefixOf(const QString& recoveryFile) { return QFileInfo(BaseOf(recoveryFile)).fileName() + QLatin1Char('.'); }

// A name the recovery file may give: a side file of its own in its folder, nothing elsewhere.
bool IsSideFileOf(const QString& recoveryFile, const QString& name) {
  return name.startsWith(SidePrefixOf(recoveryFile)) && name.endsWith(kSideSuffix) && !name.contains(QLatin1Char('/')) &&
         !name.contains(QLatin1Char('\\'));
}

// The side files in the recovery file's folder that belong to it.
QStringList SideFilesOf(const QString& recoveryFile) {
  QStringList names = QFileInfo(recoveryFile).dir().entryList({QLatin1Char('*') + kSideSuffix}, QDir::Files);
  names.removeIf([&](const QString& name) { return !IsSideFileOf(recoveryFile, name); });
  return names;
}

// The side's file holds its text: there is nothing of the user's own to keep.
bool FileHoldsText(const TSideState& side) { return !side.Unsaved && !side.Source.IsDocument && side.FileStamp.Exists; }

// The side's UTF-8 text, breaks included, handed to write in pieces; its size.
qint64 WriteText(const TLineStore& text, QDataStream& out) {
  qint64 size = 0;
  text.Write(kUtf8NoBom, [&](QByteArrayView piece) {
    out.writeRawData(piece.data(), int(piece.size()));
    size += piece.size();
  });
  return size;
}

// Reads size bytes of text; false when the stream holds fewer.
bool ReadText(QDataStream& in, qint64 size, TLineStore& text) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qint64 done = 0; done < size;) {
    const int piece = int(std::min<qint64>(size - done, 1 << 30));
    if (in.readRawData(bytes.data() + done, piece) != piece) return false;
    done += piece;
  }
  text = TLineStore(std::move(bytes));
  return true;
}

// A side file holds its magic number and then exactly the text the recovery file says it holds.
bool ReadSideFile(const QString& path, qint64 size, TLineStore& text) {
  QFile file(path);
  if (size < 0 || !file.open(QIODevice::ReadOnly)) return false;
  QDataStream in(&file);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0;
  in >> magic;
  if (in.status() != QDataStream::Ok || magic != kSideMagic || file.bytesAvailable() != size) return false;
  return ReadText(in, size, text);
}

void WriteSideHeader(QDataStream& out, const TSideState& side) {
  out << side.Source.Path << side.Source.IsDocument << side.Unsaved << EncodingId(side.Encoding.Encoding)
      << side.Encoding.HasBOM << side.Encoding.Name;
}

bool ReadSideHeader(QDataStream& in, TSideState& side) {
  quint8 encoding = 0;
  in >> side.Source.Path >> side.Source.IsDocument >> side.Unsaved >> encoding >> side.Encoding.HasBOM >>
      side.Encoding.Name;
  if (in.status() != QDataStream::Ok || encoding >= std::size(kEncodings)) return false;
  side.Encoding.Encoding = kEncodings[encoding];
  return true;
}

void WriteFileState(QDataStream& out, const TFileStamp& stamp) {
  out << stamp.Device << stamp.Inode << stamp.Size << stamp.ModifiedNs;
}

bool ReadFileState(QDataStream& in, TFileStamp& stamp) {
  in >> stamp.Device >> stamp.Inode >> stamp.Size >> stamp.ModifiedNs;
  stamp.Exists = true;
  return in.status() == QDataStream::Ok;
}

// Version 1: the side's lines and their breaks.
bool ReadLines(QDataStream& in, TLineStore& text) {
  QStringList lines;
  QByteArray breaks;
  in >> lines >> breaks;
  if (in.status() != QDataStream::Ok || breaks.size() != lines.size() || !ValidBreaks(breaks)) return false;
  text = StoreOfLines(lines, breaks);
  return true;
}

// Version 2: the side's text in the recovery file.
bool ReadKeptText(QDataStream& in, qint64 available, TLineStore& text) {
  qint64 size = -1;
  in >> size;
  // A size beyond what the file holds is damage, not a reason to ask for that much memory.
  return in.status() == QDataStream::Ok && size >= 0 && size <= available && ReadText(in, size, text);
}

// Version 3: the side's text in a side file, or the state of the side's own file.
bool ReadSideText(QDataStream& in, const QString& path, TRecoveredSide& side) {
  in >> side.InItsFile;
  if (in.status() != QDataStream::Ok) return false;
  if (side.InItsFile) return ReadFileState(in, side.State.FileStamp);
  QString name;
  qint64 size = -1;
  in >> name >> size;
  return in.status() == QDataStream::Ok && IsSideFileOf(path, name) &&
         ReadSideFile(QFileInfo(path).dir().filePath(name), size, side.State.Text);
}

bool ReadRecoveryFile(const QString& path, TRecoveryFile& read) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QDataStream in(&file);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0, version = 0;
  in >> magic >> version >> read.Written;
  if (magic != kMagic || version < 1 || version > kVersion) return false;
  for (TRecoveredSide& side : read.Sides) {
    if (!ReadSideHeader(in, side.State)) return false;
    const bool text = version == 1   ? ReadLines(in, side.State.Text)
                      : version == 2 ? ReadKeptText(in, file.bytesAvailable(), side.State.Text)
                                     : ReadSideText(in, path, side);
    if (!text) return false;
  }
  read.Path = path;
  return in.status() == QDataStream::Ok;
}

// The user's text is the user's alone, whatever the umask: 0600 in the 0700 folder.
void KeepPrivate(QSaveFile& file) { ::fchmod(int(file.handle()), 0600); }

// Side files left by a program that ended before it wrote the recovery file that names them.
void RemoveSideFilesWithoutRecoveryFile(const QDir& folder) {
  for (const QString& name : folder.entryList({QLatin1Char('*') + kSideSuffix}, QDir::Files)) {
    const QString path = folder.filePath(name.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".rec"));
    if (QFile::exists(path)) continue;
    if (NoProgramHolds(LockPathOf(path))) QFile::remove(folder.filePath(name));
  }
}

}  // namespace

bool NoProgramHolds(const QString& lockPath) {
  QLockFile lock(lockPath);
  lock.setStaleLockTime(0);
  if (!lock.tryLock(0)) return false;
  lock.unlock();
  return true;
}

QList<TRecoveryFile> OrphanedRecoveryFiles() {
  const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + kFolder);
  RemoveSideFilesWithoutRecoveryFile(folder);
  QList<TRecoveryFile> found;
  for (const QString& name : folder.entryList({QStringLiteral("*.rec")}, QDir::Files)) {
    const QString path = folder.filePath(name);
    if (!NoProgramHolds(LockPathOf(path))) continue;
    TRecoveryFile file;
    if (ReadRecoveryFile(path, file)) found.append(std::move(file));
  }
  std::sort(found.begin(), found.end(),
            [](const TRecoveryFile& a, const TRecoveryFile& b) { return a.Written > b.Written; });
  return found;
}

// The recovery file goes first: a side file is never missing from one that names it.
void RemoveRecoveryFile(const QString& path) {
  QFile::remove(path);
  const QDir folder = QFileInfo(path).dir();
  for (const QString& name : SideFilesOf(path)) QFile::remove(folder.filePath(name));
}

// ---------------------------------------------------------------------------------------------
// Writing

// The side files are written before the recovery file that names them, and those it no longer
// names are removed after it: whenever the program ends, the recovery file on disk names side
// files that are complete. A write that fails leaves the previous recovery file as it was.
void TRecoveryWriter::Write(const QString& path, const TSideStates& sides) {
  QList<TSideFile> named;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  KeepPrivate(file);
  QDataStream out(&file);
  out.setVersion(QDataStream::Qt_6_0);
  out << kMagic << kVersion << QDateTime::currentDateTimeUtc();
  for (const TSideState& side : sides) {
    WriteSideHeader(out, side);
    const bool inItsFile = FileHoldsText(side);
    out << inItsFile;
    if (inItsFile) {
      WriteFileState(out, side.FileStamp);
      continue;
    }
    const TSideFile* earlier = Written(side.Text, named);
    const std::optional<TSideFile> written = earlier ? *earlier : WriteSideFile(path, side.Text);
    if (!written) return;
    out << written->Name << written->Size;
    named.append(*written);
  }
  if (out.status() != QDataStream::Ok || !file.commit()) return;
  FSideFiles = std::move(named);
  const QDir folder = QFileInfo(path).dir();
  for (const QString& name : SideFilesOf(path))
    if (std::none_of(FSideFiles.begin(), FSideFiles.end(), [&](const TSideFile& kept) { return kept.Name == name; }))
      QFile::remove(folder.filePath(name));
}

void TRecoveryWriter::Remove(const QString& path) {
  RemoveRecoveryFile(path);
  FSideFiles.clear();
}

// The side file that holds this very text already, among those written before or just now.
const TRecoveryWriter::TSideFile* TRecoveryWriter::Written(const TLineStore& text, const QList<TSideFile>& more) const {
  for (const QList<TSideFile>* files : {&FSideFiles, &more})
    for (const TSideFile& file : *files)
      if (file.Text.SameChunks(text)) return &file;
  return nullptr;
}

// A new side file, under a name not used before: the one the recovery file names now stays
// as it is until the recovery file names the new one.
std::optional<TRecoveryWriter::TSideFile> TRecoveryWriter::WriteSideFile(const QString& path, const TLineStore& text) {
  TSideFile written{text, SidePrefixOf(path) + QString::number(++FLastNumber) + kSideSuffix, 0};
  QSaveFile file(QFileInfo(path).dir().filePath(written.Name));
  if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
  KeepPrivate(file);
  QDataStream out(&file);
  out.setVersion(QDataStream::Qt_6_0);
  out << kSideMagic;
  written.Size = WriteText(text, out);
  if (out.status() != QDataStream::Ok || !file.commit()) return std::nullopt;
  return written;
}

// ---------------------------------------------------------------------------------------------
// Keeping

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
  FWriter.start([this, path = FPath] { FFiles.Remove(path); });
}

void TRecoveryKeeper::WriteInBackground() {
  if (!FComparison.UnsavedChanges() || !Claim()) return;
  FWritten = true;
  FWriter.start([this, path = FPath, sides = Snapshot()] { FFiles.Write(path, sides); });
}

void TRecoveryKeeper::WriteNow() {
  FDelay.stop();
  FWriter.waitForDone();
  if (!FComparison.UnsavedChanges() || !Claim()) return;
  FWritten = true;
  FFiles.Write(FPath, Snapshot());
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
