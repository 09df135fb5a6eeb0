#pragma once
// "-" as a path names standard input, as it does for GNU diff. Its bytes are read to their end
// once and kept in a private temporary file, which then stands for the side: the file can be
// read as often as a comparison needs, but it is nobody's document, so a side read from it is
// never saved over it.

#include <QString>

#include <memory>

class QTemporaryFile;

// The path names standard input: exactly "-" (a file of that name is "./-").
bool IsStandardInputPath(const QString& path);

class TStandardInputCopy {
public:
  // Reads the descriptor (standard input unless another is given) to its end into a new file in
  // the temporary folder that only the user may read or write. Raises EVarnoqueError when the
  // input cannot be read or the file cannot be written.
  explicit TStandardInputCopy(int descriptor = 0);
  // Removes the file.
  ~TStandardInputCopy();
  TStandardInputCopy(const TStandardInputCopy&) = delete;
  TStandardInputCopy& operator=(const TStandardInputCopy&) = delete;

  // The file that holds the bytes read.
  QString Path() const;

private:
  std::unique_ptr<QTemporaryFile> FFile;
};
