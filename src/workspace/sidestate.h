#pragma once
// One side of a text comparison, in one record: its lines with the line break of each (held as
// UTF-8 in a line store, strings made only for the lines asked for), the
// encoding it was read with and is written with, where it came from, and whether it holds changes
// that its file does not. A comparison keeps one record per side, indexed by TSide.

#include "text/linestore.h"
#include "text/textfile.h"
#include "workspace/filestamp.h"
#include "workspace/side.h"

#include <QString>

#include <array>
#include <optional>

// Where a side's lines came from.
struct TSideSource {
  QString Path;             // the file the lines were read from, or the document whose text they are
  bool IsDocument = false;  // the lines are a document's extracted text, not the file's own bytes
  friend bool operator==(const TSideSource&, const TSideSource&) = default;
};

constexpr quint64 kNoSavedVersion = ~quint64(0);

struct TSideState {
  TLineStore Text;
  TDetectedEncoding Encoding;  // ANSI until a file is read
  TSideSource Source;
  bool Unsaved = false;
  // Which text the side holds: every change gives it a new number, an undo gives back the old
  // one. The side's file holds the text numbered SavedVersion (kNoSavedVersion: none).
  quint64 Version = 0;
  quint64 SavedVersion = 0;
  // The state of the side's file when it was last read or written: while the file is still in
  // that state and the side has no unsaved changes, the file holds the side's text.
  TFileStamp FileStamp;
  // The digest of the bytes the file held then (none when not known): a file whose times or mode
  // changed still holds them when its bytes give the same digest.
  std::optional<quint64> ContentDigest;
  // False for a document whose text could not be had (or is still awaited): the side has no
  // format of its own to show.
  bool Read = true;

  // The encoding, byte-order mark and line breaks the side is written with.
  TTextFormat Format() const { return {Encoding, Text.Style()}; }
  // UTF-8 read without a byte-order mark is written without one.
  const TEncoding& SaveEncoder() const;
  // Every character of the side can be written in its encoding.
  bool CanSaveInOwnEncoding() const;
};

using TSideStates = std::array<TSideState, SideCount>;

// A side read from its file: its lines, its encoding, its path and the state of its file.
// Progress hears of the bytes read.
TSideState ReadTextSide(const QString& path, const TReadProgress& progress = {});

// A side as a recovery file kept it: with its text, or without when its file held the text (the
// file was then in the state of State.FileStamp and is read again to restore the side).
struct TRecoveredSide {
  TSideState State;
  bool InItsFile = false;
};

using TRecoveredSides = std::array<TRecoveredSide, SideCount>;
