#pragma once
// Reading the text of a document without a server: PDF through Poppler, OpenDocument text,
// spreadsheets and presentations, Office Open XML and EPUB through libzip and Qt's XML stream
// reader. The text keeps the document's structure as lines: one per paragraph, heading or list
// item; a table row's cells separated by TABs; a line naming each page, sheet, slide or section;
// footnotes and comments after their page or section. Nothing is written anywhere. Qt Core only.

#include <QString>

#include <atomic>
#include <functional>

enum TDocumentFormat {
  dfNone,
  dfPdf,
  dfOpenDocument,  // .odt .ods .odp and their templates .ott .ots .otp
  dfWordprocessing,  // .docx
  dfSpreadsheet,     // .xlsx
  dfPresentation,    // .pptx
  dfEpub,
};

// The format the built-in reader takes a file for, by its last extension (any letter case).
TDocumentFormat BuiltInFormatOf(const QString& path);

// What a reading is told and tells on the way: a flag the caller sets to stop it, and how far it
// is, from 0 to 100 (called on the reading's thread).
struct TReadControl {
  const std::atomic<bool>* Cancelled = nullptr;
  std::function<void(int percent)> Progress;
};

// Raised when the reading was cancelled; the text so far is dropped.
struct EReadCancelled {};

// The document's text; raises EVarnoqueError naming what is wrong (not a document of its format,
// damaged, encrypted, past a limit) and EReadCancelled when cancelled.
QString ReadDocumentText(const QString& path, const TReadControl& control = {});

// A zip container's text from its bytes, as ReadDocumentText reads a file of that format (for
// formats other than PDF).
QString ReadContainerText(const QByteArray& bytes, TDocumentFormat format, const TReadControl& control = {});
