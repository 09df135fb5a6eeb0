#pragma once
// What every comparison shown in the window has, whatever it compares: its kind, the paths it
// compares (one per side, however many sides there are), the names in the window's caption,
// whether anything differs, its status line, and whether it holds unsaved work. A text comparison
// (files and documents) and a folder comparison derive from it.

#include <QObject>
#include <QString>
#include <QStringList>

enum TComparisonKind : quint8 {
  ckText,     // two files or documents as lines, or two files byte by byte
  ckFolders,  // two folder trees, entry by entry
  ckMerge,    // three files merged into a fourth
};

class TComparison : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  virtual TComparisonKind Kind() const = 0;
  // What is compared, one path per side; empty before a comparison.
  virtual QStringList Paths() const = 0;
  // The path's side holds changes that were not saved.
  virtual bool PathUnsaved(qsizetype index) const;
  // The last part of each path, a "*" before those of sides with unsaved changes, between
  // " : " ("*left.py : right.py"); empty while a path is missing.
  QString Caption() const;
  virtual bool HasDifferences() const = 0;
  // The status line as the comparison stands.
  virtual QString StatusText() const = 0;

  // Work that no file holds yet.
  virtual bool UnsavedChanges() const;
  // Forgets the unsaved work (the user chose to discard it).
  virtual void DiscardUnsavedChanges();
  // Another comparison takes this one's place on screen: work under way for it stops, and what
  // could be undone or followed goes.
  virtual void Leave();

signals:
  // The rows were replaced.
  void RowsChanged();
  // Unsaved work came or went.
  void UnsavedChangesChanged();
};
