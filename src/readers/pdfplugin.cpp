// The PDF plugin: Poppler's plain C++ binding (not its Qt one, which links Qt Gui), each page's
// text in reading order.

#include "readers/pdfplugin.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Poppler reports what it found wrong through one function for the whole process; the reading on
// this thread keeps the last report to name the fault.
thread_local std::string tLastComplaint;
void KeepComplaint(const std::string& message, void*) { tLastComplaint = message; }

void QuietPoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function(&KeepComplaint, nullptr); });
}

void CopyComplaint(char* complaint, std::size_t size) {
  if (size == 0) return;
  const std::size_t length = std::min(size - 1, tLastComplaint.size());
  std::memcpy(complaint, tLastComplaint.data(), length);
  complaint[length] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int VarnoqueReadPdf(const char* path, int maxPages, int* pageCount,
                                                                      char* complaint, std::size_t complaintSize,
                                                                      TPdfPageFn page, void* context) {
  QuietPoppler();
  tLastComplaint.clear();
  const std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
  CopyComplaint(complaint, complaintSize);
  if (!document) return poNotLoaded;
  if (document->is_locked()) return poLocked;
  const int pages = document->pages();
  *pageCount = pages;
  if (pages > maxPages) return poTooManyPages;
  for (int i = 0; i < pages; ++i) {
    const std::unique_ptr<poppler::page> current(document->create_page(i));
    // A page tree that claims more pages than it holds: the pages that are not there are not read.
    if (!current) continue;
    const poppler::ustring label = current->label();
    const poppler::ustring text = current->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout);
    if (!page(context, i, pages, reinterpret_cast<const char16_t*>(label.data()), label.size(),
              reinterpret_cast<const char16_t*>(text.data()), text.size()))
      return poStopped;
  }
  return poRead;
}
