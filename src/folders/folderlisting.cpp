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
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

}  // namespace

qint64 MillisecondsOf(const timespec& time) { return std::max<qint64>(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000, 0); }

QString ShownName(QString name) {
  for (qsizetype i = 0; i < name.size(); ++i)
    if (IsEscapedByte(name, i)) name[i] = QChar::ReplacementCharacter;
  return name;
}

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

namespace {

TFileFacts FactsOf(const struct stat& info) { return {qint64(info.st_size), MillisecondsOf(info.st_mtim)}; }

using TFolderId = QPair<quint64, quint64>;  // device and inode

TFolderId IdOf(const struct stat& info) { return TFolderId(info.st_dev, info.st_ino); }

// The system's text for an error; the two trees are listed on two threads at once.
QString ErrorText(int error) {
  char buffer[256];
  return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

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

// What a named pipe, socket or device is, as two of them are compared: the type, and a device's
// number.
QByteArray SpecialType(const struct stat& info) {
  if (S_ISFIFO(info.st_mode)) return "fifo";
  if (S_ISSOCK(info.st_mode)) return "socket";
  const QByteArray number = ' ' + QByteArray::number(quint64(major(info.st_rdev))) + ',' +
                            QByteArray::number(quint64(minor(info.st_rdev)));
  if (S_ISCHR(info.st_mode)) return "char" + number;
  if (S_ISBLK(info.st_mode)) return "block" + number;
  return "other";
}

QString SpecialTypeText(const struct stat& info) {
  if (S_ISFIFO(info.st_mode)) return Translate(QStringLiteral("named pipe"));
  if (S_ISSOCK(info.st_mode)) return Translate(QStringLiteral("socket"));
  const QString number = QStringLiteral(" %1,%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev));
  if (S_ISCHR(info.st_mode)) return Translate(QStringLiteral("character device")) + number;
  if (S_ISBLK(info.st_mode)) return Translate(QStringLiteral("block device")) + number;
  return Translate(QStringLiteral("special file"));
}

// Lists one tree. The folders of the tree are listed first and the links to folders after them,
// so that a folder is listed under its own path rather than under a link's, whatever order the
// names come in.
class TTreeLister {
public:
  TTreeLister(TTreeListing& out, const TFolderFilter& filter)
      : FOut(out), FExcluded(filter.ExcludePatterns), FShowHidden(filter.ShowHidden),
        FUseGitignore(filter.UseGitignore) {}

  void List(const QByteArray& root) {
    char real[PATH_MAX];
    if (::realpath(root.constData(), real)) FRealRoot = real;
    ListFolder(root, QByteArray());
    // Links found while following links are followed in turn, a generation at a time.
    while (!FLinks.empty()) {
      std::vector<TPendingLink> generation;
      generation.swap(FLinks);
      std::sort(generation.begin(), generation.end(),
                [](const TPendingLink& a, const TPendingLink& b) { return a.Relative < b.Relative; });
      for (const TPendingLink& link : generation) {
        if (FListed.contains(link.Folder) || !LeadsInside(link.Full)) AddLink(link.Relative, link.Target, link.Facts, true);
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
           const QString& detail, bool folder, std::optional<TFileFacts> linkedFile = std::nullopt) {
    FOut.Entries.append({relative.isEmpty() ? QStringLiteral(".") : DecodeName(relative), kind, facts, target, detail,
                         folder, linkedFile});
  }

  void AddLink(const QByteArray& relative, const QByteArray& target, const TFileFacts& facts, bool toFolder,
               std::optional<TFileFacts> linkedFile = std::nullopt) {
    Add(relative, ekLink, facts, target, ShownName(DecodeName(target)), toFolder, linkedFile);
  }

  // The listing stays inside the compared folder: a link is followed only to a folder in it.
  bool LeadsInside(const QByteArray& link) const {
    char real[PATH_MAX];
    if (FRealRoot.isEmpty() || !::realpath(link.constData(), real)) return false;
    const QByteArray target(real);
    return FRealRoot == "/" || target == FRealRoot || target.startsWith(FRealRoot + '/');
  }

  void AddUnreadable(const QByteArray& relative, int error, bool folder) {
    Add(relative, ekUnreadable, {}, {}, ErrorText(error), folder);
  }

  // The filter leaves the entry out. Hidden names are asked about before anything is read.
  bool IsHidden(const QByteArray& name) const { return !FShowHidden && name.startsWith('.'); }
  bool IsExcluded(const QByteArray& relative, bool isFolder) const {
    return FExcluded.Verdict(relative, isFolder) == ivExcluded || FOut.Ignored.Excludes(relative, isFolder);
  }

  // What the folder's listing found out about a name while the folder was open.
  struct TFound {
    QByteArray Name;
    int Error = 0;          // why it could not be looked at; 0 when Info holds its facts
    struct stat Info {};
    int AccessError = 0;    // why a file cannot be read
    QByteArray Target;      // a link's target
    int LinkError = 0;      // why a link's target cannot be read
    bool ToFolder = false;  // a link that leads to a folder
    TFolderId Followed;     // that folder
    std::optional<TFileFacts> LinkedFile;  // a link that leads to a regular file: that file's facts
  };

  // The names in the folder are read and looked at through the open folder, and followed only
  // once it is closed, so a deep tree keeps only one folder open at a time. `folder` and
  // `relative` end with '/' (relative is empty for the root).
  // A folder of the tree itself (not one a link leads to) is an entry of its own.
  void ListFolder(const QByteArray& folder, const QByteArray& relative, bool isEntry = false) {
    DIR* dir = ::opendir(folder.constData());
    const QByteArray self = relative.chopped(relative.isEmpty() ? 0 : 1);
    if (!dir) return AddUnreadable(self, errno, true);
    const int fd = ::dirfd(dir);
    struct stat info {};
    if (::fstat(fd, &info) == 0) FListed.insert(IdOf(info), self.isEmpty() ? QByteArray(".") : self);
    if (isEntry) Add(self, ekFolder, FactsOf(info), {}, {}, true);
    std::vector<TFound> found;
    bool hasGitignore = false;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name == "." || name == "..") continue;
      hasGitignore = hasGitignore || name == ".gitignore";
      if (IsHidden(name)) continue;
      found.emplace_back();
      found.back().Name = name;
    }
    const int readError = errno;
    if (readError == 0)
      for (TFound& entry : found) LookAt(fd, entry);
    ::closedir(dir);
    if (readError != 0) return AddUnreadable(self, readError, true);
    if (FUseGitignore && hasGitignore) FOut.Ignored.Add(self, TIgnoreRules::FromFile(folder + ".gitignore", self));
    for (const TFound& entry : found) ListEntry(folder, relative, entry);
  }

  // The owner's read bit alone decides whether the owner may read a file (access lists included):
  // no need to ask the system again, which would look the name up once more.
  bool OwnerMayRead(const struct stat& info) const { return info.st_uid == FUser && (info.st_mode & S_IRUSR) != 0; }

  void LookAt(int folder, TFound& entry) const {
    const char* name = entry.Name.constData();
    if (::fstatat(folder, name, &entry.Info, AT_SYMLINK_NOFOLLOW) != 0) {
      entry.Error = errno;
    } else if (S_ISLNK(entry.Info.st_mode)) {
      entry.Target.resize(qsizetype(entry.Info.st_size > 0 ? entry.Info.st_size : PATH_MAX));
      const ssize_t length = ::readlinkat(folder, name, entry.Target.data(), size_t(entry.Target.size()));
      entry.LinkError = length < 0 ? errno : 0;
      entry.Target.truncate(std::max<qsizetype>(qsizetype(length), 0));
      struct stat followed {};
      const bool reached = ::fstatat(folder, name, &followed, 0) == 0;
      entry.ToFolder = reached && S_ISDIR(followed.st_mode);
      entry.Followed = IdOf(followed);
      if (reached && S_ISREG(followed.st_mode)) entry.LinkedFile = FactsOf(followed);
    } else if (S_ISREG(entry.Info.st_mode) && !OwnerMayRead(entry.Info) &&
               ::faccessat(folder, name, R_OK, AT_EACCESS) != 0) {
      entry.AccessError = errno;
    }
  }

  void ListEntry(const QByteArray& folder, const QByteArray& relativeFolder, const TFound& entry) {
    const QByteArray relative = relativeFolder + entry.Name;
    if (entry.Error != 0) {
      // Gone meanwhile: nothing to list.
      if (entry.Error != ENOENT && !IsExcluded(relative, false)) AddUnreadable(relative, entry.Error, false);
      return;
    }
    const struct stat& info = entry.Info;
    ProbeCase(folder, entry.Name, info);
    if (S_ISLNK(info.st_mode)) return ListLink(folder + entry.Name, relative, entry);
    if (IsExcluded(relative, S_ISDIR(info.st_mode))) return;
    if (S_ISDIR(info.st_mode)) {
      // A folder met again (below a followed link, or through a bind mount) names the path it
      // is listed under.
      const auto listed = FListed.constFind(IdOf(info));
      if (listed != FListed.cend()) AddLink(relative, *listed, FactsOf(info), true);
      else ListFolder(folder + entry.Name + '/', relative + '/', true);
    } else if (!S_ISREG(info.st_mode)) {
      Add(relative, ekSpecial, FactsOf(info), SpecialType(info), SpecialTypeText(info), false);
    } else if (entry.AccessError != 0) {
      AddUnreadable(relative, entry.AccessError, false);
    } else {
      Add(relative, ekFile, FactsOf(info), {}, {}, false);
    }
  }

  void ListLink(const QByteArray& full, const QByteArray& relative, const TFound& entry) {
    if (IsExcluded(relative, entry.ToFolder)) return;
    if (entry.LinkError != 0) return AddUnreadable(relative, entry.LinkError, false);
    if (entry.ToFolder) FLinks.push_back({full, relative, entry.Target, entry.Followed, FactsOf(entry.Info)});
    else AddLink(relative, entry.Target, FactsOf(entry.Info), false, entry.LinkedFile);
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
  QByteArray FRealRoot;  // the compared folder with every link resolved
  const TIgnoreRules FExcluded;
  const bool FShowHidden;
  const bool FUseGitignore;
  QHash<TFolderId, QByteArray> FListed;  // each folder listed, with its relative path
  std::vector<TPendingLink> FLinks;
  bool FCaseProbed = false;
  const uid_t FUser = ::geteuid();
};

// The file of a differing pair written later; none when either time is unknown or both are equal.
TNewerSide NewerOf(const TFileFacts& left, const TFileFacts& right) {
  if (left.ModifiedMs <= 0 || right.ModifiedMs <= 0 || left.ModifiedMs == right.ModifiedMs) return nsNone;
  return left.ModifiedMs > right.ModifiedMs ? nsLeft : nsRight;
}

// One side in row order, with what the order is made of.
struct TSortedSide {
  QList<TFolderEntry> Entries;
  QStringList Folded;                  // the case-folded paths
  std::vector<QCollatorSortKey> Keys;  // their collation keys
};

// The order of the rows: the user's collation without regard to case, then the case-folded code
// points, then the exact ones (case twins, capitals first).
TSortedSide SortSide(QList<TFolderEntry> entries) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const qsizetype n = entries.size();
  QStringList folded;
  folded.reserve(n);
  std::vector<QCollatorSortKey> keys;
  keys.reserve(size_t(n));
  for (const TFolderEntry& entry : std::as_const(entries)) {
    folded.append(entry.Path.toCaseFolded());
    // Collated after folding: not every collation ignores case when asked to (the C locale's
    // compares code points, capitals first).
    keys.push_back(collator.sortKey(folded.back()));
  }
  std::vector<qsizetype> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
    const int byCollation = keys[size_t(a)].compare(keys[size_t(b)]);
    if (byCollation != 0) return byCollation < 0;
    if (folded[a] != folded[b]) return folded[a] < folded[b];
    return entries[a].Path < entries[b].Path;
  });
  TSortedSide side;
  side.Entries.reserve(n);
  side.Folded.reserve(n);
  side.Keys.reserve(size_t(n));
  for (qsizetype i : order) {
    side.Entries.append(std::move(entries[i]));
    side.Folded.append(std::move(folded[i]));
    side.Keys.push_back(keys[size_t(i)]);
  }
  return side;
}

// A row: the entry's place in each sorted side, -1 where the side lacks it.
struct TRowPair {
  qsizetype At[2];
};

// The entries of one case-folded path on both sides (a range of each sorted side) as rows, in
// the order of the rows' paths. Entries pair by their exact spelling; where a tree ignores case
// and neither side holds the path in more than one spelling, they pair whatever their case.
void AddRowsOfOnePath(const std::array<TSortedSide, 2>& sides, const qsizetype (&from)[2], const qsizetype (&to)[2],
                      bool caseInsensitive, std::vector<TRowPair>& rows) {
  const auto path = [&](int side, qsizetype i) -> const QString& { return sides[side].Entries[i].Path; };
  const bool one[2] = {to[0] - from[0] == 1, to[1] - from[1] == 1};
  if (one[0] && one[1] && (caseInsensitive || path(0, from[0]) == path(1, from[1]))) {
    rows.push_back({{from[0], from[1]}});
    return;
  }
  std::vector<TRowPair> group;
  std::vector<bool> paired(size_t(to[1] - from[1]), false);
  for (qsizetype i = from[0]; i < to[0]; ++i) {
    qsizetype partner = -1;
    for (qsizetype j = from[1]; j < to[1] && partner < 0; ++j)
      if (!paired[size_t(j - from[1])] && path(0, i) == path(1, j)) partner = j;
    if (partner >= 0) paired[size_t(partner - from[1])] = true;
    group.push_back({{i, partner}});
  }
  for (qsizetype j = from[1]; j < to[1]; ++j)
    if (!paired[size_t(j - from[1])]) group.push_back({{-1, j}});
  const auto rowPath = [&](const TRowPair& row) -> const QString& { return row.At[0] >= 0 ? path(0, row.At[0]) : path(1, row.At[1]); };
  std::sort(group.begin(), group.end(), [&](const TRowPair& a, const TRowPair& b) { return rowPath(a) < rowPath(b); });
  rows.insert(rows.end(), group.begin(), group.end());
}

// Both sides walked together in row order, a case-folded path at a time.
std::vector<TRowPair> PairRows(const std::array<TSortedSide, 2>& sides, bool caseInsensitive) {
  const qsizetype sizes[2] = {sides[0].Entries.size(), sides[1].Entries.size()};
  std::vector<TRowPair> rows;
  rows.reserve(size_t(std::max(sizes[0], sizes[1])));
  qsizetype at[2] = {0, 0};
  while (at[0] < sizes[0] || at[1] < sizes[1]) {
    int order = 0;  // which side's path comes first: < 0 the left's, > 0 the right's, 0 both
    if (at[0] >= sizes[0]) order = 1;
    else if (at[1] >= sizes[1]) order = -1;
    else if ((order = sides[0].Keys[size_t(at[0])].compare(sides[1].Keys[size_t(at[1])])) == 0)
      order = sides[0].Folded[at[0]].compare(sides[1].Folded[at[1]]);
    qsizetype to[2] = {at[0], at[1]};
    for (int side = 0; side < 2; ++side) {
      if (side == 0 ? order > 0 : order < 0) continue;
      const QString& folded = sides[side].Folded[at[side]];
      while (to[side] < sizes[side] && sides[side].Folded[to[side]] == folded) ++to[side];
    }
    AddRowsOfOnePath(sides, at, to, caseInsensitive, rows);
    at[0] = to[0];
    at[1] = to[1];
  }
  return rows;
}

// The regular file an entry stands for: a file's own facts, or those of the file a link leads to.
const TFileFacts* ContentFacts(const TFolderEntry& entry) {
  if (entry.Kind == ekFile) return &entry.Facts;
  if (entry.Kind == ekLink && entry.LinkedFile) return &*entry.LinkedFile;
  return nullptr;
}

// What a pair is, or that its bytes decide.
enum TPairVerdict : quint8 { pvEqual, pvDifferent, pvReadBytes };

// Two links compare by their targets, two special files by their types; a link to a file meets a
// regular file by what it leads to. Files of one size and time are equal unless every pair is read.
TPairVerdict VerdictOfPair(const TFolderEntry& left, const TFolderEntry& right, TContentsCheck check) {
  if (left.Kind == ekUnreadable || right.Kind == ekUnreadable) return pvDifferent;
  if (left.Kind == right.Kind && (left.Kind == ekLink || left.Kind == ekSpecial || left.Kind == ekFolder))
    return left.Target == right.Target ? pvEqual : pvDifferent;
  const TFileFacts* facts[2] = {ContentFacts(left), ContentFacts(right)};
  if (!facts[0] || !facts[1] || facts[0]->Size < 0 || facts[0]->Size != facts[1]->Size) return pvDifferent;
  if (check == ccByTimes && facts[0]->ModifiedMs == facts[1]->ModifiedMs) return pvEqual;
  return pvReadBytes;
}

// A folder on one side never pairs with a file, a link or a special file on the other: each is
// a row of its own. A folder on both sides is no row (what it holds is).
bool FolderMeetsOther(const TFolderEntry& left, const TFolderEntry& right) {
  return (left.Kind == ekFolder || right.Kind == ekFolder) && left.Folder != right.Folder;
}

std::vector<TRowPair> WithFolderRows(const std::array<TSortedSide, 2>& sides, const std::vector<TRowPair>& rows) {
  std::vector<TRowPair> result;
  result.reserve(rows.size());
  for (const TRowPair& row : rows) {
    if (row.At[0] < 0 || row.At[1] < 0) {
      result.push_back(row);
      continue;
    }
    const TFolderEntry& left = sides[0].Entries[row.At[0]];
    const TFolderEntry& right = sides[1].Entries[row.At[1]];
    if (left.Kind == ekFolder && right.Kind == ekFolder) continue;
    if (!FolderMeetsOther(left, right)) {
      result.push_back(row);
      continue;
    }
    result.push_back({{row.At[0], -1}});
    result.push_back({{-1, row.At[1]}});
  }
  return result;
}

// Runs the two jobs at once, the second on a thread of its own (or after the first when no thread
// can be had): the two trees are mostly waiting for the disk, and their sorting is independent.
template <class FirstFn, class SecondFn>
void BothAtOnce(FirstFn first, SecondFn second) {
  std::thread helper;
  try {
    helper = std::thread(second);
  } catch (const std::system_error&) {
    first();
    second();
    return;
  }
  first();
  helper.join();
}

// Leaves out the entries that the other tree's .gitignore files leave out.
void DropIgnoredByOther(QList<TFolderEntry>& entries, const TIgnoreFiles& other) {
  if (other.IsEmpty()) return;
  entries.removeIf([&](const TFolderEntry& entry) {
    return entry.Path != QLatin1String(".") && other.ExcludesAtAnyLevel(EncodeName(entry.Path), entry.Folder);
  });
}

}  // namespace

void TKindCounts::Add(TDiffKind kind, qsizetype count) {
  switch (kind) {
    case dkEqual: Equal += count; break;
    case dkDifferent: Different += count; break;
    case dkLeftOnly: LeftOnly += count; break;
    case dkRightOnly: RightOnly += count; break;
  }
}

void TKindCounts::Add(const TKindCounts& other) {
  Equal += other.Equal;
  Different += other.Different;
  LeftOnly += other.LeftOnly;
  RightOnly += other.RightOnly;
}

TTreeListing ListTree(const QString& root, const TFolderFilter& filter) {
  TTreeListing listing;
  TTreeLister(listing, filter).List(QFile::encodeName(WithDelimiter(root)));
  return listing;
}

qint64 FileSizeOf(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && !info.isDir() ? info.size() : -1;
}

qsizetype TFolderComparison::DifferentRows() const {
  return std::count_if(Items.cbegin(), Items.cend(), [](const TDiffItem& item) { return item.Kind != dkEqual; });
}

TKindCounts TFolderComparison::KindCounts() const {
  TKindCounts counts;
  for (const TDiffItem& item : Items) counts.Add(item.Kind);
  return counts;
}

QString TFolderComparison::SidePath(qsizetype row, int side) const {
  const TDiffItem& item = Items[row];
  const int index = side == 0 ? item.LeftIndex : item.RightIndex;
  return index < 0 ? QString() : (side == 0 ? LeftPaths : RightPaths)[index];
}

TFolderComparison CompareFolderTrees(const QString& leftRoot, const QString& rightRoot, bool compareContents,
                                     const TFolderFilter& filter) {
  TTreeListing listings[2];
  BothAtOnce([&] { listings[0] = ListTree(leftRoot, filter); }, [&] { listings[1] = ListTree(rightRoot, filter); });
  return CompareTreeListings(leftRoot, std::move(listings[0]), rightRoot, std::move(listings[1]), compareContents);
}

TFolderComparison CompareTreeListings(const QString& leftRoot, TTreeListing left, const QString& rightRoot,
                                      TTreeListing right, bool compareContents) {
  const QString roots[2] = {WithDelimiter(leftRoot), WithDelimiter(rightRoot)};
  const bool caseInsensitive = left.CaseInsensitive || right.CaseInsensitive;
  DropIgnoredByOther(left.Entries, right.Ignored);
  DropIgnoredByOther(right.Entries, left.Ignored);
  std::array<TSortedSide, 2> sides;
  BothAtOnce([&] { sides[0] = SortSide(std::move(left.Entries)); }, [&] { sides[1] = SortSide(std::move(right.Entries)); });
  const std::vector<TRowPair> rows = WithFolderRows(sides, PairRows(sides, caseInsensitive));
  const TContentsCheck check = compareContents ? ccAlways : ccByTimes;

  TFolderComparison result;
  result.Roots[0] = leftRoot;
  result.Roots[1] = rightRoot;
  const auto countFiles = [](const QList<TFolderEntry>& entries) {
    return std::count_if(entries.cbegin(), entries.cend(), [](const TFolderEntry& entry) { return entry.Kind != ekFolder; });
  };
  result.LeftFileCount = countFiles(sides[0].Entries);
  result.RightFileCount = countFiles(sides[1].Entries);
  result.CaseInsensitive = caseInsensitive;
  result.Contents = check;
  for (int s = 0; s < 2; ++s) {
    QStringList& paths = s == 0 ? result.LeftPaths : result.RightPaths;
    paths.reserve(sides[s].Entries.size());
    for (const TFolderEntry& entry : std::as_const(sides[s].Entries)) paths.append(entry.Path);
    result.Notes[s].reserve(qsizetype(rows.size()));
  }
  result.Items.reserve(qsizetype(rows.size()));
  result.Paths.reserve(qsizetype(rows.size()));
  // Same-size pairs whose bytes decide, with their rows; each file as the listing reached it.
  std::vector<TPathPair> byteChecks;
  QList<qsizetype> checkedRows;
  for (const TRowPair& row : rows) {
    TDiffItem item;
    item.LeftIndex = int(row.At[0]);
    item.RightIndex = int(row.At[1]);
    const TFolderEntry* entries[2] = {row.At[0] >= 0 ? &sides[0].Entries[row.At[0]] : nullptr,
                                      row.At[1] >= 0 ? &sides[1].Entries[row.At[1]] : nullptr};
    if (entries[0] && entries[1]) {
      const TPairVerdict verdict = VerdictOfPair(*entries[0], *entries[1], check);
      item.Kind = verdict == pvDifferent ? dkDifferent : dkEqual;
      if (verdict == pvReadBytes) {
        checkedRows.append(result.Items.size());
        byteChecks.emplace_back(QFile::encodeName(roots[0]) + EncodeName(entries[0]->Path),
                                QFile::encodeName(roots[1]) + EncodeName(entries[1]->Path));
      }
    } else {
      item.Kind = entries[0] ? dkLeftOnly : dkRightOnly;
    }
    for (int s = 0; s < 2; ++s)
      result.Notes[s].append(entries[s] ? TEntryNote{entries[s]->Kind, entries[s]->Detail, entries[s]->Facts,
                                                     entries[s]->Folder}
                                        : TEntryNote{});
    result.Items.append(item);
    result.Paths.append(ShownName(entries[0] ? entries[0]->Path : entries[1]->Path));
  }
  const std::vector<char> sameBytes = SameFileBytesOfPairs(byteChecks);
  result.PairsRead = qsizetype(sameBytes.size());
  for (size_t i = 0; i < sameBytes.size(); ++i)
    if (!sameBytes[i]) result.Items[checkedRows[qsizetype(i)]].Kind = dkDifferent;
  const auto timed = [](const TFolderEntry& entry) -> const TFileFacts& {
    const TFileFacts* linked = ContentFacts(entry);
    return linked ? *linked : entry.Facts;
  };
  for (const TDiffItem& item : std::as_const(result.Items)) {
    const bool paired = item.Kind == dkDifferent && item.LeftIndex >= 0 && item.RightIndex >= 0;
    result.Newer.append(paired ? NewerOf(timed(sides[0].Entries[item.LeftIndex]), timed(sides[1].Entries[item.RightIndex]))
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
    case ekFolder: return folders.Paths[row] + QLatin1Char('/');
    case ekSpecial: return folders.Paths[row] + QStringLiteral(" (") + note.Detail + QLatin1Char(')');
    default: return folders.Paths[row];
  }
}

QList<qsizetype> DifferentRowIndexes(const TFolderComparison& folders) {
  QList<qsizetype> rows;
  for (qsizetype row = 0; row < folders.Items.size(); ++row)
    if (folders.Items[row].Kind != dkEqual) rows.append(row);
  return rows;
}

QString FolderStatusText(const TFolderComparison& folders) {
  const TKindCounts counts = folders.KindCounts();
  return FormatText(Translate(QStringLiteral("Compared %d files (left folder, including subfolders) vs %d files "
                                             "(right folder, including subfolders).")),
                    {qlonglong(folders.LeftFileCount), qlonglong(folders.RightFileCount)}) +
         QLatin1Char(' ') +
         FormatText(Translate(QStringLiteral("Different: %d, only left: %d, only right: %d.")),
                    {qlonglong(counts.Different), qlonglong(counts.LeftOnly), qlonglong(counts.RightOnly)}) +
         QLatin1Char(' ') + ContentsCheckText(folders);
}

QString ContentsCheckText(const TFolderComparison& folders) {
  if (folders.Contents == ccAlways) return Translate(QStringLiteral("Files of equal size were compared by contents."));
  return FormatText(Translate(QStringLiteral("Files of equal size and time count as equal; %d of equal size and "
                                             "other times were compared by contents.")),
                    {qlonglong(folders.PairsRead)});
}

std::optional<TFolderPair> PairOfRow(const TFolderComparison& folders, qsizetype row) {
  if (row < 0 || row >= folders.Items.size()) return std::nullopt;
  const TDiffItem& item = folders.Items[row];
  if (item.LeftIndex < 0 || item.RightIndex < 0) return std::nullopt;
  // A named pipe or a device is never opened: no pair to compare.
  for (int side = 0; side < 2; ++side)
    if (folders.Notes[side][row].Kind == ekSpecial || folders.Notes[side][row].Kind == ekFolder) return std::nullopt;
  const auto file = [](const QString& root, const QString& relative) {
    return QDir::toNativeSeparators(WithDelimiter(root) + relative);
  };
  return TFolderPair{folders.Roots[0], folders.Roots[1], folders.Paths[row],
                     file(folders.Roots[0], folders.LeftPaths[item.LeftIndex]),
                     file(folders.Roots[1], folders.RightPaths[item.RightIndex])};
}
