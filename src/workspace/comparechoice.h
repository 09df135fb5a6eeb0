#pragma once
// Choosing how two paths are compared, and keeping the path histories.

#include <QString>
#include <QStringList>

#include <utility>

// The file name's last extension is one of the document formats that Tika extracts text from.
bool IsDocumentExtension(const QString& path);

enum TAutomaticChoice {
  acFolders,          // both paths are folders
  acFolderMismatch,   // one path is a folder, the other is not
  acDocuments,        // compare the extracted texts
  acText,             // compare the files as text
  acBinary,           // compare the files byte by byte
};

// Whether the paths name folders; acText stands for "neither is a folder".
TAutomaticChoice ChooseByFolders(const QString& leftPath, const QString& rightPath);
// For two paths that are not folders: listed extensions on both sides go to the documents, text
// on both sides to the text comparison, and any other pair is compared byte by byte (it is never
// sent to the document server unasked). Raises EVarnoqueError when a file cannot be read.
TAutomaticChoice ChooseByContent(const QString& leftPath, const QString& rightPath);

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
