#pragma once
// Resolutions of unfinished merges, kept for the next session of the same merge, as git rerere
// keeps resolutions: git puts its conflicted file back when a merge window ends without a
// finished merge, and the resolutions made would be lost with it. One file per merge in the
// user's data folder (a folder only the user may enter, files only the user may read), named by a
// hash of the three inputs' contents and the comparison options. Kept resolutions older than
// KeptMergeDays days are removed. Qt Core only.

#include "diff/diffrecords.h"
#include "merge/mergedocument.h"

#include <QDateTime>
#include <QString>

#include <optional>

constexpr int KeptMergeDays = 30;

// The folder of the kept resolutions (which may not exist yet).
QString KeptMergesFolder();
// The key of a merge of these three texts with these options.
QString MergeKey(const TMergeTexts& texts, const TDiffOptions& options);
// Keeps the resolutions under the key, replacing those kept before; false when they could not be
// written (the merge goes on without).
bool KeepResolutions(const QString& key, const TResolutions& resolutions);
// The resolutions kept under the key; none when none are kept or they cannot be read.
std::optional<TResolutions> KeptResolutions(const QString& key);
void ForgetResolutions(const QString& key);
// Removes the resolutions last kept more than KeptMergeDays days before now.
void RemoveOldResolutions(const QDateTime& now = QDateTime::currentDateTimeUtc());
