// PDF through Poppler's plain C++ binding (not its Qt one, which links Qt Gui: the headless
// program loads Qt Core and Network only). Each page's text in reading order, one line per line
// of the page, after a line naming the page (its own label when it has one).

#include "common/varnoqueerror.h"
#include "readers/documentlimits.h"
#include "readers/formats.h"
#include "i18n/format.h"
#include "i18n/translations.h"

#include <QFile>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <memory>
#include <mutex>

namespace {

QString FromPoppler(const poppler::ustring& text) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()), qsizetype(text.size()));
}

// Poppler reports what it found wrong through one function for the whole process; the reading on
// this thread keeps the last report to name the fault.
thread_local QString tLastComplaint;
void KeepComplaint(const std::string& message, void*) { tLastComplaint = QString::fromStdString(message); }

void QuietPoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function(&KeepComplaint, nullptr); });
}

[[noreturn]] void NotReadable(const QString& path) {
  QFile file(path);
  const bool pdfHeader = file.open(QIODevice::ReadOnly) && file.read(1024).contains("%PDF-");
  if (!pdfHeader)
    throw EVarnoqueError(Translate(QStringLiteral("The file is not a PDF document: it does not begin with a PDF header.")));
  const QString complaint = tLastComplaint.isEmpty() ? Translate(QStringLiteral("its structure cannot be read.")) : tLastComplaint;
  throw EVarnoqueError(FormatText(Translate(QStringLiteral("The PDF document is damaged: %s")), {complaint}));
}

// The page's lines, trailing blanks and empty lines dropped.
void AddPageText(const QString& text, TStructuredText& out) {
  for (QStringView line : QStringView(text).split(u'\n')) {
    out.Text(line.trimmed().toString().remove(u'\f'));
    out.Break();
  }
}

}  // namespace

void ReadPdf(const QString& path, TStructuredText& out) {
  QuietPoppler();
  tLastComplaint.clear();
  const std::unique_ptr<poppler::document> document(poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
  if (!document) NotReadable(path);
  if (document->is_locked())
    throw EVarnoqueError(Translate(QStringLiteral("The PDF document is encrypted with a password; it cannot be read.")));
  const int pages = document->pages();
  if (pages > documentlimits::kMaxPages)
    throw EVarnoqueError(FormatText(
        Translate(QStringLiteral("The PDF document has %d pages; at most %d are read.")),
        {qlonglong(pages), qlonglong(documentlimits::kMaxPages)}));
  for (int i = 0; i < pages; ++i) {
    out.Progress(100 * i / pages);
    const std::unique_ptr<poppler::page> page(document->create_page(i));
    out.Place(QStringLiteral("Page"), i + 1, page ? FromPoppler(page->label()) : QString());
    if (page) AddPageText(FromPoppler(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout)), out);
  }
}
