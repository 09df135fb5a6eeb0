#pragma once
// Small random trios for the merge tests: a BASE of lines drawn from a few words, so that lines
// repeat and alignments have choices, and LOCAL and REMOTE made from it by random edits, some of
// them made on both sides alike.

#include <QByteArray>

struct TTrio {
  QByteArray Base, Local, Remote;
};

// All three files break their lines alike (LF, or CR LF for some seeds); any of them may lack its
// final line break, except a BASE of CR LF lines.
TTrio GenerateTrio(unsigned seed);
