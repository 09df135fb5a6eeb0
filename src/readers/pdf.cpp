// PDF through the plugin that holds Poppler (pdfplugin.h), loaded on the first PDF: a line naming
// each page (with its own label when it has one), then the page's lines in reading order.

#include "common/varnoqueerror.h"
#include "readers/documentlimits.h"
#include "readers/formats.h"
#include "readers/pdfplugin.h"
#include "i18n/format.h"
#include "i18n/translations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

namespace {

// The plugin beside the running program; none when it cannot be loaded, with the reason.
TReadPdfFn ReadPdfFunction(QString& failure) {
  static QMutex lock;
  static TReadPdfFn function = nullptr;
  static QString reason;
  QMutexLocker locker(&lock);
  if (!function && reason.isEmpty()) {
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    QLibrary library(QDir(folder).filePath(QStringLiteral("varnoque-pdf")));
    function = reinterpret_cast<TReadPdfFn>(library.resolve("VarnoqueReadPdf"));
    if (!function) reason = library.errorString();
  }
  failure = reason;
  return function;
}

[[noreturn]] void NotReadable(const QString& path, const QString& complaint) {
  QFile file(path);
  const bool pdfHeader = file.open(QIODevice::ReadOnly) && file.read(1024).contains("%PDF-");
  if (!pdfHeader)
    throw EVarnoqueError(Translate(QStringLiteral("The file is not a PDF document: it does not begin with a PDF header.")));
  throw EVarnoqueError(FormatText(Translate(QStringLiteral("The PDF document is damaged: %s")),
                                  {complaint.isEmpty() ? Translate(QStringLiteral("its structure cannot be read.")) : complaint}));
}

// The page's lines, trailing blanks and empty lines dropped.
bool AddPage(void* context, int index, int pageCount, const char16_t* label, std::size_t labelSize,
             const char16_t* text, std::size_t textSize) {
  auto& out = *static_cast<TStructuredText*>(context);
  try {
    out.Progress(100 * index / pageCount);
  } catch (const EReadCancelled&) {
    return false;
  }
  out.Place(QStringLiteral("Page"), index + 1, QString::fromUtf16(label, qsizetype(labelSize)));
  const QString page = QString::fromUtf16(text, qsizetype(textSize));
  for (QStringView line : QStringView(page).split(u'\n')) {
    out.Text(line.trimmed().toString().remove(u'\f'));
    out.Break();
  }
  return true;
}

}  // namespace

void ReadPdf(const QString& path, TStructuredText& out) {
  QString failure;
  const TReadPdfFn readPdf = ReadPdfFunction(failure);
  if (!readPdf)
    throw EVarnoqueError(FormatText(Translate(QStringLiteral("The PDF reader cannot be loaded: %s")), {failure}));
  int pages = 0;
  char complaint[512] = {};
  // The text's own limit raises inside the callback: Poppler's frames are left by the return.
  std::exception_ptr raised;
  struct TContext {
    TStructuredText* Out;
    std::exception_ptr* Raised;
  } context{&out, &raised};
  const auto page = [](void* data, int index, int count, const char16_t* label, std::size_t labelSize,
                       const char16_t* text, std::size_t textSize) {
    auto& c = *static_cast<TContext*>(data);
    try {
      return AddPage(c.Out, index, count, label, labelSize, text, textSize);
    } catch (...) {
      *c.Raised = std::current_exception();
      return false;
    }
  };
  const int outcome = readPdf(QFile::encodeName(path).constData(), documentlimits::kMaxPages, &pages, complaint,
                              sizeof complaint, page, &context);
  if (raised) std::rethrow_exception(raised);
  switch (outcome) {
    case poNotLoaded: NotReadable(path, QString::fromLocal8Bit(complaint));
    case poLocked:
      throw EVarnoqueError(Translate(QStringLiteral("The PDF document is encrypted with a password; it cannot be read.")));
    case poTooManyPages:
      throw EVarnoqueError(FormatText(Translate(QStringLiteral("The PDF document has %d pages; at most %d are read.")),
                                      {qlonglong(pages), qlonglong(documentlimits::kMaxPages)}));
    case poStopped: throw EReadCancelled();
    default: break;
  }
}
