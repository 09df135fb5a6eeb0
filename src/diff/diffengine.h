#pragma once
// The diff engine: aligns two line lists into rows of four kinds under six comparison options.
// Pure functions over plain records; no global state, safe to call from any thread.

#include "diff/diffrecords.h"

#include <QStringList>
#include <vector>

class TKeyNumbering;
struct TLineIds;
class TUtf8Lines;

// Aligns the two line lists. The result is a complete alignment of both lists. Large inputs are
// spread over a few threads that the call starts and joins itself (never a shared pool).
TDiffItems ComputeDiff(const QStringList& left, const QStringList& right, TDiffOptions options);
// The same rows, the keys numbered by a numbering kept from the last call for sides that a change
// left mostly as they were (see TKeyNumbering in diff/linekeys.h); it then holds these sides'.
TDiffItems ComputeDiffWithKeys(const QStringList& left, const QStringList& right, TDiffOptions options,
                               TKeyNumbering& numbering);

// The same alignment for two sides held as UTF-8 (diff/utf8lines.h), as its matches: ForEachRow
// (diff/diffrows.h) turns them into the rows ComputeDiff gives for the sides' UTF-16 forms, one
// at a time, so that no list of rows need be held.
std::vector<TMatch> ComputeMatches(const TUtf8Lines& left, const TUtf8Lines& right, TDiffOptions options);
// The same, and the ids of the lines' keys the matches were found with (for a later pass).
std::vector<TMatch> ComputeMatches(const TUtf8Lines& left, const TUtf8Lines& right, TDiffOptions options,
                                   TLineIds& ids);
