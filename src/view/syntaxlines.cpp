#include "view/syntaxlines.h"

namespace {

// Scrolling through a long file keeps at most this many lines; then they start over.
constexpr qsizetype MaxKeptLines = 50'000;

}  // namespace

void TSyntaxLines::SetLanguage(const QString& language) {
  FTokens.clear();
  if (language == FLanguage && FHighlighter) return;
  FLanguage = language;
  FHighlighter = language.isEmpty() ? nullptr : std::make_unique<TSyntaxHighlighter>(language);
}

TSyntaxTokens TSyntaxLines::TokensOf(QStringView text) {
  if (!Colours() || text.size() > MaxSyntaxLine) return {};
  return FHighlighter->Tokens(text);
}

TSyntaxTokens TSyntaxLines::Keep(qint32 line, const QString& text) {
  if (FTokens.size() >= MaxKeptLines) FTokens.clear();
  return *FTokens.insert(line, TokensOf(text));
}
