#include "syntax/syntaxhighlighter.h"

#include <QFileInfo>
#include <QHash>

#include <srchilite/formatter.h>
#include <srchilite/formattermanager.h>
#include <srchilite/formatterparams.h>
#include <srchilite/instances.h>
#include <srchilite/langdefmanager.h>
#include <srchilite/langmap.h>
#include <srchilite/settings.h>
#include <srchilite/sourcehighlighter.h>

#include <exception>
#include <vector>

namespace {

// A token in the bytes of the line's UTF-8 form.
struct TByteToken {
  int Start;
  int Len;
  TSyntaxStyle Style;
};

// Collects the tokens of one element of the language (keyword, string, ...) in one style.
class TTokenCollector : public srchilite::Formatter {
public:
  TTokenCollector(TSyntaxStyle style, std::vector<TByteToken>& tokens) : FStyle(style), FTokens(tokens) {}
  void format(const std::string& text, const srchilite::FormatterParams* params) override {
    if (params && params->start >= 0 && !text.empty()) FTokens.push_back({params->start, int(text.size()), FStyle});
  }

private:
  TSyntaxStyle FStyle;
  std::vector<TByteToken>& FTokens;
};

// Plain text and the elements shown without colour.
class TPlainText : public srchilite::Formatter {
public:
  void format(const std::string&, const srchilite::FormatterParams*) override {}
};

// The elements the language definitions name, by the style they are shown in.
const std::pair<const char*, TSyntaxStyle> kElements[] = {
    {"keyword", ssKeyword},       {"type", ssType},         {"classname", ssType},   {"string", ssString},
    {"regexp", ssString},         {"comment", ssComment},   {"number", ssNumber},    {"preproc", ssPreprocessor},
    {"function", ssFunction},
};

// The program a "#!" line starts, as a language name the map knows.
QString InterpreterOf(QStringView firstLine) {
  if (!firstLine.startsWith(u"#!")) return {};
  QStringList words = firstLine.mid(2).toString().split(u' ', Qt::SkipEmptyParts);
  if (words.isEmpty()) return {};
  QString program = QFileInfo(words[0]).fileName();
  if (program == QLatin1String("env") && words.size() > 1) program = words[1];
  // python3, perl5.36: the language without its version.
  while (!program.isEmpty() && (program.back().isDigit() || program.back() == u'.')) program.chop(1);
  static const QHash<QString, QString> kShells{{"bash", "sh"}, {"dash", "sh"}, {"zsh", "zsh"}, {"ksh", "sh"}};
  return kShells.value(program, program);
}

}  // namespace

struct TSyntaxHighlighter::TState {
  std::vector<TByteToken> Tokens;
  srchilite::FormatterManager Formatters{srchilite::FormatterPtr(new TPlainText)};
  srchilite::FormatterParams Params;
  std::unique_ptr<srchilite::SourceHighlighter> Highlighter;
};

QString TSyntaxHighlighter::LanguageOf(const QString& fileName, QStringView firstLine) {
  try {
    srchilite::LangMap* map = srchilite::Instances::getLangMap();
    std::string found = map->getMappedFileNameFromFileName(QFileInfo(fileName).fileName().toStdString());
    if (found.empty()) {
      const QString interpreter = InterpreterOf(firstLine);
      if (!interpreter.isEmpty()) found = map->getMappedFileName(interpreter.toStdString());
    }
    return QString::fromStdString(found);
  } catch (const std::exception&) {
    return {};  // no language map: nothing is coloured
  }
}

TSyntaxHighlighter::TSyntaxHighlighter(const QString& language) {
  if (language.isEmpty()) return;
  try {
    auto state = std::make_unique<TState>();
    const srchilite::HighlightStatePtr main = srchilite::Instances::getLangDefManager()->getHighlightState(
        srchilite::Settings::retrieveDataDir(), language.toStdString());
    state->Highlighter = std::make_unique<srchilite::SourceHighlighter>(main);
    for (const auto& [element, style] : kElements)
      state->Formatters.addFormatter(element, srchilite::FormatterPtr(new TTokenCollector(style, state->Tokens)));
    state->Highlighter->setFormatterManager(&state->Formatters);
    state->Highlighter->setFormatterParams(&state->Params);
    state->Highlighter->setOptimize(false);
    F = std::move(state);
  } catch (const std::exception&) {
    F.reset();  // a definition that cannot be read colours nothing
  }
}

TSyntaxHighlighter::~TSyntaxHighlighter() = default;

TSyntaxTokens TSyntaxHighlighter::Tokens(QStringView line) {
  TSyntaxTokens tokens;
  if (!F) return tokens;
  const QByteArray utf8 = line.toUtf8();
  F->Tokens.clear();
  F->Highlighter->clearStateStack();
  F->Highlighter->setCurrentState(F->Highlighter->getMainState());
  try {
    F->Highlighter->highlightParagraph(utf8.toStdString());
  } catch (const std::exception&) {
    return tokens;
  }
  // Byte offsets become UTF-16 offsets; in a line of ASCII they are the same.
  const bool ascii = utf8.size() == line.size();
  const auto units = [&utf8, ascii](int bytes) {
    return ascii ? qint32(bytes) : qint32(QString::fromUtf8(utf8.constData(), bytes).size());
  };
  for (const TByteToken& token : F->Tokens) {
    const qint32 start = units(token.Start);
    const qint32 end = units(token.Start + token.Len);
    // A string or a comment comes in parts (its delimiters, its text): one token.
    if (!tokens.isEmpty() && tokens.last().Style == token.Style && tokens.last().Start + tokens.last().Len == start)
      tokens.last().Len = end - tokens.last().Start;
    else
      tokens.append({start, end - start, token.Style});
  }
  return tokens;
}
