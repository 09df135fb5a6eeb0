#pragma once
// Line filters: regular expressions for lines that always differ (a generated date, a version
// stamp). A line that any of them matches is ignorable: a row whose every line is ignorable
// counts as equal. The filters never change which lines match each other.

#include <QByteArrayView>
#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

class TLineFilters {
public:
  TLineFilters() = default;
  // Patterns in Perl's syntax (QRegularExpression), each matched anywhere in a line. A pattern
  // that is no regular expression matches nothing (see FilterPatternError).
  explicit TLineFilters(const QStringList& patterns);

  const QStringList& Patterns() const { return FPatterns; }
  bool IsEmpty() const { return FPatterns.isEmpty(); }
  bool Matches(QStringView line) const;
  // A line held as UTF-8.
  bool Matches(QByteArrayView line) const;

  friend bool operator==(const TLineFilters& a, const TLineFilters& b) { return a.FPatterns == b.FPatterns; }

private:
  QStringList FPatterns;
  // Compiled once and shared by every copy; matching reads it only, from any thread.
  std::shared_ptr<const std::vector<QRegularExpression>> FCompiled;
};

// Why the first pattern that is no regular expression is none ("'(': missing closing
// parenthesis"); empty when every pattern is one.
QString FilterPatternError(const QStringList& patterns);
