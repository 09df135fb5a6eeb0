/*
 * Reads the version page in two steps: DecodePageLines turns the bytes into lines, the first line
 * is read by ParseVersionLine, and NamedDigest and IssuedAt scan the lines after it. An entry
 * given twice makes the whole entry count as absent.
 */
#include "update/versionpage.h"

#include <QStringView>

namespace {

// Only space and tab count as blanks; other white space makes a number invalid.
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView TrimBlanks(QStringView text) {
  while (!text.isEmpty() && IsBlank(text.front())) text = text.sliced(1);
  while (!text.isEmpty() && IsBlank(text.back())) text.chop(1);
  return text;
}

// An optional sign and at least one ASCII digit, within the range of int.
std::optional<int> ParseDecimal(QStringView text) {
  // The sign is stripped only for the digit test, and toInt reads it: "+21" gives 21, while "+",
  // "2 1" and "" are rejected.
  const QStringView digits = !text.isEmpty() && (text.front() == u'+' || text.front() == u'-') ? text.sliced(1) : text;
  if (digits.isEmpty()) return std::nullopt;
  for (QChar c : digits)
    if (c < u'0' || c > u'9') return std::nullopt;
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  // A value outside the range of int fails here.
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

QStringList DecodePageLines(const QByteArray& body) {
  QByteArrayView bytes(body);
  // Skips the UTF-8 byte-order mark.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  const QString text = QString::fromUtf8(bytes);
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype k = 0; k < text.size(); ++k) {
    if (text[k] != u'\r' && text[k] != u'\n') continue;
    lines.append(text.mid(start, k - start));
    // CR LF is one break: "a\r\nb\n" gives {"a", "b"}, and "a\n\nb" gives {"a", "", "b"}.
    if (text[k] == u'\r' && k + 1 < text.size() && text[k + 1] == u'\n') ++k;
    start = k + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

QByteArray NamedDigest(const QStringList& lines, const QString& path) {
  QByteArray digest;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList words = lines[i].split(u' ', Qt::SkipEmptyParts);
    if (words.size() != 3 || words[0] != QLatin1String("sha256") || words[1] != path) continue;
    const QByteArray hex = words[2].toLatin1();
    const QByteArray bytes = QByteArray::fromHex(hex);
    // Exactly 64 hex characters are needed; the round trip through toHex rejects characters that
    // fromHex skips. A second matching line empties the result, even when it is malformed.
    if (hex.size() != 64 || bytes.size() != 32 || bytes.toHex() != hex.toLower() || !digest.isEmpty()) return {};
    digest = bytes;
  }
  return digest;
}

QStringList RemoveEmptyLines(QStringList lines) {
  lines.removeIf([](const QString& line) { return line.isEmpty(); });
  return lines;
}

QString DisplayVersionOf(const QString& versionText) {
  if (versionText.isEmpty()) return versionText;
  QString shown = versionText;
  shown.insert(shown.size() - 1, u'.');
  return shown;
}

std::optional<TVersionLine> ParseVersionLine(const QString& line) {
  const qsizetype slash = line.indexOf(u'/');
  if (slash < 0) return std::nullopt;
  // The first slash splits the line; a further slash stays in B and fails its parse.
  const QStringView newestText = TrimBlanks(QStringView(line).first(slash));
  const std::optional<int> newest = ParseDecimal(newestText);
  const std::optional<int> lowest = ParseDecimal(TrimBlanks(QStringView(line).sliced(slash + 1)));
  if (!newest || !lowest) return std::nullopt;
  // The display text comes from A as written, so "021" shows as "02.1".
  return TVersionLine{*newest, *lowest, DisplayVersionOf(newestText.toString())};
}

std::optional<QDateTime> IssuedAt(const QStringList& lines) {
  std::optional<QDateTime> issued;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList words = lines[i].split(u' ', Qt::SkipEmptyParts);
    if (words.size() != 2 || words[0] != QLatin1String("issued")) continue;
    const QDateTime time = QDateTime::fromString(words[1], Qt::ISODate);
    // A time without "Z", an invalid time, or a second "issued" line gives nullopt.
    if (issued || !time.isValid() || !words[1].endsWith(u'Z')) return std::nullopt;
    issued = time.toUTC();
  }
  return issued;
}
