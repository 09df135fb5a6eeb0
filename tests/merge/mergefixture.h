#pragma once
// Small merges for the tests: three texts from their bytes, and markers labelled L, B and R.

#include "merge/mergedocument.h"

#include <QByteArray>

#include <string>

inline TMergeTexts Texts(const QByteArray& local, const QByteArray& base, const QByteArray& remote) {
  TMergeTexts texts;
  texts[msLocal] = std::make_shared<const TMergeText>(local, QStringLiteral("local.txt"));
  texts[msBase] = std::make_shared<const TMergeText>(base, QStringLiteral("base.txt"));
  texts[msRemote] = std::make_shared<const TMergeText>(remote, QStringLiteral("remote.txt"));
  return texts;
}

inline TConflictMarkers Markers(TConflictStyle style = csMerge) {
  return {style, {QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("R")}};
}

// Words separated by spaces as lines, each ending in LF: "a b" is "a\nb\n".
inline QByteArray Lines(const char* words) {
  QByteArray text;
  for (const QByteArray& word : QByteArray(words).split(' '))
    if (!word.isEmpty()) text += word + '\n';
  return text;
}

// Bytes printed readably in a failure.
inline std::string Shown(const QByteArray& bytes) {
  std::string shown;
  for (const char c : bytes) {
    if (c == '\n') shown += "\\n\n";
    else if (c == '\r') shown += "\\r";
    else if (uchar(c) < 0x20 || uchar(c) >= 0x7F) shown += "\\x" + QByteArray(1, c).toHex().toStdString();
    else shown += c;
  }
  return shown;
}
