#pragma once
// Rules that leave entries out of a folder comparison, in the syntax of .gitignore lines: blank
// lines and lines starting with '#' are skipped; '!' re-includes what an earlier line left out; a
// trailing '/' matches folders only; a pattern with a '/' at its start or in its middle matches the
// path below the rules' folder, any other pattern the name at any depth; '*' matches any run of
// characters but '/', '?' one character but '/', [a-z] and [!a-z] a character of a class; "**/" at
// the start or in the middle matches any number of folders, "/**" at the end anything inside; a
// backslash takes the next character as it is; trailing blanks are dropped unless escaped.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

// What a list of rules says about an entry: nothing, left out, or taken in again by a '!' line.
enum TIgnoreVerdict : quint8 { ivNone, ivExcluded, ivIncluded };

class TIgnoreRules {
public:
  TIgnoreRules();
  // One rule per line. folder: the folder the rules belong to, relative to the compared folder,
  // '/' between names, empty for the compared folder itself; the paths are the file system's bytes.
  TIgnoreRules(const QList<QByteArray>& lines, const QByteArray& folder);
  TIgnoreRules(const QStringList& lines);
  ~TIgnoreRules();
  TIgnoreRules(TIgnoreRules&&) noexcept;
  TIgnoreRules& operator=(TIgnoreRules&&) noexcept;
  TIgnoreRules(const TIgnoreRules&);
  TIgnoreRules& operator=(const TIgnoreRules&);

  // The rules of a .gitignore file (at most 1 MiB is read; a file that cannot be read holds none).
  static TIgnoreRules FromFile(const QByteArray& path, const QByteArray& folder);

  bool IsEmpty() const;
  // The last rule that matches decides. relativePath: from the compared folder, '/' between names.
  TIgnoreVerdict Verdict(QByteArrayView relativePath, bool isFolder) const;

private:
  struct TRule;
  std::vector<TRule> FRules;
  QByteArray FFolder;
};

// The .gitignore files of one tree, by the folder each lies in. As with git, the file nearest to
// an entry decides before those above it.
class TIgnoreFiles {
public:
  void Add(const QByteArray& folder, TIgnoreRules rules);
  bool IsEmpty() const { return FByFolder.isEmpty(); }
  // The entry itself is left out (the folders above it are not asked).
  bool Excludes(QByteArrayView relativePath, bool isFolder) const;
  // The entry or a folder above it is left out.
  bool ExcludesAtAnyLevel(QByteArrayView relativePath, bool isFolder) const;

private:
  QHash<QByteArray, std::shared_ptr<const TIgnoreRules>> FByFolder;
};
