#pragma once
// The interface of the PDF plugin (`varnoque-pdf`, beside the program): Poppler is loaded only
// when a PDF is read, so that neither program pays for loading it at every start. Plain C types:
// the plugin and the reader meet through dlopen.

#include <cstddef>

extern "C" {

enum TPdfOutcome {
  poRead = 0,
  poNotLoaded = 1,    // Poppler cannot read the document; the complaint says why, when it said
  poLocked = 2,       // encrypted with a password
  poTooManyPages = 3, // more pages than allowed; the page count is set
  poStopped = 4,      // the page callback asked to stop
};

// Called for each page in order with its label and text (UTF-16); returns false to stop.
typedef bool (*TPdfPageFn)(void* context, int index, int pageCount, const char16_t* label, std::size_t labelSize,
                           const char16_t* text, std::size_t textSize);

// Reads the PDF at path (a local 8-bit file name) page by page. complaint receives Poppler's last
// report, NUL-terminated, cut to complaintSize.
typedef int (*TReadPdfFn)(const char* path, int maxPages, int* pageCount, char* complaint, std::size_t complaintSize,
                          TPdfPageFn page, void* context);

int VarnoqueReadPdf(const char* path, int maxPages, int* pageCount, char* complaint, std::size_t complaintSize,
                    TPdfPageFn page, void* context);
}
