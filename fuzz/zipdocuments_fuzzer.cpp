// The zip-based readers on any container bytes: damaged directories, bad offsets, entries that
// inflate far or lie about their size, encrypted entries. Each input is either refused with a
// message (EVarnoqueError) or read into text that holds the readers' line rules. The first byte
// chooses the format.

#include "common/varnoqueerror.h"
#include "readers/documentreader.h"
#include "support/documentcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const TDocumentFormat formats[] = {dfOpenDocument, dfWordprocessing, dfSpreadsheet, dfPresentation, dfEpub};
  const TDocumentFormat format = formats[data[0] % std::size(formats)];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  try {
    CheckDocumentText(ReadContainerText(bytes, format));
  } catch (const EVarnoqueError& error) {
    FUZZ_CHECK(!error.Message().isEmpty());
  }
  return 0;
}
