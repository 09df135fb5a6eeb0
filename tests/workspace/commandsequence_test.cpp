// Random, seeded and reproducible sequences of the workspace's commands over small random files:
// compare, copy a block either way, copy a whole side, edit a line, undo, change the options,
// save and reload. A shadow of what the sides, the undo history and the unsaved flags must be is
// kept beside the model; after every step, once the rows have settled, the model must agree with
// it and its rows must be those of the engine for the sides as they stand.
//
// VARNOQUE_SEED=<n> replays one sequence; VARNOQUE_SEQUENCES=<n> sets how many run.

#include "workspace/workspace.h"

#include "common/varnoqueerror.h"
#include "workspace/merging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

#ifdef VARNOQUE_SANITIZED
constexpr int DefaultSequences = 400;
#else
constexpr int DefaultSequences = 2500;
#endif
constexpr int StepsPerSequence = 10;
constexpr quint32 FirstSeed = 20261210;

// How a generated file is written: its encoding and its line breaks.
struct TFileFormat {
  enum TEncodingKind { fkAscii, fkAnsi, fkUtf8, fkUtf8Bom, fkUtf16Le, fkUtf16Be } Encoding = fkAscii;
  TLineBreakStyle LineBreaks;
};

// Lines that the options treat in different ways: blank and white-space-only lines, case and
// white-space variants of the same words.
const QStringList kAsciiVocabulary{"", " ", "\t", "a", "A", "a ", " a", "a  b", "a\tb", "b", "B", "c", "x y", "X Y"};
// Non-ASCII lines for the Unicode files; "é" alone for ANSI files, whose bytes then never read
// back as UTF-8.
const QStringList kUnicodeVocabulary{u"é"_qs, u"É"_qs, u"ü"_qs, u"€ 1"_qs, u"😀"_qs};
const QStringList kAnsiVocabulary{u"é"_qs, u"a é"_qs};

QByteArray Encode(const QString& text, TFileFormat::TEncodingKind kind) {
  switch (kind) {
    case TFileFormat::fkAscii:
    case TFileFormat::fkAnsi: return TEncoding::ANSI().Encode(text);
    case TFileFormat::fkUtf8: return text.toUtf8();
    case TFileFormat::fkUtf8Bom: return "\xEF\xBB\xBF" + text.toUtf8();
    case TFileFormat::fkUtf16Le:
      return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(text);
    case TFileFormat::fkUtf16Be:
      return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom).encode(text);
  }
  return {};
}

// The bytes a side must be saved as: a last line that is empty keeps its break.
QByteArray FileBytes(const QStringList& lines, const TFileFormat& format) {
  QString text;
  const QStringView lineBreak = LineBreakText(format.LineBreaks.Break);
  const bool finalBreak = format.LineBreaks.FinalBreak || (!lines.isEmpty() && lines.last().isEmpty());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || finalBreak) text += lineBreak;
  }
  return Encode(text, format.Encoding);
}

class TSequence {
public:
  TSequence(quint32 seed, const QString& folder) : FRandom(seed), FFolder(folder) {}

  // Runs the steps; false (with the reason in Failure) as soon as the model disagrees.
  bool Run() {
    Compare();
    for (int step = 0; step < StepsPerSequence && Failure.isEmpty(); ++step) {
      Step(step);
      if (FRandom.bounded(4) != 0) Settle();
      if (!FModel.RecomputationInProgress()) Check(step);
    }
    Settle();
    Check(StepsPerSequence);
    return Failure.isEmpty();
  }

  QString Failure;
  QStringList Log;

private:
  int Pick(int bound) { return int(FRandom.bounded(bound)); }
  template <class T>
  const T& PickOf(const QList<T>& list) { return list[Pick(int(list.size()))]; }

  TFileFormat RandomFormat() {
    TFileFormat format;
    format.Encoding = TFileFormat::TEncodingKind(Pick(6));
    format.LineBreaks.Break = TLineBreak(Pick(3));
    format.LineBreaks.FinalBreak = Pick(3) != 0;
    return format;
  }

  QString RandomLine(TFileFormat::TEncodingKind encoding) {
    if (encoding == TFileFormat::fkAscii || Pick(3) != 0) return PickOf(kAsciiVocabulary);
    return encoding == TFileFormat::fkAnsi ? PickOf(kAnsiVocabulary) : PickOf(kUnicodeVocabulary);
  }

  QStringList RandomLines(TFileFormat::TEncodingKind encoding) {
    QStringList lines;
    const int count = Pick(7);
    for (int i = 0; i < count; ++i) lines.append(RandomLine(encoding));
    return lines;
  }

  // The side as loading its file gives it: a file whose last line is empty ends with a break, a
  // file without a break counts as LF, a file without text as ending with one, and the encoding
  // is the detected one (7-bit text reads as ASCII, no text as ANSI).
  void AsLoaded(TSide side) {
    const QStringList& lines = FLines[side];
    TFileFormat& format = FFormats[side];
    if (!lines.isEmpty() && lines.last().isEmpty()) format.LineBreaks.FinalBreak = true;
    if (lines.isEmpty()) format.LineBreaks = TLineBreakStyle();
    else if (lines.size() == 1 && !format.LineBreaks.FinalBreak) format.LineBreaks.Break = lbLF;
    if (format.Encoding == TFileFormat::fkUtf8Bom || format.Encoding == TFileFormat::fkUtf16Le ||
        format.Encoding == TFileFormat::fkUtf16Be)
      return;
    const QString text = lines.join(QString());
    const bool sevenBit = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (FileBytes(lines, format).isEmpty()) format.Encoding = TFileFormat::fkAnsi;
    else if (sevenBit) format.Encoding = TFileFormat::fkAscii;
  }

  QString WriteFile(const QString& name, const QStringList& lines, const TFileFormat& format) {
    const QString path = FFolder + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(FileBytes(lines, format));
    return path;
  }

  void Compare() {
    for (TSide side : {sdLeft, sdRight}) {
      FFormats[side] = RandomFormat();
      FLines[side] = RandomLines(FFormats[side].Encoding);
      FPaths[side] = WriteFile(side == sdLeft ? QStringLiteral("left.txt") : QStringLiteral("right.txt"), FLines[side],
                               FFormats[side]);
      AsLoaded(side);
    }
    Log << QStringLiteral("compare %1 | %2").arg(FLines[sdLeft].join(u'/'), FLines[sdRight].join(u'/'));
    FModel.CompareTextFiles(FPaths[sdLeft], FPaths[sdRight]);
    FUndo.clear();
    FUnsaved = {false, false};
  }

  void Step(int step) {
    switch (Pick(8)) {
      case 0: return CopyBlockStep();
      case 1: return CopyBlockStep();
      case 2: return CopySideStep();
      case 3: return EditStep();
      case 4: return UndoStep();
      case 5: return OptionsStep();
      case 6: return SaveAndReloadStep(step);
      default: return Pick(4) == 0 ? Compare() : EditStep();
    }
  }

  void PushShadow() {
    FUndo.append({FLines[sdLeft], FLines[sdRight]});
    while (FUndo.size() > MaxUndoStates) FUndo.removeFirst();
  }

  void CopyBlockStep() {
    const TSide from = TSide(Pick(2));
    // The model copies on the rows of the sides as they now stand: so does the shadow.
    const TDiffItems rows = ComputeDiff(FLines[sdLeft], FLines[sdRight], FModel.CurrentDiffOptions());
    if (rows.isEmpty()) return;
    const int item = Pick(int(rows.size()));
    Log << QStringLiteral("copy block %1 from %2").arg(item).arg(from == sdLeft ? "left" : "right");
    if (!FModel.CopyBlock(from, item, {})) return Fail(QStringLiteral("the block copy was refused"));
    PushShadow();
    ::CopyBlock(rows, item, from, FLines[from], FLines[OtherSide(from)]);
    FUnsaved[OtherSide(from)] = true;
  }

  void CopySideStep() {
    const TSide from = TSide(Pick(2));
    Log << QStringLiteral("copy all from %1").arg(from == sdLeft ? "left" : "right");
    const bool copied = FModel.CopySide(from, {});
    if (copied == LinesIdentical(FLines[sdLeft], FLines[sdRight]))
      return Fail(QStringLiteral("the whole-side copy disagreed on whether the sides are identical"));
    if (!copied) return;
    PushShadow();
    FLines[OtherSide(from)] = FLines[from];
    FUnsaved[OtherSide(from)] = true;
  }

  void EditStep() {
    const TSide side = TSide(Pick(2));
    if (FLines[side].isEmpty()) return;
    const int line = Pick(int(FLines[side].size()));
    // Typed text may hold a pasted line break; it becomes one line.
    const QString typed = RandomLine(FFormats[side].Encoding) + (Pick(4) == 0 ? QStringLiteral("\r\nz") : QString());
    Log << QStringLiteral("edit %1 line %2 to '%3'").arg(side == sdLeft ? "left" : "right").arg(line).arg(typed);
    FModel.CommitLineEdit(side, line, typed, {});
    PushShadow();
    FLines[side][line] = QString(typed).remove(QStringLiteral("\r\n"));
    FUnsaved[side] = true;
  }

  void UndoStep() {
    Log << QStringLiteral("undo");
    TGridPosition position;
    const bool undone = FModel.Undo(position);
    if (undone == FUndo.isEmpty()) return Fail(QStringLiteral("undo disagreed on whether there is a change to undo"));
    if (!undone) return;
    const auto [left, right] = FUndo.takeLast();
    // Only a side whose lines the undo changes becomes unsaved.
    if (FLines[sdLeft] != left) FUnsaved[sdLeft] = true;
    if (FLines[sdRight] != right) FUnsaved[sdRight] = true;
    FLines[sdLeft] = left;
    FLines[sdRight] = right;
  }

  void OptionsStep() {
    TDiffOptions options;
    bool* const flags[] = {&options.IgnoreCase, &options.IgnoreAllWhiteSpace, &options.IgnoreWsAmount,
                           &options.IgnoreLeadingWhiteSpace, &options.IgnoreTrailingWhiteSpace,
                           &options.IgnoreBlankLines};
    for (bool* flag : flags) *flag = Pick(3) == 0;
    Log << QStringLiteral("options %1%2%3%4%5%6").arg(options.IgnoreCase).arg(options.IgnoreAllWhiteSpace)
               .arg(options.IgnoreWsAmount).arg(options.IgnoreLeadingWhiteSpace)
               .arg(options.IgnoreTrailingWhiteSpace).arg(options.IgnoreBlankLines);
    FModel.SetDiffOptions(options);
    FModel.RecomputeDiffAsync();
  }

  // Saves both sides as the window does (a side its encoding cannot hold becomes UTF-8), checks
  // the bytes, and compares the saved files: the same lines come back, with nothing unsaved.
  void SaveAndReloadStep(int step) {
    Log << QStringLiteral("save and reload");
    for (TSide side : {sdLeft, sdRight}) {
      if (!FModel.CanSaveInOwnEncoding(side)) {
        FModel.SwitchToUtf8(side);
        FFormats[side].Encoding = TFileFormat::fkUtf8;
      }
      const QString path = FFolder + QStringLiteral("/saved-%1-%2.txt").arg(int(side)).arg(step);
      FModel.SaveSide(side, path);
      FUnsaved[side] = false;
      if (FModel.UnsavedChanges() != (FUnsaved[sdLeft] || FUnsaved[sdRight]))
        return Fail(QStringLiteral("saving one side changed the other side's flag"));
      QFile file(path);
      file.open(QIODevice::ReadOnly);
      const QByteArray written = file.readAll();
      if (written != FileBytes(FLines[side], FFormats[side]))
        return Fail(QStringLiteral("side %1 was saved as %2").arg(int(side)).arg(QString::fromLatin1(written.toHex(' '))));
      FPaths[side] = path;
    }
    FModel.CompareTextFiles(FPaths[sdLeft], FPaths[sdRight]);
    for (TSide side : {sdLeft, sdRight}) AsLoaded(side);
    if (FModel.LeftLines() != FLines[sdLeft] || FModel.RightLines() != FLines[sdRight])
      return Fail(QStringLiteral("the saved sides did not load back as the same lines"));
    FUndo.clear();
  }

  void Settle() {
    QElapsedTimer clock;
    clock.start();
    while (FModel.RecomputationInProgress() && clock.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  void Check(int step) {
    if (!Failure.isEmpty()) return;
    const auto expect = [this, step](bool holds, const QString& what) {
      if (!holds && Failure.isEmpty()) Fail(QStringLiteral("after step %1: %2").arg(step).arg(what));
    };
    expect(!FModel.RecomputationInProgress(), QStringLiteral("the rows never settled"));
    expect(FModel.LeftLines() == FLines[sdLeft], QStringLiteral("left side ") + FModel.LeftLines().join(u'/'));
    expect(FModel.RightLines() == FLines[sdRight], QStringLiteral("right side ") + FModel.RightLines().join(u'/'));
    expect(FModel.DiffItems() == ComputeDiff(FModel.LeftLines(), FModel.RightLines(), FModel.CurrentDiffOptions()),
           QStringLiteral("the rows are not those of the sides"));
    expect(FModel.UndoCount() == int(FUndo.size()), QStringLiteral("undo count %1").arg(FModel.UndoCount()));
    expect(FModel.SideHasUnsavedChanges(sdLeft) == FUnsaved[sdLeft] &&
               FModel.SideHasUnsavedChanges(sdRight) == FUnsaved[sdRight] &&
               FModel.UnsavedChanges() == (FUnsaved[sdLeft] || FUnsaved[sdRight]),
           QStringLiteral("unsaved flags %1 %2").arg(FModel.SideHasUnsavedChanges(sdLeft)).arg(FModel.SideHasUnsavedChanges(sdRight)));
  }

  void Fail(const QString& reason) {
    if (Failure.isEmpty()) Failure = reason;
  }

  QRandomGenerator FRandom;
  QString FFolder;
  TWorkspace FModel;
  std::array<QStringList, 2> FLines;
  std::array<TFileFormat, 2> FFormats;
  std::array<QString, 2> FPaths;
  QList<std::pair<QStringList, QStringList>> FUndo;
  std::array<bool, 2> FUnsaved{false, false};
};

int SequenceCount() {
  const int count = qEnvironmentVariableIntValue("VARNOQUE_SEQUENCES");
  return count > 0 ? count : DefaultSequences;
}

// Saving syncs every file to the disk; in memory the sequences run many times faster.
QString ScratchFolderTemplate() {
  const QString memory = QStringLiteral("/dev/shm");
  return QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory + QStringLiteral("/varnoque-XXXXXX")
                                                                      : QString();
}

TEST(CommandSequenceTest, TheModelAgreesWithItsShadowAfterEveryStep) {
  const QString scratch = ScratchFolderTemplate();
  QTemporaryDir folder = scratch.isEmpty() ? QTemporaryDir() : QTemporaryDir(scratch);
  bool replay = false;
  const quint32 only = quint32(qEnvironmentVariableIntValue("VARNOQUE_SEED", &replay));
  const quint32 first = replay ? only : FirstSeed;
  const quint32 last = replay ? only : FirstSeed + quint32(SequenceCount()) - 1;
  for (quint32 seed = first; seed <= last; ++seed) {
    TSequence sequence(seed, folder.path());
    if (sequence.Run()) continue;
    std::ostringstream steps;
    for (const QString& entry : sequence.Log) steps << "\n  " << entry.toStdString();
    FAIL() << "seed " << seed << ": " << sequence.Failure.toStdString() << steps.str()
           << "\nreplay with VARNOQUE_SEED=" << seed;
  }
}

}  // namespace
