#pragma once
// Content classification, encoding detection, loading a file into lines and writing a side back.

#include "text/encoding.h"
#include "text/filebytes.h"
#include "text/filewriter.h"
#include "text/linebreaks.h"
#include "text/sidetext.h"

#include <QStringList>

// Whether a file's beginning looks like text, and the rule that decided.
struct TTextCheck {
  bool IsText = false;
  QString Reason;
};

// Raises EVarnoqueError when the file exists but cannot be opened or read.
TTextCheck IsTextFile(const QString& path);

// The bytes are well-formed UTF-8 by the lead/continuation pattern and hold a multi-byte sequence.
bool IsValidUtf8(const char* bytes, qint64 count);

struct TDetectedEncoding {
  const TEncoding* Encoding = &TEncoding::ANSI();
  bool HasBOM = false;
  QString Name = QStringLiteral("ANSI/ASCII");
};

// A byte-order mark decides; then 7-bit text is "ANSI/ASCII"; text with at least as many
// well-formed UTF-8 multi-byte characters as bytes that belong to none is "UTF-8" (those bytes
// are kept); anything else is "ANSI".
TDetectedEncoding DetectEncodingOfBytes(QByteArrayView bytes);
TDetectedEncoding DetectEncoding(const QString& path);

// What loading learned about a file besides its lines: how to write them back.
struct TTextFormat {
  TDetectedEncoding Encoding;
  TLineBreakStyle LineBreaks;
};

// Replaces the text with the file's lines and their line breaks; raises EVarnoqueError on a read or
// decoding failure (the text is then left unchanged). Bytes of a UTF-8 file that do not decode
// are kept (common/keptbytes.h). The lines are parts of a few large blocks of text, each block
// alive while any of its lines is (see SplitAsciiLines): a line kept for long, apart from its
// side, is better copied.
// With a storage, the lines are views into the decoded text that the storage then holds: no line
// of its own is allocated, but no line may outlive the storage. For a process that keeps the sides
// until it ends, as the headless command does.
TTextFormat LoadTextFile(const QString& path, TSideText& text, QString* storage = nullptr);

// A file's text as UTF-8, without its byte-order mark, and its format.
struct TUtf8Text {
  QByteArray Text;
  TTextFormat Format;
  quint64 Digest = 0;  // of the file's bytes (ContentDigest)
};

// A digest of a file's bytes, to tell whether a file touched on disk still holds the bytes it
// held: equal bytes give equal digests within one run of the program.
quint64 ContentDigest(QByteArrayView bytes);

// Reads a file as LoadTextFile does (the same encodings, the same failures), but keeps its text as
// UTF-8 in one buffer instead of splitting it into lines: a 7-bit or UTF-8 file is its own bytes
// (bytes that do not decode included), any other is converted. For a process that only compares
// and prints. Progress hears of the bytes read.
TUtf8Text LoadTextFileAsUtf8(const QString& path, const TReadProgress& progress = {});

// Splits text at CR LF, lone LF and lone CR; a final line break adds no empty line.
QStringList SplitLines(QStringView text);
// The same, each line with its break.
TSideText SplitSideText(QStringView text);
// The same for 7-bit text, as LoadTextFile keeps a file's lines: in blocks of about blockBytes
// characters (0: the loader's own size), each line a part of its block that keeps the block
// alive, rather than a memory block of its own.
QStringList SplitAsciiLines(QByteArrayView bytes, qsizetype blockBytes = 0);

// Writes the bytes as the file's content, keeping what the file was (WriteFileKeepingProperties);
// raises EVarnoqueError on failure.
void WriteFileBytes(const QString& path, QByteArrayView bytes);

// The last line of lines written in one style ends with a line break: when the style has one, and
// when the last line is empty, so that it reads back as a line.
bool WritesFinalBreak(const QStringList& lines, const TLineBreakStyle& lineBreaks);

// Writes the preamble, then every line followed by its own line break, encoded with the encoder,
// keeping what the file was (WriteFileKeepingProperties): a failed write leaves the previous file
// intact. Raises EVarnoqueError on failure.
void WriteTextFile(const QString& path, const TSideText& text, const TEncoding& encoder);
