/*
 * Decides how two paths are compared, and tidies typed paths and the path histories.
 * ChooseComparison checks an explicit mode against the paths. In automatic mode it goes on to
 * ChooseByFolders and then ChooseByContent, which combines the extension lists with a text test.
 * Extensions are matched after lowering ASCII letters only. A refusal is a translated message,
 * with NotFolderText's details appended where folders were expected.
 */
#include "workspace/comparechoice.h"

#include "i18n/format.h"
#include "i18n/translations.h"
#include "readers/documentreader.h"
#include "text/filebytes.h"
#include "text/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {
const QSet<QString>& DocumentExtensions() {
  // Entries keep their leading dot to match what ExtensionOf returns.
  static const QSet<QString> extensions{
      ".docx", ".xlsx", ".pptx", ".doc",  ".xls",  ".ppt",  ".pdf",   ".jpg",  ".jpeg",   ".png", ".gif",
      ".bmp",  ".tif",  ".tiff", ".webp", ".ico",  ".zip",  ".rar",   ".7z",   ".tar",    ".gz",  ".mp3",
      ".wav",  ".ogg",  ".flac", ".mp4",  ".avi",  ".mkv",  ".mov",   ".exe",  ".dll",    ".bin", ".ttf",
      ".otf",  ".woff", ".woff2", ".psd", ".ai",   ".dwg",  ".mdb",   ".accdb", ".sqlite", ".eml", ".msg",
      ".odt",  ".ods",  ".odp",  ".ott",  ".ots",  ".otp",  ".epub"};
  return extensions;
}

// Formats whose text only a Tika server extracts; the built-in readers know their own.
const QSet<QString>& TikaOnlyExtensions() {
  static const QSet<QString> extensions{".doc", ".xls", ".ppt", ".eml", ".msg"};
  return extensions;
}

// Only A to Z are lowered, for example ".PDF" to ".pdf"; other characters stay as they are.
QString AsciiLower(QString text) {
  for (QChar& c : text)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return text;
}

// From the last "." of the file name on, the dot included; empty when the name has none.
QString ExtensionOf(const QString& path) {
  // Takes the later of the last slash and the last backslash; with neither, -1 + 1 gives 0. For
  // "dir.v2/file" the dot at 3 lies before the name start 7, so the result is empty; "a/b.tar.gz"
  // gives ".gz".
  const qsizetype nameStart = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot >= nameStart ? path.mid(dot) : QString();
}

bool IsFolder(const QString& path) { return QFileInfo(path).isDir(); }

// Which path is no folder, and whether anything is there at all.
QString NotFolderText(const QString& leftPath, const QString& rightPath) {
  const auto text = [](const QString& path, const QString& missing, const QString& other) {
    if (IsFolder(path)) return QString();
    const QFileInfo info(path);
    // exists() follows a link, so a link whose target is gone still gets the "not a folder" text
    // through isSymLink.
    return FormatText(info.exists() || info.isSymLink() ? other : missing, {QDir::toNativeSeparators(path)});
  };
  const QString left = text(leftPath, Translate(QStringLiteral("The left folder does not exist: %s")),
                            Translate(QStringLiteral("The left path is not a folder: %s")));
  const QString right = text(rightPath, Translate(QStringLiteral("The right folder does not exist: %s")),
                             Translate(QStringLiteral("The right path is not a folder: %s")));
  // A space joins the two texts only when both sides produced one.
  return left.isEmpty() || right.isEmpty() ? left + right : left + QLatin1Char(' ') + right;
}
}  // namespace

bool IsDocumentExtension(const QString& path) { return DocumentExtensions().contains(AsciiLower(ExtensionOf(path))); }

bool IsExtractable(const QString& path) {
  return BuiltInFormatOf(path) != dfNone || TikaOnlyExtensions().contains(AsciiLower(ExtensionOf(path)));
}

TAutomaticChoice ChooseByFolders(const QString& leftPath, const QString& rightPath) {
  const bool leftFolder = IsFolder(leftPath);
  const bool rightFolder = IsFolder(rightPath);
  if (leftFolder && rightFolder) return acFolders;
  if (leftFolder || rightFolder) return acFolderMismatch;
  return acText;
}

TAutomaticChoice ChooseByContent(const QString& leftPath, const QString& rightPath) {
  // A listed extension counts only when an extractor reads it too. Otherwise the pair goes on to
  // the text test, and failing that to the byte comparison.
  const auto isDocument = [](const QString& path) { return IsDocumentExtension(path) && IsExtractable(path); };
  if (isDocument(leftPath) && isDocument(rightPath)) return acDocuments;
  if (IsTextFile(leftPath).IsText && IsTextFile(rightPath).IsText) return acText;
  return acBinary;
}

TComparisonChoice ChooseComparison(TCompareMode mode, const QString& leftPath, const QString& rightPath,
                                   const std::function<void()>& beforeReading) {
  const auto refused = [](const char* message, const QString& more = {}) {
    const QString text = Translate(QString::fromUtf8(message));
    // A refusal still carries acText; callers tell it apart by the non-empty Refusal.
    return TComparisonChoice{acText, more.isEmpty() ? text : text + QLatin1Char(' ') + more};
  };
  switch (mode) {
    case cmFolders:
      if (!IsFolder(leftPath) || !IsFolder(rightPath))
        return refused("Both paths must be existing folders for folder comparison.", NotFolderText(leftPath, rightPath));
      return {acFolders, {}};
    case cmText:
    case cmDocuments:
      // Text and document modes need the same readable files and differ only in the kind returned.
      if (!IsReadableFile(leftPath) || !IsReadableFile(rightPath))
        return refused("Both paths must be existing files for files comparison.");
      return {mode == cmText ? acText : acDocuments, {}};
    case cmAutomatic:
      break;
  }
  switch (ChooseByFolders(leftPath, rightPath)) {
    case acFolderMismatch:
      return refused("Both paths must be folders for folder comparison.", NotFolderText(leftPath, rightPath));
    case acFolders: return {acFolders, {}};
    default: break;
  }
  // Only reached in automatic mode once neither path is a folder, right before the content is
  // read.
  if (beforeReading) beforeReading();
  return {ChooseByContent(leftPath, rightPath), {}};
}

QString MissingFileText(const QString& leftPath, const QString& rightPath) {
  if (!IsReadableFile(leftPath)) return Translate(QStringLiteral("Left file does not exist."));
  if (!IsReadableFile(rightPath)) return Translate(QStringLiteral("Right file does not exist."));
  return QString();
}

QString TrimPath(const QString& path) {
  // Characters up to U+0020 (controls and space) are cut from both ends, so " a.txt\t" becomes
  // "a.txt".
  qsizetype start = 0;
  qsizetype end = path.size();
  while (start < end && path[start].unicode() <= 0x20) ++start;
  while (end > start && path[end - 1].unicode() <= 0x20) --end;
  return path.mid(start, end - start);
}

QString PathAsNamed(const QString& typed) {
  // A path that exists with blanks at its ends is kept as typed.
  return !typed.isEmpty() && QFileInfo::exists(typed) ? typed : TrimPath(typed);
}

std::pair<QString, QString> SplitFolderAndName(const QString& path) {
  // Takes the later of "/" and the native separator. With neither, the folder is empty and the
  // whole path is the name; "C:\x\y.txt" on Windows gives "C:\x" and "y.txt".
  const qsizetype delimiter = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(QDir::separator()));
  if (delimiter < 0) return {QString(), path};
  return {path.left(delimiter), path.mid(delimiter + 1)};
}

void UpdatePathHistory(QStringList& history, const QString& named, THistoryUpdate mode) {
  // Made absolute, cleaned and given native separators before comparing, so different spellings of
  // one path find each other.
  const QString path = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(named).absoluteFilePath()));
  qsizetype found = -1;
  // The first entry equal to the path, ignoring case.
  for (qsizetype i = 0; i < history.size() && found < 0; ++i)
    if (history[i].compare(path, Qt::CaseInsensitive) == 0) found = i;
  // In insert-if-absent mode an entry already there keeps its place and nothing changes.
  if (mode == huInsertIfAbsent && found >= 0) return;
  if (found >= 0) history.removeAt(found);
  history.prepend(path);
  // A prepend adds at most one entry, so dropping the last one keeps a history that was within
  // MaxPathHistory within it.
  if (history.size() > MaxPathHistory) history.removeLast();
}
