#pragma once
// The version page of the start-up check: UTF-8 text whose first line reads A/B, the newest
// available version and the lowest version still allowed, each as ten times the version. Later
// lines name the digests of the changes page and of the installer.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

struct TVersionLine {
  int Newest = 0;
  int Lowest = 0;
  QString DisplayVersion;  // the newest version for people: "21" shows as "2.1"
  friend bool operator==(const TVersionLine&, const TVersionLine&) = default;
};

// A later line of the version page "sha256 PATH HEX" names the SHA-256 digest of a file of the
// server, so that the signature of the version page vouches for the file as well. The digest's 32
// bytes for the path; empty when the page names none (or names it twice).
QByteArray NamedDigest(const QStringList& lines, const QString& path);

// The line "issued 2026-12-14T10:00:00Z" of the version page: when the maker signed it, in UTC.
// nullopt when the page names no such time, or names it twice.
std::optional<QDateTime> IssuedAt(const QStringList& lines);

// UTF-8 text (a leading byte-order mark skipped) split at CR LF, LF or CR; a final line break
// adds no line.
QStringList DecodePageLines(const QByteArray& body);

// Removes the lines of length 0; a line of blanks stays.
QStringList RemoveEmptyLines(QStringList lines);

// A is the text before the first "/", B the text after it; both must be decimal integers,
// blanks around them allowed. nullopt when either is not.
std::optional<TVersionLine> ParseVersionLine(const QString& line);

// "21" gives "2.1", "105" gives "10.5", "5" gives ".5".
QString DisplayVersionOf(const QString& versionText);
