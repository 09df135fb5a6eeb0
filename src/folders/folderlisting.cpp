#include "folders/folderlisting.h"

#include "folders/filecontents.h"
#include "i18n/format.h"
#include "i18n/translations.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <numeric>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t kFirstEscape = 0xDC00;  // a byte b that is no UTF-8 stands as U+DC00 + b

QString WithDelimiter(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()) ? folder : folder + QLatin1Char('/');
}

// The length of the well-formed UTF-8 sequence at the start of the bytes and its code point; 0
// when the bytes there are no UTF-8 (overlong forms and surrogates included).
int Utf8Sequence(const uchar* b, qsizetype available, char32_t& codePoint) {
  const uchar lead = b[0];
  int length = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) length = 2, least = 0x80, codePoint = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0) length = 3, least = 0x800, codePoint = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0) length = 4, least = 0x10000, codePoint = lead & 0x07;
  else return 0;
  if (available < length) return 0;
  for (int k = 1; k < length; ++k) {
    if ((b[k] & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (b[k] & 0x3F);
  }
  const bool valid = codePoint >= least && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
  return valid ? length : 0;
}

// A name as the file system holds it; see ListFilesRecursive for bytes that are no UTF-8.
QString DecodeName(QByteArrayView bytes) {
  QString name;
  name.reserve(bytes.size());
  const auto* b = reinterpret_cast<const uchar*>(bytes.data());
  for (qsizetype i = 0; i < bytes.size();) {
    char32_t codePoint = 0;
    const int length = b[i] < 0x80 ? 0 : Utf8Sequence(b + i, bytes.size() - i, codePoint);
    if (b[i] < 0x80) name.append(QLatin1Char(char(b[i])));
    else if (length > 0) name.append(QChar::fromUcs4(codePoint));
    else name.append(QChar(char16_t(kFirstEscape + b[i])));
    i += length > 0 ? length : 1;
  }
  return name;
}

// The character at i stands for a byte that is no UTF-8. Only a lone surrogate does: the second
// half of a surrogate pair (a character beyond U+FFFF) may have the same value.
bool IsEscapedByte(const QString& name, qsizetype i) {
  const char16_t c = name[i].unicode();
  return c >= kFirstEscape + 0x80 && c <= kFirstEscape + 0xFF && !(i > 0 && name[i - 1].isHighSurrogate());
}

// The name as the grid shows it: a byte that is no UTF-8 as the replacement character.
QString ShownName(QString name) {
  for (qsizetype i = 0; i < name.size(); ++i)
    if (IsEscapedByte(name, i)) name[i] = QChar::ReplacementCharacter;
  return name;
}

// The file system's bytes of a name that DecodeName read.
QByteArray EncodeName(const QString& name) {
  QByteArray bytes;
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (!IsEscapedByte(name, i)) continue;
    bytes += QStringView(name).sliced(runStart, i - runStart).toUtf8();
    bytes += char(name[i].unicode() - kFirstEscape);
    runStart = i + 1;
  }
  return bytes + QStringView(name).sliced(runStart).toUtf8();
}

qint64 MillisecondsOf(const timespec& time) { return std::max<qint64>(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000, 0); }

TFileFacts FactsOf(const struct stat& info) { return {qint64(info.st_size), MillisecondsOf(info.st_mtim)}; }

using TFolderId = QPair<quint64, quint64>;  // device and inode

TFolderId IdOf(const struct stat& info) { return TFolderId(info.st_dev, info.st_ino); }

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The name with its ASCII letters in the other case; empty when it has none.
QByteArray OtherCase(const QByteArray& name) {
  QByteArray other = name;
  bool changed = false;
  for (char& c : other) {
    if (c >= 'a' && c <= 'z') c = char(c - 32), changed = true;
    else if (c >= 'A' && c <= 'Z') c = char(c + 32), changed = true;
  }
  return changed ? other : QByteArray();
}

// Lists one tree. The folders of the tree are listed first and the links to folders after them,
// so that a folder is listed under its own path rather than under a link's, whatever order the
// names come in.
class TTreeLister {
public:
  explicit TTreeLister(TTreeListing& out) : FOut(out) {}

  void List(const QByteArray& root) {
    ListFolder(root, QByteArray());
    // Links found while following links are followed in turn, a generation at a time.
    while (!FLinks.empty()) {
      std::vector<TPendingLink> generation;
      generation.swap(FLinks);
      std::sort(generation.begin(), generation.end(),
                [](const TPendingLink& a, const TPendingLink& b) { return a.Relative < b.Relative; });
      for (const TPendingLink& link : generation) {
        if (FListed.contains(link.Folder)) AddLink(link.Relative, link.Target, link.Facts);
        else ListFolder(link.Full + '/', link.Relative + '/');
      }
    }
  }

private:
  struct TPendingLink {
    QByteArray Full;
    QByteArray Relative;
    QByteArray Target;
    TFolderId Folder;
    TFileFacts Facts;
  };

  void Add(const QByteArray& relative, TEntryKind kind, const TFileFacts& facts, const QByteArray& target,
           const QString& detail) {
    FOut.Entries.append({relative.isEmpty() ? QStringLiteral(".") : DecodeName(relative), kind, facts, target, detail});
  }

  void AddLink(const QByteArray& relative, const QByteArray& target, const TFileFacts& facts) {
    Add(relative, ekLink, facts, target, ShownName(DecodeName(target)));
  }

  void AddUnreadable(const QByteArray& relative, int error) { Add(relative, ekUnreadable, {}, {}, ErrorText(error)); }

  // The names in the folder, read whole before any of them is followed, so a deep tree keeps
  // only one folder open at a time. `folder` and `relative` end with '/' (relative is empty for
  // the root).
  void ListFolder(const QByteArray& folder, const QByteArray& relative) {
    DIR* dir = ::opendir(folder.constData());
    const QByteArray self = relative.chopped(relative.isEmpty() ? 0 : 1);
    if (!dir) return AddUnreadable(self, errno);
    struct stat info {};
    if (::fstat(::dirfd(dir), &info) == 0) FListed.insert(IdOf(info), self.isEmpty() ? QByteArray(".") : self);
    QList<QByteArray> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name != "." && name != "..") names.append(name);
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) return AddUnreadable(self, readError);
    for (const QByteArray& name : names) ListEntry(folder, relative, name);
  }

  void ListEntry(const QByteArray& folder, const QByteArray& relativeFolder, const QByteArray& name) {
    const QByteArray full = folder + name;
    const QByteArray relative = relativeFolder + name;
    struct stat info {};
    if (::lstat(full.constData(), &info) != 0) {
      if (errno != ENOENT) AddUnreadable(relative, errno);  // gone meanwhile: nothing to list
      return;
    }
    ProbeCase(folder, name, info);
    if (S_ISDIR(info.st_mode)) {
      // A folder met again (below a followed link, or through a bind mount) names the path it
      // is listed under.
      const auto listed = FListed.constFind(IdOf(info));
      if (listed != FListed.cend()) AddLink(relative, *listed, FactsOf(info));
      else ListFolder(full + '/', relative + '/');
    } else if (S_ISLNK(info.st_mode)) {
      ListLink(full, relative, info);
    } else if (::faccessat(AT_FDCWD, full.constData(), R_OK, AT_EACCESS) != 0) {
      AddUnreadable(relative, errno);
    } else {
      Add(relative, ekFile, FactsOf(info), {}, {});
    }
  }

  void ListLink(const QByteArray& full, const QByteArray& relative, const struct stat& info) {
    QByteArray target(qsizetype(info.st_size > 0 ? info.st_size : PATH_MAX), Qt::Uninitialized);
    const ssize_t length = ::readlink(full.constData(), target.data(), size_t(target.size()));
    if (length < 0) return AddUnreadable(relative, errno);
    target.truncate(qsizetype(length));
    struct stat followed {};
    if (::stat(full.constData(), &followed) == 0 && S_ISDIR(followed.st_mode))
      FLinks.push_back({full, relative, target, IdOf(followed), FactsOf(info)});
    else
      AddLink(relative, target, FactsOf(info));
  }

  // Whether the file system takes a name in the other case for the same entry: asked once, of the
  // first name that has letters.
  void ProbeCase(const QByteArray& folder, const QByteArray& name, const struct stat& info) {
    if (FCaseProbed) return;
    const QByteArray other = OtherCase(name);
    if (other.isEmpty()) return;
    FCaseProbed = true;
    struct stat otherInfo {};
    FOut.CaseInsensitive = ::lstat((folder + other).constData(), &otherInfo) == 0 && IdOf(otherInfo) == IdOf(info);
  }

  TTreeListing& FOut;
  QHash<TFolderId, QByteArray> FListed;  // each folder listed, with its relative path
  std::vector<TPendingLink> FLinks;
  bool FCaseProbed = false;
};

// The file of a differing pair written later; none when either time is unknown or both are equal.
TNewerSide NewerOf(const TFileFacts& left, const TFileFacts& right) {
  if (left.ModifiedMs <= 0 || right.ModifiedMs <= 0 || left.ModifiedMs == right.ModifiedMs) return nsNone;
  return left.ModifiedMs > right.ModifiedMs ? nsLeft : nsRight;
}

// The order of the rows: the user's collation without regard to case, then the case-folded code
// points, then the exact ones (case twins, capitals first).
std::vector<int> SortedOrder(const QStringList& paths) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<int> order(paths.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<QString> folded(paths.size());
  std::vector<QCollatorSortKey> keys;
  keys.reserve(paths.size());
  for (qsizetype i = 0; i < paths.size(); ++i) {
    folded[i] = paths[i].toCaseFolded();
    // Collated after folding: not every collation ignores case when asked to (the C locale's
    // compares code points, capitals first).
    keys.push_back(collator.sortKey(folded[i]));
  }
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const int byCollation = keys[a].compare(keys[b]);
    if (byCollation != 0) return byCollation < 0;
    if (folded[a] != folded[b]) return folded[a] < folded[b];
    return paths[a] < paths[b];
  });
  return order;
}

// One side sorted into row order, and the key each entry pairs by.
struct TSortedSide {
  QList<TFolderEntry> Entries;
  QStringList Keys;
};

TSortedSide SortSide(QList<TFolderEntry> entries) {
  QStringList paths;
  paths.reserve(entries.size());
  for (const TFolderEntry& entry : std::as_const(entries)) paths.append(entry.Path);
  TSortedSide side;
  side.Entries.reserve(entries.size());
  for (int i : SortedOrder(paths)) side.Entries.append(std::move(entries[i]));
  return side;
}

// Pairing keys: the path itself; where either tree ignores case, the case-folded path, except for
// names that a case-sensitive tree holds in several spellings, which pair by their exact spelling.
void SetPairingKeys(std::array<TSortedSide, 2>& sides, bool caseInsensitive) {
  QHash<QString, int> spellings;  // folded path -> most entries of one side with it
  if (caseInsensitive) {
    for (const TSortedSide& side : sides) {
      QHash<QString, int> counts;
      for (const TFolderEntry& entry : side.Entries) ++counts[entry.Path.toCaseFolded()];
      for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        spellings[count.key()] = std::max(spellings.value(count.key()), count.value());
    }
  }
  for (TSortedSide& side : sides) {
    side.Keys.reserve(side.Entries.size());
    for (const TFolderEntry& entry : std::as_const(side.Entries)) {
      const QString folded = caseInsensitive ? entry.Path.toCaseFolded() : QString();
      // The two kinds of key never meet: an exact key starts with '=', a folded one with '~'.
      side.Keys.append(caseInsensitive && spellings.value(folded) == 1 ? QLatin1Char('~') + folded
                                                                       : QLatin1Char('=') + entry.Path);
    }
  }
}

TDiffKind KindOfPair(const TFolderEntry& left, const TFolderEntry& right) {
  if (left.Kind == ekUnreadable || right.Kind == ekUnreadable || left.Kind != right.Kind) return dkDifferent;
  if (left.Kind == ekLink) return left.Target == right.Target ? dkEqual : dkDifferent;
  return left.Facts.Size >= 0 && left.Facts.Size == right.Facts.Size ? dkEqual : dkDifferent;
}

}  // namespace

TTreeListing ListTree(const QString& root) {
  TTreeListing listing;
  TTreeLister(listing).List(QFile::encodeName(WithDelimiter(root)));
  return listing;
}

qint64 FileSizeOf(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && !info.isDir() ? info.size() : -1;
}

qsizetype TFolderComparison::DifferentRows() const {
  return std::count_if(Items.cbegin(), Items.cend(), [](const TDiffItem& item) { return item.Kind != dkEqual; });
}

TFolderComparison CompareFolderTrees(const QString& leftRoot, const QString& rightRoot, bool compareContents) {
  return CompareTreeListings(leftRoot, ListTree(leftRoot), rightRoot, ListTree(rightRoot), compareContents);
}

TFolderComparison CompareTreeListings(const QString& leftRoot, TTreeListing left, const QString& rightRoot,
                                      TTreeListing right, bool compareContents) {
  const QString roots[2] = {WithDelimiter(leftRoot), WithDelimiter(rightRoot)};
  const bool caseInsensitive = left.CaseInsensitive || right.CaseInsensitive;
  std::array<TSortedSide, 2> sides = {SortSide(std::move(left.Entries)), SortSide(std::move(right.Entries))};
  SetPairingKeys(sides, caseInsensitive);

  // The rows: every key of either side, shown in the left tree's spelling where it has one.
  QHash<QString, int> positions[2];
  QStringList rowPaths;
  QList<QString> rowKeys;
  for (int s = 0; s < 2; ++s) {
    for (int i = 0; i < sides[s].Keys.size(); ++i) {
      positions[s].insert(sides[s].Keys[i], i);
      if (s == 1 && positions[0].contains(sides[s].Keys[i])) continue;
      rowKeys.append(sides[s].Keys[i]);
      rowPaths.append(sides[s].Entries[i].Path);
    }
  }

  TFolderComparison result;
  result.Roots[0] = leftRoot;
  result.Roots[1] = rightRoot;
  result.LeftFileCount = sides[0].Entries.size();
  result.RightFileCount = sides[1].Entries.size();
  for (int s = 0; s < 2; ++s)
    for (const TFolderEntry& entry : std::as_const(sides[s].Entries))
      (s == 0 ? result.LeftPaths : result.RightPaths).append(entry.Path);
  // Same-size pairs whose bytes decide, with their rows; each file as the listing reached it.
  std::vector<TPathPair> byteChecks;
  QList<qsizetype> checkedRows;
  for (int row : SortedOrder(rowPaths)) {
    TDiffItem item;
    item.LeftIndex = positions[0].value(rowKeys[row], -1);
    item.RightIndex = positions[1].value(rowKeys[row], -1);
    const TFolderEntry* entries[2] = {item.LeftIndex >= 0 ? &sides[0].Entries[item.LeftIndex] : nullptr,
                                      item.RightIndex >= 0 ? &sides[1].Entries[item.RightIndex] : nullptr};
    if (entries[0] && entries[1]) {
      item.Kind = KindOfPair(*entries[0], *entries[1]);
      if (item.Kind == dkEqual && entries[0]->Kind == ekFile && compareContents) {
        checkedRows.append(result.Items.size());
        byteChecks.emplace_back(QFile::encodeName(roots[0]) + EncodeName(entries[0]->Path),
                                QFile::encodeName(roots[1]) + EncodeName(entries[1]->Path));
      }
    } else {
      item.Kind = entries[0] ? dkLeftOnly : dkRightOnly;
    }
    for (int s = 0; s < 2; ++s)
      result.Notes[s].append(entries[s] ? TEntryNote{entries[s]->Kind, entries[s]->Detail} : TEntryNote{});
    result.Items.append(item);
    result.Paths.append(ShownName(rowPaths[row]));
  }
  const std::vector<char> sameBytes = SameFileBytesOfPairs(byteChecks);
  for (size_t i = 0; i < sameBytes.size(); ++i)
    if (!sameBytes[i]) result.Items[checkedRows[qsizetype(i)]].Kind = dkDifferent;
  for (const TDiffItem& item : std::as_const(result.Items)) {
    const bool paired = item.Kind == dkDifferent && item.LeftIndex >= 0 && item.RightIndex >= 0;
    result.Newer.append(paired ? NewerOf(sides[0].Entries[item.LeftIndex].Facts, sides[1].Entries[item.RightIndex].Facts)
                               : nsNone);
  }
  return result;
}

QString FolderCellText(const TFolderComparison& folders, qsizetype row, int side) {
  const TDiffItem& item = folders.Items[row];
  if ((side == 0 ? item.LeftIndex : item.RightIndex) < 0) return QString();
  const TEntryNote& note = folders.Notes[side][row];
  switch (note.Kind) {
    case ekLink: return folders.Paths[row] + QStringLiteral(" -> ") + note.Detail;
    case ekUnreadable:
      return folders.Paths[row] + QLatin1Char(' ') +
             FormatText(Translate(QStringLiteral("(cannot be read: %s)")), {note.Detail});
    default: return folders.Paths[row];
  }
}

QString FolderStatusText(const TFolderComparison& folders) {
  return FormatText(Translate(QStringLiteral("Compared %d files (left folder, including subfolders) vs %d files "
                                             "(right folder, including subfolders).")),
                    {qlonglong(folders.LeftFileCount), qlonglong(folders.RightFileCount)}) +
         QLatin1Char(' ') + FormatText(Translate(QStringLiteral("Different rows: %d.")), {qlonglong(folders.DifferentRows())});
}

std::optional<TFolderPair> PairOfRow(const TFolderComparison& folders, qsizetype row) {
  if (row < 0 || row >= folders.Items.size()) return std::nullopt;
  const TDiffItem& item = folders.Items[row];
  if (item.LeftIndex < 0 || item.RightIndex < 0) return std::nullopt;
  const auto file = [](const QString& root, const QString& relative) {
    return QDir::toNativeSeparators(WithDelimiter(root) + relative);
  };
  return TFolderPair{folders.Roots[0], folders.Roots[1], folders.Paths[row],
                     file(folders.Roots[0], folders.LeftPaths[item.LeftIndex]),
                     file(folders.Roots[1], folders.RightPaths[item.RightIndex])};
}
