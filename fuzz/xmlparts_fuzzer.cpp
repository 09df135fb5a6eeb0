// The XML walks of the readers on any XML: the input is the main part of a document (content.xml,
// word/document.xml, a sheet, a slide, a book's chapter), put into a container whose other parts
// are fixed, so that the walks see malformed, deep, repeated and odd XML rather than zip faults.
// The first byte chooses the format; the text keeps the readers' line rules, or the part is
// refused with a message.

#include "common/varnoqueerror.h"
#include "readers/documentreader.h"
#include "support/documentcheck.h"

#include <QList>
#include <QPair>

#include <zip.h>

#include <cstddef>
#include <cstdint>

namespace {

using TParts = QList<QPair<const char*, QByteArray>>;

const QByteArray kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

QByteArray Rels(const QByteArray& type, const QByteArray& target) {
  return "<Relationships><Relationship Id=\"rId1\" Type=\"" + kRels + "/" + type + "\" Target=\"" + target +
         "\"/></Relationships>";
}

TParts PartsAround(TDocumentFormat format, const QByteArray& xml) {
  switch (format) {
    case dfWordprocessing:
      return {{"word/document.xml", xml}, {"word/_rels/document.xml.rels", Rels("footnotes", "footnotes.xml")},
              {"word/footnotes.xml", xml}};
    case dfSpreadsheet:
      return {{"xl/workbook.xml", "<workbook xmlns:r=\"" + kRels + "\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
              {"xl/_rels/workbook.xml.rels", Rels("worksheet", "worksheets/sheet1.xml")},
              {"xl/worksheets/sheet1.xml", xml}};
    case dfPresentation:
      return {{"ppt/presentation.xml", "<presentation xmlns:r=\"" + kRels + "\"><sldIdLst><sldId r:id=\"rId1\"/></sldIdLst></presentation>"},
              {"ppt/_rels/presentation.xml.rels", Rels("slide", "slides/slide1.xml")},
              {"ppt/slides/slide1.xml", xml}};
    case dfEpub:
      return {{"META-INF/container.xml", "<container><rootfiles><rootfile full-path=\"b.opf\"/></rootfiles></container>"},
              {"b.opf", "<package><manifest><item id=\"c\" href=\"c.xhtml\"/></manifest><spine><itemref idref=\"c\"/></spine></package>"},
              {"c.xhtml", xml}};
    default:
      return {{"content.xml", xml}};
  }
}

// The parts stored, uncompressed, in a container in memory.
QByteArray Container(const TParts& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  for (const auto& [name, bytes] : parts) {
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    const zip_int64_t index = zip_file_add(archive, name, source, 0);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
  }
  zip_close(archive);
  QByteArray container;
  if (zip_source_open(buffer) == 0) {
    zip_source_seek(buffer, 0, SEEK_END);
    container.resize(qsizetype(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, container.data(), zip_uint64_t(container.size()));
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return container;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const TDocumentFormat formats[] = {dfOpenDocument, dfWordprocessing, dfSpreadsheet, dfPresentation, dfEpub};
  const TDocumentFormat format = formats[data[0] % std::size(formats)];
  const QByteArray xml(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const QByteArray container = Container(PartsAround(format, xml));
  FUZZ_CHECK(!container.isEmpty());
  try {
    CheckDocumentText(ReadContainerText(container, format));
  } catch (const EVarnoqueError& error) {
    // Every refusal of a well-formed container names the part or what is wrong.
    FUZZ_CHECK(!error.Message().isEmpty());
  }
  return 0;
}
