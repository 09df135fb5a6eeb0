// Classification, encoding detection and loading of a file written from the input. Each answer is
// checked against a literal reading of the rules; a load either gives the lines of the whole file
// (UTF-8 bytes that do not decode kept as their own code units) with the line break after each, or
// fails with a message (damaged UTF-16) and leaves the lines as they were; and a loaded side
// written back in its encoding is the same file byte for byte.

#include "common/varnoqueerror.h"
#include "support/fuzzcheck.h"
#include "support/referencetext.h"
#include "support/scratchfile.h"
#include "text/textfile.h"

#include <QFile>

#include <bit>
#include <optional>

namespace {

constexpr qsizetype SampleSize = 4096;

TTextCheck ExpectedCheck(QByteArrayView sample) {
  const auto text = [](const char* reason) { return TTextCheck{true, QString::fromLatin1(reason)}; };
  if (sample.isEmpty()) return text("Empty file.");
  if (sample.startsWith("\xEF\xBB\xBF")) return text("UTF-8 BOM detected.");
  if (sample.startsWith("\xFF\xFE")) return text("UTF-16 LE BOM detected.");
  if (sample.startsWith("\xFE\xFF")) return text("UTF-16 BE BOM detected.");
  if (sample.contains('\0')) return {false, QStringLiteral("Contains null bytes -> binary.")};
  if (reference::MatchesUtf8Pattern(sample)) return text("Valid UTF-8 (no BOM).");
  // Control bytes other than NUL are text.
  return text("ANSI text (no binary sequences detected).");
}

TDetectedEncoding ExpectedEncoding(QByteArrayView bytes) {
  const auto detected = [](const TEncoding& encoding, bool bom, const char* name) {
    return TDetectedEncoding{&encoding, bom, QString::fromLatin1(name)};
  };
  if (bytes.startsWith("\xEF\xBB\xBF")) return detected(TEncoding::UTF8(), true, "UTF-8 with BOM");
  if (bytes.startsWith("\xFF\xFE")) return detected(TEncoding::Unicode(), true, "UTF-16 LE with BOM");
  if (bytes.startsWith("\xFE\xFF")) return detected(TEncoding::BigEndianUnicode(), true, "UTF-16 BE with BOM");
  bool sevenBit = !bytes.isEmpty();
  for (const char c : bytes) sevenBit = sevenBit && uchar(c) < 0x80;
  if (sevenBit) return detected(TEncoding::ANSI(), false, "ANSI/ASCII");
  // UTF-8 apart from a few stray bytes: at least as many multi-byte characters as stray bytes.
  const reference::TUtf8Count count = reference::CountUtf8(bytes);
  if (count.MultiByte > 0 && count.Stray <= count.MultiByte) return detected(TEncoding::UTF8(), false, "UTF-8");
  return detected(TEncoding::ANSI(), false, "ANSI");
}

bool SameEncoding(const TDetectedEncoding& a, const TDetectedEncoding& b) {
  return a.Encoding == b.Encoding && a.HasBOM == b.HasBOM && a.Name == b.Name;
}

// The ANSI code page gives one character per byte, keeps 7-bit bytes and the bytes A0 to FF as the
// characters of the same number, and writes every character it gave back as the same byte.
QString CheckedAnsiText(QByteArrayView bytes) {
  const QString text = TEncoding::ANSI().Decode(bytes, QString());
  FUZZ_CHECK(text.size() == bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const uchar byte = uchar(bytes[i]);
    const char16_t unit = text[i].unicode();
    if (byte < 0x80 || byte >= 0xA0) FUZZ_CHECK(unit == byte);
    else FUZZ_CHECK(unit >= 0x80 && (unit < 0xA0 || unit > 0xFF));
  }
  FUZZ_CHECK(TEncoding::ANSI().CanEncode(text));
  FUZZ_CHECK(TEncoding::ANSI().Encode(text) == bytes);
  return text;
}

// The text of the whole file after its byte-order mark, or nullopt when it must not decode.
std::optional<QString> ExpectedText(QByteArrayView bytes, const TDetectedEncoding& detected) {
  const QByteArrayView body = bytes.sliced(detected.HasBOM ? detected.Encoding->GetPreamble().size() : 0);
  if (detected.Encoding == &TEncoding::UTF8()) return reference::DecodeUtf8Keeping(body);
  if (detected.Encoding == &TEncoding::Unicode()) return reference::DecodeUtf16Strict(body, false);
  if (detected.Encoding == &TEncoding::BigEndianUnicode()) return reference::DecodeUtf16Strict(body, true);
  return CheckedAnsiText(body);
}

// The kinds of line break in a text: CR LF, lone LF and lone CR, one bit each.
int LineBreakKinds(const QString& text) {
  int kinds = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      kinds |= 1;
      ++i;
    } else if (text[i] == u'\n') {
      kinds |= 2;
    } else if (text[i] == u'\r') {
      kinds |= 4;
    }
  }
  return kinds;
}

TLineBreakStyle ExpectedLineBreaks(const QString& text) {
  TLineBreakStyle style;
  if (text.isEmpty()) return style;
  style.FinalBreak = text.endsWith(u'\n') || text.endsWith(u'\r');
  const qsizetype lf = text.indexOf(u'\n');
  const qsizetype cr = text.indexOf(u'\r');
  if (cr >= 0 && (lf < 0 || cr < lf)) style.Break = cr + 1 == lf ? lbCRLF : lbCR;
  style.Mixed = std::popcount(unsigned(LineBreakKinds(text))) > 1;
  return style;
}

struct TLoaded {
  TSideText Text;
  TTextFormat Format;
};

QStringList BreaksOf(const TSideText& text) {
  QStringList breaks;
  for (qsizetype i = 0; i < text.size(); ++i) breaks.append(LineBreakText(text.BreakOf(i)).toString());
  return breaks;
}

// The loaded lines, or nullopt when the load failed (as it must for damaged text); the failure's
// message is kept.
std::optional<TLoaded> CheckedLoad(const QString& path, const TDetectedEncoding& expectedEncoding,
                                   const std::optional<QString>& expectedText, std::optional<QString>& failure) {
  const TSideText untouched({QStringLiteral("lines before the load")}, TLineBreakStyle());
  TSideText text = untouched;
  try {
    const TTextFormat loaded = LoadTextFile(path, text);
    FUZZ_CHECK_MSG(expectedText.has_value(), QStringLiteral("damaged text loaded as ") + loaded.Encoding.Name);
    FUZZ_CHECK(SameEncoding(loaded.Encoding, expectedEncoding));
    FUZZ_CHECK(text.Lines() == reference::SplitLines(*expectedText));
    FUZZ_CHECK(BreaksOf(text) == reference::LineBreaksOf(*expectedText));
    FUZZ_CHECK(loaded.LineBreaks == ExpectedLineBreaks(*expectedText));
    FUZZ_CHECK(text.Style() == loaded.LineBreaks);
    return TLoaded{text, loaded};
  } catch (const EVarnoqueError& error) {
    FUZZ_CHECK_MSG(!expectedText.has_value(), error.Message());
    FUZZ_CHECK(!error.Message().isEmpty());
    FUZZ_CHECK(text == untouched);
    failure = error.Message();
    return std::nullopt;
  }
}

// The file read as UTF-8 for the headless command: the same text and format as the lines loaded,
// or the same failure.
void CheckReadAsUtf8(const QString& path, const std::optional<TLoaded>& loaded, const std::optional<QString>& failure) {
  try {
    const TUtf8Text utf8 = LoadTextFileAsUtf8(path);
    FUZZ_CHECK_MSG(loaded.has_value(), QStringLiteral("damaged text read as UTF-8"));
    FUZZ_CHECK(SameEncoding(utf8.Format.Encoding, loaded->Format.Encoding));
    FUZZ_CHECK(utf8.Format.LineBreaks == loaded->Format.LineBreaks);
    FUZZ_CHECK(SplitLines(reference::DecodeUtf8Keeping(utf8.Text)) == loaded->Text.Lines());
  } catch (const EVarnoqueError& error) {
    FUZZ_CHECK_MSG(!loaded.has_value() && failure == error.Message(), error.Message());
  }
}

// A side written back as it would be saved is the file it was read from, byte for byte.
void CheckWrittenBack(const TLoaded& loaded, QByteArrayView original) {
  const TDetectedEncoding& detected = loaded.Format.Encoding;
  static const TUTF8NoBOMEncoding utf8NoBom;
  const bool plainUtf8 = detected.Encoding == &TEncoding::UTF8() && !detected.HasBOM;
  const TEncoding& encoder = plainUtf8 ? utf8NoBom : *detected.Encoding;
  FUZZ_CHECK(encoder.CanEncode(loaded.Text.Lines().join(QString())));
  const QString path = ScratchPath(QStringLiteral("written.txt"));
  WriteTextFile(path, loaded.Text, encoder);
  QFile written(path);
  FUZZ_CHECK(written.open(QIODevice::ReadOnly));
  FUZZ_CHECK_MSG(written.readAll() == original, QStringLiteral("a side saved unchanged is another file"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QByteArrayView view(bytes);
  FUZZ_CHECK(IsValidUtf8(bytes.constData(), bytes.size()) == reference::MatchesUtf8Pattern(view));
  if (!bytes.isEmpty())
    FUZZ_CHECK(IsValidUtf8(bytes.constData(), bytes.size() - 1) == reference::MatchesUtf8Pattern(view.chopped(1)));

  const QString path = WriteScratchFile(QStringLiteral("side.txt"), bytes);
  const TTextCheck check = IsTextFile(path);
  const TTextCheck expectedCheck = ExpectedCheck(view.first(std::min(view.size(), SampleSize)));
  FUZZ_CHECK_MSG(check.IsText == expectedCheck.IsText && check.Reason == expectedCheck.Reason, check.Reason);

  const TDetectedEncoding expectedEncoding = ExpectedEncoding(view);
  FUZZ_CHECK(SameEncoding(DetectEncodingOfBytes(view), expectedEncoding));
  FUZZ_CHECK(SameEncoding(DetectEncoding(path), expectedEncoding));

  const std::optional<QString> text = ExpectedText(view, expectedEncoding);
  std::optional<QString> failure;
  const std::optional<TLoaded> loaded = CheckedLoad(path, expectedEncoding, text, failure);
  CheckReadAsUtf8(path, loaded, failure);
  if (loaded) CheckWrittenBack(*loaded, view);
  return 0;
}
