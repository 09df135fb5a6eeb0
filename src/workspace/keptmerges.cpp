/*
 * Stores merge resolutions as small JSON files, one per key, in the merges folder under the
 * application's data location, and reads them back. MergeKey hashes the three texts with their
 * encodings, and the ignore options, into a hex SHA-256 name. KeepResolutions writes the chunks
 * and their pieces under that name through QSaveFile with owner-only permissions, and
 * KeptResolutions parses them back, turning away any other format number. RemoveOldResolutions
 * deletes files by their modification time.
 */
#include "workspace/keptmerges.h"

#include "common/varnoqueerror.h"
#include "text/filewriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kFolder = QStringLiteral("merges");
const QString kSuffix = QStringLiteral(".merge");
// KeptResolutions turns away any file whose format value differs.
constexpr int kFormat = 1;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The key becomes part of the file name as it is; MergeKey yields hex digits only.
QString FileOf(const QString& key) { return KeptMergesFolder() + QLatin1Char('/') + key + kSuffix; }

QJsonObject PieceObject(const TKeptPiece& piece) {
  QJsonObject object{{QStringLiteral("side"), int(piece.Side)},
                     {QStringLiteral("start"), piece.Start},
                     {QStringLiteral("count"), piece.Count}};
  // Only typed pieces carry their text and break; others hold side, start and count.
  if (piece.Typed) {
    object.insert(QStringLiteral("typed"), *piece.Typed);
    object.insert(QStringLiteral("break"), piece.Break);
  }
  return object;
}

TKeptPiece PieceOf(const QJsonObject& object) {
  // Missing start and count read as -1 and the side is clamped to 0..255 before the cast; a piece
  // without "typed" has no text and break -1, a typed one without "break" gets -2.
  TKeptPiece piece{TMergeSide(std::clamp(object.value(QStringLiteral("side")).toInt(), 0, 255)),
                   object.value(QStringLiteral("start")).toInt(-1), object.value(QStringLiteral("count")).toInt(-1),
                   std::nullopt, -1};
  if (object.contains(QStringLiteral("typed"))) {
    piece.Typed = object.value(QStringLiteral("typed")).toString();
    piece.Break = object.value(QStringLiteral("break")).toInt(-2);
  }
  return piece;
}

}  // namespace

QString KeptMergesFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + kFolder;
}

QString MergeKey(const TMergeTexts& texts, const TDiffOptions& options) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const auto& text : texts) {
    // Each text with its length, so that no two sets of texts run together alike.
    const QByteArray head = text->Encoding().Name.toUtf8() + '\0' + QByteArray::number(text->Encoding().HasBOM) + '\0' +
                            QByteArray::number(text->Text().size()) + '\0';
    hash.addData(head);
    hash.addData(text->Text());
  }
  // The six ignore flags enter the hash in a fixed order, one "0" or "1" byte each; line filters
  // do not enter it.
  for (bool option : {options.IgnoreCase, options.IgnoreAllWhiteSpace, options.IgnoreWsAmount,
                      options.IgnoreLeadingWhiteSpace, options.IgnoreTrailingWhiteSpace, options.IgnoreBlankLines})
    hash.addData(QByteArrayView(option ? "1" : "0"));
  // Hex of the 32-byte digest: 64 lowercase characters, which serve as a file name.
  return QString::fromLatin1(hash.result().toHex());
}

bool KeepResolutions(const QString& key, const TResolutions& resolutions) {
  // Nothing to keep removes an earlier file instead of writing an empty one, and counts as
  // success.
  if (resolutions.empty()) {
    ForgetResolutions(key);
    return true;
  }
  QJsonArray chunks;
  for (const TChunkResolution& resolution : resolutions) {
    QJsonArray pieces;
    for (const TKeptPiece& piece : resolution.Pieces) pieces.append(PieceObject(piece));
    chunks.append(QJsonObject{{QStringLiteral("chunk"), resolution.Chunk},
                              {QStringLiteral("choice"), int(resolution.Choice)},
                              {QStringLiteral("pieces"), pieces}});
  }
  const QByteArray bytes =
      QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat}, {QStringLiteral("chunks"), chunks}}).toJson();
  try {
    // A thrown error here means the folder could not be had, and the call reports false before
    // writing.
    PrivateDataFolder(kFolder);
  } catch (const EVarnoqueError&) {
    return false;
  }
  QSaveFile file(FileOf(key));
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Set on the temporary file before writing, and again below on the committed file at the path.
  file.setPermissions(kOwnerOnly);
  // A short write or a failed commit leaves the earlier file at the path as it was.
  if (file.write(bytes) != bytes.size() || !file.commit()) return false;
  return QFile::setPermissions(FileOf(key), kOwnerOnly);
}

std::optional<TResolutions> KeptResolutions(const QString& key) {
  QFile file(FileOf(key));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // JSON that does not parse gives an empty object, whose missing format reads as 0 and is turned
  // away.
  const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  if (root.value(QStringLiteral("format")).toInt() != kFormat) return std::nullopt;
  TResolutions resolutions;
  for (const QJsonValue& value : root.value(QStringLiteral("chunks")).toArray()) {
    const QJsonObject object = value.toObject();
    // A missing chunk reads as -1; the choice is clamped to 0..255 before the cast.
    TChunkResolution resolution{object.value(QStringLiteral("chunk")).toInteger(-1),
                                TChunkChoice(std::clamp(object.value(QStringLiteral("choice")).toInt(), 0, 255)), {}};
    for (const QJsonValue& piece : object.value(QStringLiteral("pieces")).toArray())
      resolution.Pieces.push_back(PieceOf(piece.toObject()));
    resolutions.push_back(std::move(resolution));
  }
  // A file with no chunks counts as nothing kept.
  if (resolutions.empty()) return std::nullopt;
  return resolutions;
}

void ForgetResolutions(const QString& key) { QFile::remove(FileOf(key)); }

void RemoveOldResolutions(const QDateTime& now) {
  // E.g. with 30 days, a file last written 31 days before now is removed and one written 29 days
  // before is kept.
  const QDateTime limit = now.addDays(-KeptMergeDays);
  const QDir folder(KeptMergesFolder());
  // Hidden files are included; only names ending in .merge are touched.
  for (const QFileInfo& kept : folder.entryInfoList({QLatin1Char('*') + kSuffix}, QDir::Files | QDir::Hidden))
    if (kept.lastModified().toUTC() < limit) QFile::remove(kept.filePath());
}
