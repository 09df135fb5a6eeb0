#pragma once
// The syntax tokens of one side's lines, made the first time a line is painted and kept by line
// number (not by grid row, so both views and any row layout share them) until the side's lines
// change. Only the lines on screen are ever coloured. Qt Core only.

#include "syntax/syntaxhighlighter.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <memory>

Q_DECLARE_METATYPE(TSyntaxTokens)

// Lines longer than this are not coloured: painting them stays as fast as without colours.
inline constexpr qsizetype MaxSyntaxLine = 10'000;

class TSyntaxLines {
public:
  // The language of the side's file ("cpp.lang"; empty for none); drops what was kept.
  void SetLanguage(const QString& language);
  const QString& Language() const { return FLanguage; }
  bool Colours() const { return FHighlighter && FHighlighter->Colours(); }
  // The side's lines changed: every kept line goes.
  void Clear() { FTokens.clear(); }
  // The tokens of line `line`, whose text textOf() gives: kept from the first call on.
  template <class TTextOf>
  TSyntaxTokens Tokens(qint32 line, const TTextOf& textOf) {
    if (!Colours()) return {};
    const auto kept = FTokens.constFind(line);
    return kept != FTokens.constEnd() ? *kept : Keep(line, textOf());
  }
  // The tokens of a text that is not a kept line (a line being edited).
  TSyntaxTokens TokensOf(QStringView text);
  qsizetype KeptLines() const { return FTokens.size(); }

private:
  TSyntaxTokens Keep(qint32 line, const QString& text);

  QString FLanguage;
  std::unique_ptr<TSyntaxHighlighter> FHighlighter;
  QHash<qint32, TSyntaxTokens> FTokens;
};
