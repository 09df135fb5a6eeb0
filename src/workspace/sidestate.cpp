#include "workspace/sidestate.h"

namespace {
const TUTF8NoBOMEncoding kUtf8NoBom;
}  // namespace

const TEncoding& TSideState::SaveEncoder() const {
  if (Encoding.Encoding == &TEncoding::UTF8() && !Encoding.HasBOM) return kUtf8NoBom;
  return *Encoding.Encoding;
}

bool TSideState::CanSaveInOwnEncoding() const { return Text.CanEncode(SaveEncoder()); }
