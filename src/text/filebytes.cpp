#include "text/filebytes.h"

#include "common/varnoqueerror.h"
#include "i18n/format.h"
#include "i18n/translations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

[[noreturn]] void FailWith(const char* format, const QString& path, const QFile& file) {
  throw EVarnoqueError(
      FormatText(Translate(QString::fromUtf8(format)), {DisplayPath(path), file.errorString()}));
}

constexpr qint64 kProgressPiece = 4 * 1024 * 1024;

}  // namespace

QString DisplayPath(const QString& path) { return QDir::toNativeSeparators(path); }

bool IsReadableFile(const QString& path) {
  return QFileInfo(path).isFile() || path == QLatin1String("/dev/null");
}

qint64 FirstDifferingByte(const QString& leftPath, const QString& rightPath) {
  constexpr qint64 kBlock = 64 * 1024;
  QFile left(leftPath), right(rightPath);
  for (auto [file, path] : {std::pair{&left, &leftPath}, std::pair{&right, &rightPath}})
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) FailWith("Cannot open the file \"%s\": %s", *path, *file);
  QByteArray leftBlock(kBlock, Qt::Uninitialized), rightBlock(kBlock, Qt::Uninitialized);
  for (qint64 offset = 0;;) {
    const qint64 leftCount = left.read(leftBlock.data(), kBlock);
    const qint64 rightCount = right.read(rightBlock.data(), kBlock);
    if (leftCount < 0) FailWith("Cannot read the file \"%s\": %s", leftPath, left);
    if (rightCount < 0) FailWith("Cannot read the file \"%s\": %s", rightPath, right);
    const qint64 common = std::min(leftCount, rightCount);
    const auto mismatch = std::mismatch(leftBlock.cbegin(), leftBlock.cbegin() + common, rightBlock.cbegin());
    if (mismatch.first != leftBlock.cbegin() + common) return offset + (mismatch.first - leftBlock.cbegin());
    if (leftCount != rightCount) return offset + common;
    if (leftCount == 0) return -1;
    offset += common;
  }
}

bool FileBytesDiffer(const QString& leftPath, const QString& rightPath) {
  return QFileInfo(leftPath).size() != QFileInfo(rightPath).size() || FirstDifferingByte(leftPath, rightPath) >= 0;
}

QByteArray ReadFileBytes(const QString& path, qint64 maxBytes, const TReadProgress& progress) {
  QFile file(path);
  // Unbuffered: the bytes go straight into the result, without a second copy.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    FailWith("Cannot open the file \"%s\": %s", path, file);
  // The size the file has now is read into a buffer of exactly that size (a plain readAll would
  // give it room to grow); what a file still growing adds is read after it.
  const qint64 expected = maxBytes < 0 ? file.size() : std::min(file.size(), maxBytes);
  QByteArray bytes(expected, Qt::Uninitialized);
  // With a listener the file is read in pieces, so that it hears of each.
  const qint64 piece = progress ? kProgressPiece : expected;
  qint64 got = 0;
  for (qint64 read; got < expected && (read = file.read(bytes.data() + got, std::min(piece, expected - got))) > 0;) {
    got += read;
    if (progress) progress(got);
  }
  bytes.truncate(got);
  if (got == expected && (maxBytes < 0 || got < maxBytes))
    bytes += maxBytes < 0 ? file.readAll() : file.read(maxBytes - got);
  if (file.error() != QFileDevice::NoError) FailWith("Cannot read the file \"%s\": %s", path, file);
  return bytes;
}
