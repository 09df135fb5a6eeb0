// The three-way merge of any three texts: its chunks hold each side's lines once, in order; a
// side that did not change gives the other side, both sides alike give that side, and every
// chunk chosen from LOCAL gives LOCAL, whatever the options; and the conflict markers, each
// conflict replaced by one of its sides, give the merge with that side chosen.
//
// Input: an options byte (bits 0-5 IgnoreCase … IgnoreBlankLines, in the record's order), then
// BASE, a 00 byte, LOCAL, a 00 byte, REMOTE. The texts are any bytes: byte-order marks, CR and LF
// in any mix, bytes that do not decode.

#include "merge/mergedocument.h"
#include "support/fuzzcheck.h"

#include "common/varnoqueerror.h"

#include <optional>

namespace {

TMergeTexts Texts(const QByteArray& local, const QByteArray& base, const QByteArray& remote) {
  TMergeTexts texts;
  texts[msLocal] = std::make_shared<const TMergeText>(local, QStringLiteral("local"));
  texts[msBase] = std::make_shared<const TMergeText>(base, QStringLiteral("base"));
  texts[msRemote] = std::make_shared<const TMergeText>(remote, QStringLiteral("remote"));
  return texts;
}

const TConflictMarkers kMarkers{csDiff3, {QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("R")}};

// The merged bytes, or nothing when a line cannot be written in the merged file's encoding.
std::optional<QByteArray> Bytes(const TMergeDocument& document, TConflictStyle style = csDiff3) {
  TConflictMarkers markers = kMarkers;
  markers.Style = style;
  try {
    return document.MergedBytes(markers);
  } catch (const EVarnoqueError&) {
    return std::nullopt;
  }
}

void CheckChunksCoverEverySide(const TMergeDocument& document) {
  qint32 next[kMergeSides] = {0, 0, 0};
  qsizetype conflicts = 0;
  for (const TMergeChunk& chunk : document.Chunks()) {
    for (int side = 0; side < kMergeSides; ++side) {
      FUZZ_CHECK(chunk.Lines[side].Start == next[side] && chunk.Lines[side].Count >= 0);
      next[side] = chunk.Lines[side].End();
    }
    conflicts += chunk.Kind == mkConflict;
  }
  for (int side = 0; side < kMergeSides; ++side) FUZZ_CHECK(next[side] == document.Text(TMergeSide(side)).LineCount());
  FUZZ_CHECK(conflicts == document.ConflictsLeft());
}

QByteArray Merged(const QByteArray& local, const QByteArray& base, const QByteArray& remote, const TDiffOptions& options) {
  const std::optional<QByteArray> bytes = Bytes(TMergeDocument(Texts(local, base, remote), options));
  FUZZ_CHECK(bytes.has_value());  // every line comes from a text in the merged file's encoding
  return *bytes;
}

// The lines of a text, without their breaks: a line ends at CR LF, LF or CR.
QList<QByteArrayView> LinesOf(QByteArrayView text) {
  QList<QByteArrayView> lines;
  while (!text.isEmpty()) {
    qsizetype end = 0;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    lines.append(text.first(end));
    if (end < text.size()) end += text.sliced(end).startsWith("\r\n") ? 2 : 1;
    text = text.sliced(end);
  }
  return lines;
}

// The lines of a text with markers, each conflict replaced by the lines of one section (0 LOCAL,
// 1 BASE, 2 REMOTE).
QList<QByteArrayView> WithSection(QByteArrayView marked, int wanted) {
  QList<QByteArrayView> lines;
  int section = -1;
  for (const QByteArrayView line : LinesOf(marked)) {
    if (line == "<<<<<<< L") section = 0;
    else if (line == "||||||| B") section = 1;
    else if (line == "=======") section = 2;
    else if (line == ">>>>>>> R") section = -1;
    else if (section < 0 || section == wanted) lines.append(line);
  }
  return lines;
}

bool LooksLikeMarkers(const QByteArray& text) {
  for (const char* marker : {"<<<<<<<", "|||||||", "=======", ">>>>>>>"})
    if (text.contains(marker)) return true;
  return false;
}

// The marker texts of byte-based encodings, each conflict replaced by one side, line by line: the
// breaks around markers may differ (a last line that had none gets one).
void CheckMarkers(const TMergeTexts& texts, const TDiffOptions& options, const QByteArray& input) {
  const TMergeDocument merged(texts, options);
  if (merged.Encoding().Codec == cdUtf16LE || merged.Encoding().Codec == cdUtf16BE || LooksLikeMarkers(input)) return;
  const std::optional<QByteArray> marked = Bytes(merged);
  if (!marked) return;
  const qsizetype preamble = merged.Encoding().HasBOM ? 3 : 0;  // UTF-8's: UTF-16 is left out
  const std::pair<int, TChunkChoice> sides[] = {{0, ccLocal}, {1, ccBase}, {2, ccRemote}};
  for (const auto& [section, choice] : sides) {
    TMergeDocument chosen(texts, options);
    for (qsizetype c = chosen.NextConflict(-1); c >= 0; c = chosen.NextConflict(c)) chosen.Choose(c, choice);
    const std::optional<QByteArray> expected = Bytes(chosen);
    FUZZ_CHECK(expected.has_value());
    FUZZ_CHECK_MSG(WithSection(QByteArrayView(*marked).sliced(preamble), section) ==
                       LinesOf(QByteArrayView(*expected).sliced(preamble)),
                   QString::number(section));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  TDiffOptions options;
  bool* const flags[] = {&options.IgnoreCase, &options.IgnoreAllWhiteSpace, &options.IgnoreWsAmount,
                         &options.IgnoreLeadingWhiteSpace, &options.IgnoreTrailingWhiteSpace, &options.IgnoreBlankLines};
  for (int bit = 0; bit < 6; ++bit) *flags[bit] = (data[0] >> bit) & 1;
  const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const QList<QByteArray> parts = input.split('\0');
  if (parts.size() != 3) return 0;
  const QByteArray &base = parts[0], &local = parts[1], &remote = parts[2];

  const TMergeTexts texts = Texts(local, base, remote);
  TMergeDocument document(texts, options);
  CheckChunksCoverEverySide(document);
  FUZZ_CHECK(Merged(local, base, local, options) == local);
  FUZZ_CHECK(Merged(local, base, base, options) == local);
  // Every chunk chosen from LOCAL: unchanged lines are LOCAL's already, and the file is LOCAL's
  // where the merge keeps LOCAL's encoding (a change of it on REMOTE alone is taken).
  for (qsizetype chunk = 0; chunk < document.ChunkCount(); ++chunk) document.Choose(chunk, ccLocal);
  const TMergeText& localText = document.Text(msLocal);
  if (document.Encoding().Codec == localText.Codec() && document.Encoding().HasBOM == localText.Encoding().HasBOM)
    FUZZ_CHECK(Bytes(document) == local);
  while (document.CanUndo()) document.Undo();
  FUZZ_CHECK(document.ConflictsLeft() == TMergeDocument(texts, options).ConflictsLeft());
  // REMOTE's lines in LOCAL's bytes: only where both are written alike and compared exactly.
  const TMergeDocument fromBase(Texts(base, base, remote), TDiffOptions{});
  const TMergeText& remoteText = fromBase.Text(msRemote);
  if (fromBase.Encoding().Codec == remoteText.Codec() && fromBase.Encoding().HasBOM == remoteText.Encoding().HasBOM)
    FUZZ_CHECK(Bytes(fromBase) == remote);
  CheckMarkers(texts, options, input);
  return 0;
}
