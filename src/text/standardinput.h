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
// The file is a copy of standard input that this process still holds: it goes when the process
// ends, so a side read from it is saved under a name the user chooses.
bool IsStandardInputCopy(const QString& path);

class TStandardInputCopy;

// Where one of the two paths is "-", reads standard input into a copy and puts the copy's path in
// its place; none when neither is. Raises EVarnoqueError when both are, or the input cannot be kept.
std::unique_ptr<TStandardInputCopy> CopyStandardInputPath(QString& left, QString& right);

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
