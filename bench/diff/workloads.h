#pragma once
// The benchmark workloads, generated from fixed seeds so every run compares the same files.

#include <QStringList>

#include <vector>

namespace workloads {

struct TWorkload {
  const char* Name;  // also the file name stem: <name>-left.txt, <name>-right.txt
  QStringList Left;
  QStringList Right;
};

// Lines that look like C++ source: indentation, braces, blank lines, a few very common lines and
// many nearly unique statements.
QStringList SourceLikeLines(int count, unsigned seed);

// (a) 150,000 source lines against a copy with 0.5 % of its lines changed, inserted or deleted.
TWorkload NearlyEqual();
// (b) 20,000 log lines against 20,000 log lines none of which occurs on the other side.
TWorkload Unrelated();
// (c) 100,000 source lines against the same lines with a 10,000-line block moved elsewhere.
TWorkload MovedBlock();
// (d) 200,000 source lines against a copy with 10 % of its lines changed, inserted or deleted.
TWorkload HeavilyEdited();
// (e) 100,000 lines drawn from a vocabulary of 10 lines against a copy with 5 % of its lines
// changed, inserted or deleted: long runs of ties for the alignment.
TWorkload SmallVocabulary();
// (f) 1,000,000 source lines against a copy with 0.1 % of its lines changed, inserted or deleted.
TWorkload MillionLines();
// (g) two independently generated source files of 20,000 lines: only the common lines (braces,
// blank lines, frequent statements) can match.
TWorkload UnrelatedSource();

std::vector<TWorkload> All();

// The three files of a merge.
struct TMergeWorkload {
  const char* Name;  // also the file name stem: <name>-base.txt, <name>-local.txt, <name>-remote.txt
  QStringList Base;
  QStringList Local;
  QStringList Remote;
};

// 1,000,000 source lines, and LOCAL and REMOTE each with 1,000 lines of it changed, inserted or
// deleted at places of their own.
TMergeWorkload MillionLineMerge();

// Writes the lines to a file, each followed by LF; false when that fails.
bool WriteLines(const QString& path, const QStringList& lines);

// Writes (f) at any size straight to two files, line by line, without holding the lines: `count`
// source lines against a copy with one in 1,000 of them changed, inserted or deleted. For a million
// lines these are the files of MillionLines, byte for byte. False when a file cannot be written.
bool WriteMillionLinesLike(const QString& leftPath, const QString& rightPath, int count);

}  // namespace workloads
