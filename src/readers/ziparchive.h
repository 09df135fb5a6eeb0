#pragma once
// The parts of a zip container (OpenDocument, Office Open XML, EPUB), read through libzip without
// writing anything: each part inflated into memory under the size limits, so that a zip bomb is
// refused after a few hundred megabytes at most.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct zip;

class TZipArchive {
public:
  // Raise EVarnoqueError naming what is wrong when the container cannot be opened or holds more
  // entries than a document has.
  static TZipArchive OpenFile(const QString& path);
  static TZipArchive OpenBytes(const QByteArray& bytes);

  // The part of that name (letters in any case), inflated; none when the container lacks it.
  // Raises EVarnoqueError when the part is encrypted, damaged or past a limit.
  std::optional<QByteArray> Part(const QString& name);
  // As Part, raising EVarnoqueError naming the part when it is missing.
  QByteArray RequiredPart(const QString& name);

private:
  struct TClose {
    void operator()(zip* archive) const;
  };
  explicit TZipArchive(zip* archive, QByteArray bytes = {});

  QByteArray FBytes;  // the container itself, for one read from memory
  std::unique_ptr<zip, TClose> FArchive;
  qint64 FInflated = 0;  // bytes inflated from all parts so far
};

// A part's path relative to the part that names it ("../media/a.xml" from "word/document.xml"),
// as a path inside the container; leading "/" names the root.
QString ResolvePartPath(const QString& fromPart, const QString& target);
