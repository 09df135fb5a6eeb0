/*
 * Builds a side from its file and picks the encoder a side is saved with; ReadTextSide takes the
 * file's stamp, loads the lines, then fills the text, detected encoding, source, stamp and digest
 * into a fresh record.
 */
#include "workspace/sidestate.h"

namespace {
const TUTF8NoBOMEncoding kUtf8NoBom;
}  // namespace

const TEncoding& TSideState::SaveEncoder() const {
  if (Encoding.Encoding == &TEncoding::UTF8() && !Encoding.HasBOM) return kUtf8NoBom;
  return *Encoding.Encoding;
}

bool TSideState::CanSaveInOwnEncoding() const { return Text.CanEncode(SaveEncoder()); }

TSideState ReadTextSide(const QString& path, const TReadProgress& progress) {
  // Taken before reading: a change while the file is read makes it differ.
  const TFileStamp stamp = StampOf(path);
  TLoadedLines loaded = LoadLineStore(path, progress);
  TSideState state;
  state.Text = std::move(loaded.Lines);
  state.Encoding = loaded.Format.Encoding;
  // A file's own bytes, not a document; Unsaved stays false, and Version and SavedVersion stay 0,
  // so the file counts as holding this text.
  state.Source = {path, false};
  state.FileStamp = stamp;
  state.ContentDigest = loaded.Digest;
  return state;
}
