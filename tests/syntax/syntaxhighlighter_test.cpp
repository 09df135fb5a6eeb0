// Syntax colours: the language by file name and by "#!", and a line's tokens by style per
// token (keyword, string, comment) with offsets in UTF-16 code units.

#include "syntax/syntaxhighlighter.h"

#include <gtest/gtest.h>

namespace {

struct TLanguageCase {
  const char* Name;
  const char* File;
  const char* FirstLine;
  const char* Language;
  friend void PrintTo(const TLanguageCase& c, std::ostream* os) { *os << c.Name; }
};

const TLanguageCase kLanguages[] = {
    {"C", "main.c", "", "c.lang"},
    {"CppHeader", "tfrmmain.h", "", "cpp.lang"},
    {"Python", "tool.py", "", "python.lang"},
    {"Json", "data.json", "", "json.lang"},
    {"Makefile", "Makefile", "", "makefile.lang"},
    {"ShellByItsFirstLine", "configure", "#!/bin/sh", "sh.lang"},
    {"PythonThroughEnv", "run", "#!/usr/bin/env python3", "python.lang"},
    {"UnknownStaysPlain", "notes", "just text", ""},
};

class SyntaxLanguageTest : public testing::TestWithParam<TLanguageCase> {};

TEST_P(SyntaxLanguageTest, ByNameThenByFirstLine) {
  const TLanguageCase& c = GetParam();
  EXPECT_EQ(TSyntaxHighlighter::LanguageOf(QString::fromUtf8(c.File), QString::fromUtf8(c.FirstLine)),
            QString::fromUtf8(c.Language));
}

INSTANTIATE_TEST_SUITE_P(Files, SyntaxLanguageTest, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<TLanguageCase>& info) { return info.param.Name; });

// The style of the token that covers the text at its first place in the line; -1 for none.
int StyleAt(const TSyntaxTokens& tokens, const QString& line, const QString& text) {
  const qsizetype at = line.indexOf(text);
  for (const TSyntaxToken& token : tokens)
    if (token.Start <= at && at + text.size() <= token.Start + token.Len) return token.Style;
  return -1;
}

TEST(SyntaxTokensTest, KeywordStringAndCommentInC) {
  TSyntaxHighlighter c(QStringLiteral("c.lang"));
  ASSERT_TRUE(c.Colours());
  const QString line = QStringLiteral("return puts(\"héllo\"); /* done */ x");
  const TSyntaxTokens tokens = c.Tokens(line);
  EXPECT_EQ(StyleAt(tokens, line, QStringLiteral("return")), ssKeyword);
  EXPECT_EQ(StyleAt(tokens, line, QStringLiteral("\"héllo\"")), ssString);
  EXPECT_EQ(StyleAt(tokens, line, QStringLiteral("/* done */")), ssComment);
  EXPECT_EQ(StyleAt(tokens, line, QStringLiteral(" x")), -1);
}

// Each line starts afresh: an unclosed string does not run into the next line.
TEST(SyntaxTokensTest, EachLineStartsFromTheLanguagesStart) {
  TSyntaxHighlighter python(QStringLiteral("python.lang"));
  const QString open = QStringLiteral("s = \"unclosed");
  python.Tokens(open);
  const QString next = QStringLiteral("def f(): # note");
  const TSyntaxTokens tokens = python.Tokens(next);
  EXPECT_EQ(StyleAt(tokens, next, QStringLiteral("def")), ssKeyword);
  EXPECT_EQ(StyleAt(tokens, next, QStringLiteral("# note")), ssComment);
}

TEST(SyntaxTokensTest, NoLanguageColoursNothing) {
  TSyntaxHighlighter none{QString()};
  EXPECT_FALSE(none.Colours());
  EXPECT_TRUE(none.Tokens(QStringLiteral("return 0;")).isEmpty());
  TSyntaxHighlighter missing(QStringLiteral("no-such-language.lang"));
  EXPECT_FALSE(missing.Colours());
}

}  // namespace
