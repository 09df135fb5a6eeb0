/*
 * Opens a zip container from a file or from memory through libzip and hands out its parts inflated
 * into QByteArrays. Every library failure becomes an EVarnoqueError with a translated message.
 * OpenFile and OpenBytes share OpenSource, which tells a truncated container and a non-zip file
 * apart from other damage; the constructor then caps the entry count. Part adds every inflated
 * byte to FInflated, so the overall limit is shared by all parts read from one archive.
 */
#include "readers/ziparchive.h"

#include "common/varnoqueerror.h"
#include "readers/documentlimits.h"
#include "i18n/format.h"
#include "i18n/translations.h"

#include <QFile>
#include <QStringList>

#include <zip.h>

namespace {
QString LibraryMessage(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

[[noreturn]] void Damaged(const QString& why) {
  throw EVarnoqueError(
      FormatText(Translate(QStringLiteral("The document's zip container is damaged: %s")), {why}));
}

[[noreturn]] void TooLarge(const QString& part) {
  throw EVarnoqueError(FormatText(
      Translate(QStringLiteral("The part \"%s\" inflates past %d MB; the document is refused as a zip bomb.")),
      {part, qlonglong(documentlimits::kMaxEntryBytes >> 20)}));
}

zip* OpenSource(zip_source_t* source, zip_error_t* error, const QByteArray& head) {
  if (!source) Damaged(LibraryMessage(error));
  // On success the archive owns the source; only on failure must the source be freed here.
  zip* archive = zip_open_from_source(source, ZIP_RDONLY, error);
  if (!archive) {
    zip_source_free(source);
    // A container cut short keeps its first entry but lost its directory at the end.
    if (zip_error_code_zip(error) == ZIP_ER_NOZIP && head.startsWith("PK\x03\x04"))
      Damaged(Translate(QStringLiteral("its directory of entries at the end is missing; the file may be cut short.")));
    // A file with no directory and no zip head is not a container at all, and gets its own
    // message.
    if (zip_error_code_zip(error) == ZIP_ER_NOZIP)
      throw EVarnoqueError(Translate(QStringLiteral("The file is not a zip container, as the format's documents are.")));
    Damaged(LibraryMessage(error));
  }
  return archive;
}
}  // namespace

void TZipArchive::TClose::operator()(zip* archive) const {
  // Nothing is written back: the container is only read.
  zip_discard(archive);
}

// FBytes is declared before FArchive, so the archive is discarded before the bytes it reads are
// released. The count test runs with FArchive already built, so a refused archive is still
// discarded while the exception unwinds.
TZipArchive::TZipArchive(zip* archive, QByteArray bytes) : FBytes(std::move(bytes)), FArchive(archive) {
  if (zip_get_num_entries(archive, 0) > documentlimits::kMaxEntries)
    throw EVarnoqueError(FormatText(
        Translate(QStringLiteral("The zip container holds more than %d entries; the document is refused.")),
        {qlonglong(documentlimits::kMaxEntries)}));
}

TZipArchive TZipArchive::OpenFile(const QString& path) {
  // Office keeps a document encrypted with a password in its older compound file, not in a zip.
  QFile file(path);
  // Only the first eight bytes are read. A file that cannot be opened gives an empty head, and the
  // failure is left to libzip when it opens the path itself.
  const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(8) : QByteArray();
  // A head equal to the compound file signature is refused before libzip sees the file, with a
  // message of its own.
  if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
    throw EVarnoqueError(Translate(QStringLiteral(
        "The document is encrypted with a password, or saved in Office's older binary format; it cannot be read.")));
  file.close();
  zip_error_t error;
  zip_error_init(&error);
  // The path goes in the file system's encoding; start 0 and length -1 take the whole file.
  zip_source_t* source = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &error);
  return TZipArchive(OpenSource(source, &error, head));
}

TZipArchive TZipArchive::OpenBytes(const QByteArray& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The freep argument 0 keeps libzip from freeing the QByteArray's buffer.
  zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
  // The buffer is borrowed: the archive keeps the bytes alive.
  zip* archive = OpenSource(source, &error, bytes.left(8));
  return TZipArchive(archive, bytes);
}

std::optional<QByteArray> TZipArchive::Part(const QString& name) {
  const QByteArray wanted = name.toUtf8();
  // ZIP_FL_NOCASE matches the name in any letter case; a negative index means the container lacks
  // the part.
  const zip_int64_t index = zip_name_locate(FArchive.get(), wanted.constData(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(FArchive.get(), zip_uint64_t(index), 0, &stat) != 0) Damaged(QString::fromLocal8Bit(zip_strerror(FArchive.get())));
  // Encryption is refused only when the stat reports the method as valid.
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
    throw EVarnoqueError(Translate(QStringLiteral("The document is encrypted with a password; it cannot be read.")));
  zip_file_t* file = zip_fopen_index(FArchive.get(), zip_uint64_t(index), 0);
  if (!file) Damaged(QString::fromLocal8Bit(zip_strerror(FArchive.get())));
  QByteArray bytes;
  // The announced size may lie: the part is read in pieces and stopped at the limit.
  char piece[64 * 1024];
  for (;;) {
    // A negative count is a read error: the file is closed before the throw, so no handle stays
    // open.
    const zip_int64_t read = zip_fread(file, piece, sizeof piece);
    if (read < 0) {
      const QString why = QString::fromLocal8Bit(zip_file_strerror(file));
      zip_fclose(file);
      Damaged(name + QStringLiteral(": ") + why);
    }
    if (read == 0) break;
    FInflated += read;
    // The test comes before the append, so a part never grows past its limit. FInflated keeps
    // counting across every Part call on this archive.
    if (bytes.size() + read > documentlimits::kMaxEntryBytes || FInflated > documentlimits::kMaxInflatedBytes) {
      zip_fclose(file);
      TooLarge(name);
    }
    bytes.append(piece, qsizetype(read));
  }
  zip_fclose(file);
  return bytes;
}

QByteArray TZipArchive::RequiredPart(const QString& name) {
  std::optional<QByteArray> part = Part(name);
  if (!part) Damaged(FormatText(Translate(QStringLiteral("the part \"%s\" is missing.")), {name}));
  return *part;
}

// Example: from "word/document.xml" the target "../media/a.xml" starts from [word]. ".." removes
// "word", then "media" and "a.xml" are added, giving "media/a.xml". A leading "/" starts from an
// empty list. ".." at the root is dropped, so the result never climbs above the container.
QString ResolvePartPath(const QString& fromPart, const QString& target) {
  QStringList parts;
  if (!target.startsWith(u'/')) {
    parts = fromPart.split(u'/');
    parts.removeLast();
  }
  for (const QString& piece : target.split(u'/', Qt::SkipEmptyParts)) {
    if (piece == QLatin1String(".")) continue;
    if (piece == QLatin1String("..")) {
      if (!parts.isEmpty()) parts.removeLast();
      continue;
    }
    parts.append(piece);
  }
  return parts.join(u'/');
}
