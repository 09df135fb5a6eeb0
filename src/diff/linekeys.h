#pragma once
// Comparison keys as 32-bit ids: two lines get the same id exactly when their keys are equal, so
// the alignment compares integers instead of strings.

#include "diff/diffrecords.h"
#include "diff/utf8lines.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TLineIds {
  std::vector<std::int32_t> Left;
  std::vector<std::int32_t> Right;
  std::int32_t DistinctCount = 0;  // ids run from 0 to DistinctCount - 1
};

// Computes every key and numbers the distinct keys in order of first appearance. Lines held as
// UTF-8 get the ids their UTF-16 form would get.
TLineIds InternKeys(const QStringList& left, const QStringList& right, const TDiffOptions& options);
TLineIds InternKeys(const TUtf8Lines& left, const TUtf8Lines& right, const TDiffOptions& options);

// The numbering of two sides' keys, kept for the sides after a change: a line that is still the
// same string (common/samestring.h) at the same place, counted from the start or from the end of
// its side, keeps its id, and only the lines between are keyed and numbered. Two lines get the
// same id exactly when their keys are equal, as with InternKeys; only the numbers differ, and
// numbers of keys no line has any more stay taken. Holds the lists it numbered and, for its keys,
// one line of each block of text they lie in, shared, not copied.
class TKeyNumbering {
public:
  TKeyNumbering();
  ~TKeyNumbering();
  TKeyNumbering(const TKeyNumbering&) = delete;
  TKeyNumbering& operator=(const TKeyNumbering&) = delete;

  // The ids of the lists' keys under the options. The first time, after other options or after
  // a failure, every line is numbered.
  TLineIds Number(const QStringList& left, const QStringList& right, const TDiffOptions& options);

private:
  struct TState;
  TLineIds NumberAll(const QStringList& left, const QStringList& right, const TDiffOptions& options);
  std::vector<std::int32_t> NumberChanged(int side, const QStringList& left, const QStringList& right,
                                          const TDiffOptions& options);

  std::unique_ptr<TState> F;
};

// Two sides' lines as UTF-8, held elsewhere (in the window's line stores): how the numbering below
// reads them. Line views stay valid while an owner handed out lives.
class TLineSource {
public:
  // Reads one side's lines, mostly in ascending order.
  class TReader {
  public:
    virtual ~TReader() = default;
    virtual QByteArrayView Line(qsizetype index) = 0;
  };
  virtual ~TLineSource() = default;
  virtual qsizetype Count(int side) const = 0;
  virtual std::unique_ptr<TReader> Reader(int side) const = 0;
  // Keeps every line of both sides where it is.
  virtual std::shared_ptr<const void> Owner() const = 0;
  // Keeps this line where it is (and perhaps others).
  virtual std::shared_ptr<const void> OwnerOf(int side, qsizetype line) const = 0;
};

// The keys of two sides held elsewhere, numbered once and kept, so that the lines a change brings
// get the ids their keys already have, or new ones. Keeps a view of one line per key (and what
// keeps that line's bytes) instead of the keys.
class TSourceNumbering {
public:
  TSourceNumbering();
  ~TSourceNumbering();
  TSourceNumbering(const TSourceNumbering&) = delete;
  TSourceNumbering& operator=(const TSourceNumbering&) = delete;

  // Numbers every line of both sides afresh.
  TLineIds NumberAll(const TLineSource& sides, const TDiffOptions& options);
  // The ids of lines first..end - 1 of a side, numbered with the keys known (after NumberAll).
  std::vector<std::int32_t> Number(const TLineSource& sides, int side, qsizetype first, qsizetype end);
  // Ids run from 0 to Count() - 1.
  std::int32_t Count() const;

private:
  struct TState;
  std::unique_ptr<TState> F;
};

// The key of a UTF-8 line: the UTF-8 form of NormalizeLine's key of its UTF-16 form. Uses scratch
// when the key is not a stretch of the line itself.
QByteArrayView KeyOf(QByteArrayView line, const TDiffOptions& options, QByteArray& scratch);
