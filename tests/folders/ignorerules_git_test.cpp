// The exclude patterns against git itself: random patterns (brackets with POSIX classes, ranges,
// negations, stars, escapes, unclosed brackets) and random names, each pattern alone in a
// .gitignore, and `git check-ignore --no-index` asked which names it leaves out. Seeded, so a
// failure names the pattern and can be replayed.

#include "folders/ignorerules.h"

#include <QDir>
#include <QSet>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Pieces patterns are made of: the characters that matter and whole classes.
const char* const kPatternPieces[] = {"a", "b", "Z", "1", "-", ".", "*", "?", "[", "]", "!", "^", ":", "\\",
                                      "[[:alpha:]]", "[[:digit:]]", "[[:upper:]]", "[[:punct:]]", "[![:lower:]]",
                                      "[[:space:][:alnum:]]", "[[:xdigit:]-]", "[[:bogus:]]", "[a-c]", "[]a]",
                                      "[!a]", "[^b]", "[:a]"};
const char kNameCharacters[] = "abZ1-.[]!^:_ Aq9";

QByteArray RandomPattern(QRandomGenerator& random) {
  QByteArray pattern;
  const int pieces = 1 + int(random.bounded(4));
  for (int i = 0; i < pieces; ++i) pattern += kPatternPieces[random.bounded(int(std::size(kPatternPieces)))];
  return pattern;
}

QByteArray RandomName(QRandomGenerator& random) {
  QByteArray name;
  const int length = 1 + int(random.bounded(4));
  for (int i = 0; i < length; ++i) name += kNameCharacters[random.bounded(int(sizeof kNameCharacters - 1))];
  return name;
}

// Lines git reads as something else, or trims: comments, negations, trailing blanks and slashes.
bool IsPlainPattern(const QByteArray& pattern) {
  return !pattern.startsWith('#') && !pattern.startsWith('!') && !pattern.endsWith(' ') && !pattern.endsWith('\\') &&
         !pattern.contains('/');
}

QSet<QByteArray> IgnoredByGit(const QString& repository, const QList<QByteArray>& names) {
  QProcess git;
  git.setWorkingDirectory(repository);
  git.start(QStringLiteral("git"), {QStringLiteral("check-ignore"), QStringLiteral("--no-index"), QStringLiteral("--stdin"),
                                    QStringLiteral("-z")});
  if (!git.waitForStarted()) return {};
  for (const QByteArray& name : names) git.write(name + '\0');
  git.closeWriteChannel();
  git.waitForFinished(30000);
  QSet<QByteArray> ignored;
  for (const QByteArray& name : git.readAllStandardOutput().split('\0'))
    if (!name.isEmpty()) ignored.insert(name);
  return ignored;
}

TEST(IgnoreRulesAgainstGitTest, RandomPatternsMatchAsGitMatchesThem) {
  if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()) GTEST_SKIP() << "git is not installed";
  QTemporaryDir repository;
  QProcess::execute(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), repository.path()});
  const quint32 seed = qEnvironmentVariableIsSet("VARNOQUE_SEED") ? quint32(qEnvironmentVariableIntValue("VARNOQUE_SEED"))
                                                                  : QRandomGenerator::global()->generate();
  QRandomGenerator random(seed);
  int compared = 0;
  for (int round = 0; round < 300 && !HasFailure(); ++round) {
    const QByteArray pattern = RandomPattern(random);
    if (!IsPlainPattern(pattern)) continue;
    QList<QByteArray> names;
    for (int i = 0; i < 30; ++i) names.append(RandomName(random));
    // A leading ':' is pathspec magic to git.
    names.removeIf([](const QByteArray& name) { return name == "." || name == ".." || name.startsWith(':'); });
    QFile ignore(QDir(repository.path()).filePath(QStringLiteral(".gitignore")));
    ASSERT_TRUE(ignore.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ignore.write(pattern + '\n');
    ignore.close();
    const QSet<QByteArray> ignored = IgnoredByGit(repository.path(), names);
    const TIgnoreRules rules({pattern}, QByteArray());
    for (const QByteArray& name : std::as_const(names)) {
      const bool ours = rules.Verdict(name, false) == ivExcluded;
      EXPECT_EQ(ours, ignored.contains(name))
          << "pattern '" << pattern.constData() << "', name '" << name.constData() << "': git "
          << (ours ? "keeps it" : "leaves it out") << " (VARNOQUE_SEED=" << seed << ")";
    }
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
