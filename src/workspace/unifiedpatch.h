#pragma once
// The comparison as a patch in the unified format that GNU patch and git apply read. Each side's
// lines are written in the side's own encoding, byte-order mark and line breaks, so applying the
// patch to the left file gives the right file byte for byte.

#include "diff/diffengine.h"
#include "text/encoding.h"
#include "text/linebreaks.h"
#include "workspace/textcomparison.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

// Lines of context around each change unless asked otherwise.
constexpr int DefaultPatchContext = 3;

// One side of the patch, as it now stands.
struct TPatchSide {
  QStringList Lines;  // without line terminators
  // The encoder the side is saved with; its preamble is the byte-order mark that the side's
  // first line carries.
  const TEncoding* Encoder = &TEncoding::ANSI();
  TLineBreakStyle LineBreaks;
  QString Label;       // the path written after "---" or "+++"
  QDateTime Modified;  // the file's modification time; an invalid one is written as the epoch
};

// A workspace side as it now stands, unsaved changes included.
TPatchSide PatchSide(const TTextComparison& comparison, TSide side, const QString& label, const QDateTime& modified);

// The patch that turns the left side into the right one, with `context` lines of context around
// each change; empty when the rows hold no difference. The rows must align exactly these two
// line lists (std::invalid_argument otherwise).
//
// Rows the comparison counts as equal are context and keep the left line, as with GNU diff's
// ignore options: a difference that an option ignores is not carried over. Line breaks, the
// byte-order mark and the encoding are never ignored: an equal row whose two lines are written
// differently is a change. Raises EVarnoqueError when there is a difference and a side is UTF-16
// or breaks its lines with a lone CR, which no line-based patch tool reads.
QByteArray UnifiedPatch(const TPatchSide& left, const TPatchSide& right, const TDiffItems& rows,
                        int context = DefaultPatchContext);
