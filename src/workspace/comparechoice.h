#pragma once
// Choosing how two paths are compared (the window's Compare button and menu entries and the
// headless command choose alike), and keeping the path histories.

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// The file name's last extension is on the list of documents: formats of documents, pictures,
// archives, sound, programs and databases that are not read as text.
bool IsDocumentExtension(const QString& path);
// The file's format is one whose text an extractor reads: the built-in readers, or a Tika server
// for the formats only it knows (.doc, .xls, .ppt, .eml, .msg).
bool IsExtractable(const QString& path);

enum TAutomaticChoice {
  acFolders,          // both paths are folders
  acFolderMismatch,   // one path is a folder, the other is not
  acDocuments,        // compare the extracted texts
  acText,             // compare the files as text
  acBinary,           // compare the files byte by byte
};

// Whether the paths name folders; acText stands for "neither is a folder".
TAutomaticChoice ChooseByFolders(const QString& leftPath, const QString& rightPath);
// For two paths that are not folders: listed extensions of formats an extractor reads on both
// sides go to the documents, text on both sides to the text comparison, and any other pair
// (pictures, archives, programs, sound) is compared byte by byte, never sent to an extractor. Raises EVarnoqueError when a file cannot be read.
TAutomaticChoice ChooseByContent(const QString& leftPath, const QString& rightPath);

// How the user asked to compare two paths.
enum TCompareMode {
  cmAutomatic,  // folders, documents, text or bytes, as the paths and the files' content decide
  cmText,
  cmDocuments,
  cmFolders,
};

struct TComparisonChoice {
  TAutomaticChoice Kind = acText;  // acFolders, acDocuments, acText or acBinary
  QString Refusal;                 // why the paths do not fit the mode, translated; empty when they do
};

// The comparison that the mode makes of two paths (neither empty): the automatic mode chooses by
// ChooseByFolders and then by ChooseByContent; the other modes check that both paths are existing
// files, or folders. beforeReading runs before the files' content is read, the automatic mode's
// slow part. Raises EVarnoqueError when a file cannot be read.
TComparisonChoice ChooseComparison(TCompareMode mode, const QString& leftPath, const QString& rightPath,
                                   const std::function<void()>& beforeReading = {});
// "Left file does not exist." or "Right file does not exist." (translated) for the first path that
// names no readable file; empty when both do.
QString MissingFileText(const QString& leftPath, const QString& rightPath);

// Removes characters up to U+0020 at both ends.
QString TrimPath(const QString& path);
// The path a typed text names: the text as it stands when something exists there (blanks at its
// ends included), the trimmed text otherwise.
QString PathAsNamed(const QString& typed);
// Everything before the last path delimiter, and the name after it.
std::pair<QString, QString> SplitFolderAndName(const QString& path);

// The path histories keep at most this many entries.
constexpr int MaxPathHistory = 50;

enum THistoryUpdate {
  huMoveToTop,      // the Compare button: an equal entry (ignoring case) is replaced at the top
  huInsertIfAbsent, // the comparison menu entries: an existing entry keeps its place
};

// The history keeps paths absolute (relative paths are taken from the current folder) and clean.
void UpdatePathHistory(QStringList& history, const QString& path, THistoryUpdate mode);
