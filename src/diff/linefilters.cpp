/*
 * Compiles the patterns once into a list shared by every copy, dropping any that fail to compile.
 * It reports whether any compiled expression finds a match in a line, converting a UTF-8 line to
 * UTF-16 first. FilterPatternError compiles the patterns again only to name the first invalid one.
 */
#include "diff/linefilters.h"

#include "diff/utf8lines.h"

TLineFilters::TLineFilters(const QStringList& patterns) : FPatterns(patterns) {
  auto compiled = std::make_shared<std::vector<QRegularExpression>>();
  for (const QString& pattern : patterns) {
    QRegularExpression expression(pattern);
    if (!expression.isValid()) continue;
    // Compiled now, while one thread holds it.
    expression.optimize();
    compiled->push_back(std::move(expression));
  }
  FCompiled = std::move(compiled);
}

bool TLineFilters::Matches(QStringView line) const {
  // A default-constructed filter has no compiled list, so it matches nothing.
  if (!FCompiled) return false;
  for (const QRegularExpression& expression : *FCompiled)
    if (expression.match(line).hasMatch()) return true;
  return false;
}

bool TLineFilters::Matches(QByteArrayView line) const {
  // Checking for an empty list first spares the UTF-16 conversion when no pattern compiled.
  if (!FCompiled || FCompiled->empty()) return false;
  // Matched in the line's UTF-16 form, as the window shows it.
  const QString text = Utf16Of(line);
  return Matches(QStringView(text));
}

QString FilterPatternError(const QStringList& patterns) {
  for (const QString& pattern : patterns) {
    const QRegularExpression expression(pattern);
    if (!expression.isValid())
      return QStringLiteral("'%1': %2").arg(pattern, expression.errorString());
  }
  return QString();
}
