#pragma once
// Syntax colours of source lines through GNU Source-highlight: the language chosen by the file's
// name, then by its first line ("#!"), and one line's tokens by style. A line is coloured from
// the language's starting state, so any line can be coloured alone (a comment that spans lines
// shows from the line it opens on). Qt Core only.

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

enum TSyntaxStyle : std::uint8_t {
  ssKeyword,
  ssType,
  ssString,
  ssComment,
  ssNumber,
  ssPreprocessor,
  ssFunction,
};

// A coloured stretch of a line, in UTF-16 code units.
struct TSyntaxToken {
  qint32 Start = 0;
  qint32 Len = 0;
  TSyntaxStyle Style = ssKeyword;
  friend bool operator==(const TSyntaxToken&, const TSyntaxToken&) = default;
};
using TSyntaxTokens = QList<TSyntaxToken>;

class TSyntaxHighlighter {
public:
  // The language definition for a file ("cpp.lang"): by its name, else by the program its first
  // line starts ("#!/bin/sh", "#!/usr/bin/env python3"); empty when none is known.
  static QString LanguageOf(const QString& fileName, QStringView firstLine);

  // A highlighter of the language; one that knows none colours nothing.
  explicit TSyntaxHighlighter(const QString& language);
  ~TSyntaxHighlighter();
  TSyntaxHighlighter(const TSyntaxHighlighter&) = delete;
  TSyntaxHighlighter& operator=(const TSyntaxHighlighter&) = delete;

  bool Colours() const { return F != nullptr; }
  // The line's tokens in order; styles the program does not colour are left out.
  TSyntaxTokens Tokens(QStringView line);

private:
  struct TState;
  std::unique_ptr<TState> F;
};
