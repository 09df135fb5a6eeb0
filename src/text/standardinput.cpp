/*
 * Turns the path "-" into a temporary file holding standard input's bytes, and records such copies
 * so that other code can tell them from the user's files. CopyStandardInputPath checks the two
 * paths, makes one copy and puts its path in place of "-". The constructor reads the input to its
 * end into the file and only then records its path; the destructor drops it. gCopies is shared
 * across threads under gCopiesLock.
 */
#include "text/standardinput.h"

#include "common/varnoqueerror.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "text/filebytes.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryFile>

namespace {

// The copies alive in this process.
QMutex gCopiesLock;
QStringList gCopies;

// Translates the message and fills its two %s with the display path and the device's error text.
[[noreturn]] void FailWith(const char* format, const QString& path, const QFileDevice& file) {
  throw EVarnoqueError(FormatText(Translate(QString::fromUtf8(format)), {DisplayPath(path), file.errorString()}));
}

}  // namespace

bool IsStandardInputPath(const QString& path) { return path == QLatin1String("-"); }

bool IsStandardInputCopy(const QString& path) {
  const QMutexLocker lock(&gCopiesLock);
  return !path.isEmpty() && gCopies.contains(path);
}

TStandardInputCopy::TStandardInputCopy(int descriptor)
    : FFile(std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("varnoque-stdin-XXXXXX")))) {
  // The temporary file is made new (never an existing one) and readable by its owner alone.
  if (!FFile->open()) FailWith("Cannot write the file \"%s\": %s", FFile->fileTemplate(), *FFile);
  QFile input;
  // DontCloseHandle leaves the descriptor open for the rest of the process.
  if (!input.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
    FailWith("Cannot open the file \"%s\": %s", QStringLiteral("-"), input);
  QByteArray block(64 * 1024, Qt::Uninitialized);
  for (;;) {
    // Zero means the end of the input; a write shorter than the read counts as a failure.
    const qint64 read = input.read(block.data(), block.size());
    if (read < 0) FailWith("Cannot read the file \"%s\": %s", QStringLiteral("-"), input);
    if (read == 0) break;
    if (FFile->write(block.constData(), read) != read) FailWith("Cannot write the file \"%s\": %s", FFile->fileName(), *FFile);
  }
  if (!FFile->flush()) FailWith("Cannot write the file \"%s\": %s", FFile->fileName(), *FFile);
  FFile->close();
  // Reached only when every step succeeded, so an exception leaves nothing recorded.
  const QMutexLocker lock(&gCopiesLock);
  gCopies.append(Path());
}

TStandardInputCopy::~TStandardInputCopy() {
  const QMutexLocker lock(&gCopiesLock);
  gCopies.removeOne(Path());
}

QString TStandardInputCopy::Path() const { return FFile->fileName(); }

std::unique_ptr<TStandardInputCopy> CopyStandardInputPath(QString& left, QString& right) {
  const bool fromLeft = IsStandardInputPath(left);
  const bool fromRight = IsStandardInputPath(right);
  if (fromLeft && fromRight)
    throw EVarnoqueError(Translate(QStringLiteral("Only one of the two paths can be \"-\" (standard input).")));
  if (!fromLeft && !fromRight) return nullptr;
  auto input = std::make_unique<TStandardInputCopy>();
  (fromLeft ? left : right) = input->Path();
  return input;
}
