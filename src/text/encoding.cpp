#include "text/encoding.h"

#include "common/keptbytes.h"
#include "common/varnoqueerror.h"
#include "i18n/format.h"
#include "i18n/translations.h"
#include "text/asciiscan.h"
#include "text/filebytes.h"

#include <QtEndian>

#include <array>

namespace {

// What Windows-1252 puts at 0x80..0x9F; every other byte is its Latin-1 character. The five
// unassigned bytes stand for the C1 controls of the same number, as Windows decodes them.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Written for a character the code page cannot hold, as Windows does for this code page.
constexpr char AnsiReplacement = '?';

// The Windows-1252 byte for a UTF-16 code unit, or -1 when the code page lacks it.
int Cp1252Byte(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  for (std::size_t i = 0; i < Cp1252High.size(); ++i)
    if (Cp1252High[i] == unit) return int(0x80 + i);
  return -1;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The length of the character starting at i: 2 for a surrogate pair, 1 otherwise, 0 for a
// surrogate without its partner.
int CharacterLength(QStringView text, qsizetype i) {
  const char16_t unit = text[i].unicode();
  if (IsHighSurrogate(unit))
    return i + 1 < text.size() && IsLowSurrogate(text[i + 1].unicode()) ? 2 : 0;
  return IsLowSurrogate(unit) ? 0 : 1;
}

qsizetype FirstUnpairedSurrogate(QStringView text) {
  for (qsizetype i = 0; i < text.size();) {
    const int length = CharacterLength(text, i);
    if (length == 0) return i;
    i += length;
  }
  return -1;
}

// The text with every unpaired surrogate replaced, so that the file written can be read back;
// the text itself when it has none.
class TPairedText {
public:
  explicit TPairedText(QStringView text) : FView(text) {
    if (FirstUnpairedSurrogate(text) < 0) return;
    FRepaired = text.toString();
    for (qsizetype i = 0; i < FRepaired.size(); ++i) {
      const int length = CharacterLength(FRepaired, i);
      if (length == 0) FRepaired[i] = QChar(u'?');
      else i += length - 1;
    }
    FView = FRepaired;
  }
  TPairedText(const TPairedText&) = delete;  // the view may point into this object
  TPairedText& operator=(const TPairedText&) = delete;
  QStringView View() const { return FView; }

private:
  QStringView FView;
  QString FRepaired;
};

// The 1-based line of the file that holds the unit at the offset.
template <typename Unit>
qint64 LineNumberAt(const Unit* units, qsizetype offset) {
  qint64 line = 1;
  for (qsizetype i = 0; i < offset; ++i) {
    if (units[i] == Unit('\n')) ++line;
    else if (units[i] == Unit('\r') && !(i + 1 < offset && units[i + 1] == Unit('\n'))) ++line;
  }
  return line;
}

[[noreturn]] void FailDecoding(const char* format, const QString& fileName, qint64 line) {
  throw EVarnoqueError(
      FormatText(Translate(QString::fromUtf8(format)), {DisplayPath(fileName), line}));
}

class TAnsiEncoding : public TEncoding {
public:
  QByteArray GetPreamble() const override { return {}; }

  QString Decode(QByteArrayView bytes, const QString&) const override {
    QString text = QString::fromLatin1(bytes);
    for (QChar& c : text)
      if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) c = QChar(Cp1252High[c.unicode() - 0x80]);
    return text;
  }

  // A kept byte (from a UTF-8 side) is written as itself.
  QByteArray Encode(QStringView text) const override {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
      const int byte = ByteOf(text, i);
      bytes.append(byte < 0 ? AnsiReplacement : char(byte));
      if (CharacterLength(text, i) == 2) ++i;  // one replacement for the whole pair
    }
    return bytes;
  }

  bool CanEncode(QStringView text) const override {
    for (qsizetype i = 0; i < text.size(); ++i)
      if (ByteOf(text, i) < 0) return false;
    return true;
  }

private:
  static int ByteOf(QStringView text, qsizetype i) {
    return keptbytes::IsKeptByte(text, i) ? keptbytes::ByteOf(text[i].unicode()) : Cp1252Byte(text[i].unicode());
  }
};

class TUTF16Encoding : public TEncoding {
public:
  explicit TUTF16Encoding(bool bigEndian) : FBigEndian(bigEndian) {}

  QByteArray GetPreamble() const override {
    return FBigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
  }

  QString Decode(QByteArrayView bytes, const QString& fileName) const override {
    QString text(bytes.size() / 2, Qt::Uninitialized);
    if (FBigEndian) qFromBigEndian<char16_t>(bytes.data(), text.size(), text.data());
    else qFromLittleEndian<char16_t>(bytes.data(), text.size(), text.data());
    // A trailing odd byte or a surrogate without its partner is damage, not text.
    qsizetype bad = FirstUnpairedSurrogate(text);
    if (bad < 0 && bytes.size() % 2 != 0) bad = text.size();
    if (bad >= 0) FailDecoding("The file \"%s\" is not valid UTF-16 (line %d).", fileName,
                               LineNumberAt(text.utf16(), bad));
    return text;
  }

  QByteArray Encode(QStringView text) const override {
    const TPairedText paired(text);
    const QStringView units = paired.View();
    QByteArray bytes(units.size() * 2, Qt::Uninitialized);
    if (FBigEndian) qToBigEndian<char16_t>(units.utf16(), units.size(), bytes.data());
    else qToLittleEndian<char16_t>(units.utf16(), units.size(), bytes.data());
    return bytes;
  }

  bool CanEncode(QStringView text) const override { return FirstUnpairedSurrogate(text) < 0; }

private:
  bool FBigEndian;
};

}  // namespace

QByteArray TUTF8Encoding::GetPreamble() const { return QByteArray("\xEF\xBB\xBF", 3); }

// A byte-order mark that is part of the text is kept: the loader has removed the file's own.
QString TUTF8Encoding::Decode(QByteArrayView bytes, const QString&) const { return keptbytes::DecodeUtf8(bytes); }

QByteArray TUTF8Encoding::Encode(QStringView text) const { return keptbytes::EncodeUtf8(text); }

bool TUTF8Encoding::CanEncode(QStringView text) const {
  if (!keptbytes::HasSurrogate(text)) return true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int length = CharacterLength(text, i);
    if (length == 2) ++i;
    else if (length == 0 && !keptbytes::IsKeptByte(text, i)) return false;
  }
  return true;
}

const TEncoding& TEncoding::ANSI() {
  static const TAnsiEncoding encoding;
  return encoding;
}

const TEncoding& TEncoding::UTF8() {
  static const TUTF8Encoding encoding;
  return encoding;
}

const TEncoding& TEncoding::Unicode() {
  static const TUTF16Encoding encoding(false);
  return encoding;
}

const TEncoding& TEncoding::BigEndianUnicode() {
  static const TUTF16Encoding encoding(true);
  return encoding;
}
