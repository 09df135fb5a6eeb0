// Random, seeded and reproducible sequences of the workspace's commands over small random files:
// compare, copy a block either way, copy a whole side, edit a line, undo, redo, change the options,
// save and reload. A shadow of what the sides (each line with its line break), the undo history
// and the unsaved flags must be is kept beside the model; after every step, once the rows have
// settled, the model must agree with it and its rows must be those of the engine for the sides as
// they stand.
//
// VARNOQUE_SEED=<n> replays one sequence; VARNOQUE_SEQUENCES=<n> sets how many run.

#include "workspace/textcomparison.h"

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

// How a generated file is written: its encoding.
struct TFileFormat {
  enum TEncodingKind { fkAscii, fkAnsi, fkUtf8, fkUtf8Bom, fkUtf16Le, fkUtf16Be } Encoding = fkAscii;
};

// A side as the shadow keeps it: its lines, and the break after each (lbNone after a last line
// that has none).
struct TShadowSide {
  QStringList Lines;
  QList<TLineBreak> Breaks;
  bool operator==(const TShadowSide&) const = default;
  bool EndsWithoutBreak() const { return !Breaks.isEmpty() && Breaks.last() == lbNone; }

  // The kind most lines end with; of kinds as common, the first one; LF without any break.
  TLineBreak Common() const {
    TLineBreak common = lbLF;
    qsizetype best = 0;
    for (TLineBreak kind : Breaks) {
      const qsizetype count = Breaks.count(kind);
      if (kind != lbNone && count > best) {
        common = kind;
        best = count;
      }
    }
    return common;
  }

  // After a change: only a last line goes without a break, and only where the side ended without
  // one before the change; an empty last line always has one. An empty line after a lone CR ends
  // with a CR too: with an LF the two would read back as one CR LF.
  void KeepEnd(bool endedWithoutBreak, TLineBreak common) {
    for (TLineBreak& lineBreak : Breaks)
      if (lineBreak == lbNone) lineBreak = common;
    if (!Lines.isEmpty() && endedWithoutBreak && !Lines.last().isEmpty()) Breaks.last() = lbNone;
    for (qsizetype i = 0; i + 1 < Lines.size(); ++i)
      if (Breaks[i] == lbCR && Lines[i + 1].isEmpty() && Breaks[i + 1] == lbLF) Breaks[i + 1] = lbCR;
  }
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

// The bytes a side must be saved as: every line followed by its own break.
QByteArray FileBytes(const TShadowSide& side, const TFileFormat& format) {
  QString text;
  for (qsizetype i = 0; i < side.Lines.size(); ++i) text += side.Lines[i] + LineBreakText(side.Breaks[i]).toString();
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

  TFileFormat RandomFormat() { return {TFileFormat::TEncodingKind(Pick(6))}; }

  QString RandomLine(TFileFormat::TEncodingKind encoding) {
    if (encoding == TFileFormat::fkAscii || Pick(3) != 0) return PickOf(kAsciiVocabulary);
    return encoding == TFileFormat::fkAnsi ? PickOf(kAnsiVocabulary) : PickOf(kUnicodeVocabulary);
  }

  // Lines with breaks of one kind, or mixed, and a last line with or without one; never a CR
  // before an empty line that ends with an LF, which would read back as one CR LF.
  TShadowSide RandomSide(TFileFormat::TEncodingKind encoding) {
    TShadowSide side;
    const int count = Pick(7);
    const TLineBreak kind = TLineBreak(Pick(3));
    const bool mixed = Pick(3) == 0;
    for (int i = 0; i < count; ++i) {
      side.Lines.append(RandomLine(encoding));
      side.Breaks.append(mixed ? TLineBreak(Pick(3)) : kind);
      if (i > 0 && side.Breaks[i - 1] == lbCR && side.Lines[i].isEmpty() && side.Breaks[i] == lbLF) side.Breaks[i] = lbCR;
    }
    if (count > 0 && !side.Lines.last().isEmpty() && Pick(3) == 0) side.Breaks.last() = lbNone;
    return side;
  }

  // The encoding as loading the file detects it: 7-bit text reads as ASCII, no text as ANSI.
  void AsLoaded(TSide side) {
    TFileFormat& format = FFormats[side];
    if (format.Encoding == TFileFormat::fkUtf8Bom || format.Encoding == TFileFormat::fkUtf16Le ||
        format.Encoding == TFileFormat::fkUtf16Be)
      return;
    const QString text = FSides[side].Lines.join(QString());
    const bool sevenBit = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (FileBytes(FSides[side], format).isEmpty()) format.Encoding = TFileFormat::fkAnsi;
    else if (sevenBit) format.Encoding = TFileFormat::fkAscii;
  }

  QString WriteFile(const QString& name, const TShadowSide& side, const TFileFormat& format) {
    const QString path = FFolder + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(FileBytes(side, format));
    return path;
  }

  void Compare() {
    for (TSide side : {sdLeft, sdRight}) {
      FFormats[side] = RandomFormat();
      FSides[side] = RandomSide(FFormats[side].Encoding);
      FPaths[side] = WriteFile(side == sdLeft ? QStringLiteral("left.txt") : QStringLiteral("right.txt"), FSides[side],
                               FFormats[side]);
      AsLoaded(side);
    }
    Log << QStringLiteral("compare %1 | %2").arg(Shown(FSides[sdLeft]), Shown(FSides[sdRight]));
    FModel.CompareTextFiles(FPaths[sdLeft], FPaths[sdRight]);
    FUndo.clear();
    FRedo.clear();
    FUnsaved = {false, false};
    FVersion = FSavedVersion = {0, 0};
  }

  void Step(int step) {
    switch (Pick(9)) {
      case 0: return CopyBlockStep();
      case 1: return Pick(2) == 0 ? CopyBlockStep() : RedoStep();
      case 2: return CopySideStep();
      case 3: return EditStep();
      case 4: return UndoStep();
      case 5: return OptionsStep();
      case 6: return SaveAndReloadStep(step);
      case 7: return UndoStep();
      default: return Pick(4) == 0 ? Compare() : EditStep();
    }
  }

  // A side's lines with their breaks, as the log shows them.
  static QString Shown(const TShadowSide& side) {
    static const char* const kBreaks[] = {"\\r\\n", "\\n", "\\r", ""};
    QString shown;
    for (qsizetype i = 0; i < side.Lines.size(); ++i) shown += side.Lines[i] + QLatin1String(kBreaks[side.Breaks[i]]);
    return shown;
  }

  // A change gives the side's text a version of its own; the "*" says whether that version is
  // the one the side's file holds.
  void PushShadow(TSide changed) {
    FUndo.append({FSides, FVersion});
    FRedo.clear();
    FVersion[changed] = ++FLastVersion;
  }

  // The shadow's own account of a block copy: the block's source lines replace the target's
  // lines of the block, each taking the break of the line it replaces, an added one the common
  // break.
  void CopyBlockStep() {
    const TSide from = TSide(Pick(2));
    const TSide to = OtherSide(from);
    // The model copies on the rows of the sides as they now stand, waiting for them as the window
    // does: so does the shadow.
    const TDiffItems rows = ComputeDiff(FSides[sdLeft].Lines, FSides[sdRight].Lines, FModel.CurrentDiffOptions());
    if (rows.isEmpty()) return;
    const int item = Pick(int(rows.size()));
    Log << QStringLiteral("copy block %1 from %2").arg(item).arg(from == sdLeft ? "left" : "right");
    const TBlockCopy copy = PlanBlockCopy(rows, item, from, to, FSides[to].Lines.size());
    const QStringList lines = FSides[from].Lines.mid(copy.Source.Start, copy.Source.Count);
    TShadowSide target = FSides[to];
    const auto [start, count] = copy.Target;
    const TLineBreak common = target.Common();
    QList<TLineBreak> breaks = target.Breaks.mid(start, std::min<qsizetype>(count, lines.size()));
    while (breaks.size() < lines.size()) breaks.append(common);
    target.Lines = target.Lines.mid(0, start) + lines + target.Lines.mid(start + count);
    target.Breaks = target.Breaks.mid(0, start) + breaks + target.Breaks.mid(start + count);
    target.KeepEnd(FSides[to].EndsWithoutBreak(), common);
    // A copy on an equal row writes no line but is a change all the same.
    const bool changes = target.Lines != FSides[to].Lines || rows[item].Kind == dkEqual;
    std::optional<bool> copied;
    FModel.WhenRowsCurrent([&] { copied = FModel.CopyBlock(from, to, item); });
    WaitFor([&copied] { return copied.has_value(); });
    if (copied != changes)
      return Fail(changes ? QStringLiteral("the block copy was refused") : QStringLiteral("a copy that changes nothing was made"));
    if (!changes) return;
    PushShadow(to);
    FSides[to] = target;
    FUnsaved[to] = true;
  }

  // A whole-side copy: as a copy of every block, each row's line taking the break of the line
  // it replaces in its row (or at its place in its block).
  void CopySideStep() {
    const TSide from = TSide(Pick(2));
    const TSide to = OtherSide(from);
    Log << QStringLiteral("copy all from %1").arg(from == sdLeft ? "left" : "right");
    // The rows tell which line each copied line replaces; the window waits for them as well.
    Settle();
    const TDiffItems rows = ComputeDiff(FSides[sdLeft].Lines, FSides[sdRight].Lines, FModel.CurrentDiffOptions());
    const bool copied = FModel.CopySide(from, to);
    if (copied == LinesIdentical(FSides[sdLeft].Lines, FSides[sdRight].Lines))
      return Fail(QStringLiteral("the whole-side copy disagreed on whether the sides are identical"));
    if (!copied) return;
    PushShadow(to);
    TShadowSide target{FSides[from].Lines, {}};
    const TLineBreak common = FSides[to].Common();
    QList<TLineBreak> sourceBreaks(target.Lines.size(), common);
    QList<int> blockSource, blockTarget;
    const auto endBlock = [&] {
      for (qsizetype k = 0; k < std::min(blockSource.size(), blockTarget.size()); ++k)
        sourceBreaks[blockSource[k]] = FSides[to].Breaks[blockTarget[k]];
      blockSource.clear();
      blockTarget.clear();
    };
    for (const TDiffItem& row : rows) {
      const int source = from == sdLeft ? row.LeftIndex : row.RightIndex;
      const int line = from == sdLeft ? row.RightIndex : row.LeftIndex;
      if (row.Kind != dkEqual) {
        if (source >= 0) blockSource.append(source);
        if (line >= 0) blockTarget.append(line);
        continue;
      }
      endBlock();
      if (source >= 0 && line >= 0) sourceBreaks[source] = FSides[to].Breaks[line];
    }
    endBlock();
    target.Breaks = sourceBreaks;
    target.KeepEnd(FSides[to].EndsWithoutBreak(), common);
    FSides[to] = target;
    FUnsaved[to] = true;
  }

  void EditStep() {
    const TSide side = TSide(Pick(2));
    if (FSides[side].Lines.isEmpty()) return;
    const int line = Pick(int(FSides[side].Lines.size()));
    // Typed text may hold a pasted line break: the edited line becomes two lines, the first with
    // the edited line's break, the second with the side's common one.
    const QString typed = RandomLine(FFormats[side].Encoding) + (Pick(4) == 0 ? QStringLiteral("\r\nz") : QString());
    Log << QStringLiteral("edit %1 line %2 to '%3'").arg(side == sdLeft ? "left" : "right").arg(line).arg(typed);
    FModel.CommitLineEdit(side, line, typed);
    PushShadow(side);
    TShadowSide& edited = FSides[side];
    const bool endedWithoutBreak = edited.EndsWithoutBreak();
    const TLineBreak common = edited.Common();
    const QStringList pieces = typed.split(QStringLiteral("\r\n"));
    edited.Lines[line] = pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
      edited.Lines.insert(line + i, pieces[i]);
      edited.Breaks.insert(line + i, common);
    }
    edited.KeepEnd(endedWithoutBreak, common);
    FUnsaved[side] = true;
  }

  void UndoStep() {
    Log << QStringLiteral("undo");
    const bool undone = FModel.Undo();
    if (undone == FUndo.isEmpty()) return Fail(QStringLiteral("undo disagreed on whether there is a change to undo"));
    if (!undone) return;
    FRedo.append({FSides, FVersion});
    TakeShadow(FUndo.takeLast());
  }

  void RedoStep() {
    Log << QStringLiteral("redo");
    const bool redone = FModel.Redo();
    if (redone == FRedo.isEmpty()) return Fail(QStringLiteral("redo disagreed on whether there is a change to redo"));
    if (!redone) return;
    FUndo.append({FSides, FVersion});
    TakeShadow(FRedo.takeLast());
  }

  // A side is unsaved unless an undo or redo takes it to the version its file holds.
  void TakeShadow(const auto& step) {
    FSides = step.Sides;
    FVersion = step.Versions;
    for (TSide side : {sdLeft, sdRight}) FUnsaved[side] = FVersion[side] != FSavedVersion[side];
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
      FSavedVersion[side] = FVersion[side];
      if (FModel.UnsavedChanges() != (FUnsaved[sdLeft] || FUnsaved[sdRight]))
        return Fail(QStringLiteral("saving one side changed the other side's flag"));
      QFile file(path);
      file.open(QIODevice::ReadOnly);
      const QByteArray written = file.readAll();
      if (written != FileBytes(FSides[side], FFormats[side]))
        return Fail(QStringLiteral("side %1 was saved as %2").arg(int(side)).arg(QString::fromLatin1(written.toHex(' '))));
      FPaths[side] = path;
    }
    FModel.CompareTextFiles(FPaths[sdLeft], FPaths[sdRight]);
    for (TSide side : {sdLeft, sdRight}) AsLoaded(side);
    if (ModelSide(sdLeft) != FSides[sdLeft] || ModelSide(sdRight) != FSides[sdRight])
      return Fail(QStringLiteral("the saved sides did not load back as the same lines"));
    FUndo.clear();
    FRedo.clear();
    FVersion = FSavedVersion = {0, 0};
  }

  void WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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
    expect(ModelSide(sdLeft) == FSides[sdLeft], QStringLiteral("left side ") + Shown(ModelSide(sdLeft)));
    expect(ModelSide(sdRight) == FSides[sdRight], QStringLiteral("right side ") + Shown(ModelSide(sdRight)));
    expect(FModel.DiffItems() == ComputeDiff(FModel.Lines(sdLeft), FModel.Lines(sdRight), FModel.CurrentDiffOptions()),
           QStringLiteral("the rows are not those of the sides"));
    expect(FModel.UndoCount() == int(FUndo.size()), QStringLiteral("undo count %1").arg(FModel.UndoCount()));
    expect(FModel.RedoCount() == int(FRedo.size()), QStringLiteral("redo count %1").arg(FModel.RedoCount()));
    expect(FModel.SideHasUnsavedChanges(sdLeft) == FUnsaved[sdLeft] &&
               FModel.SideHasUnsavedChanges(sdRight) == FUnsaved[sdRight] &&
               FModel.UnsavedChanges() == (FUnsaved[sdLeft] || FUnsaved[sdRight]),
           QStringLiteral("unsaved flags %1 %2").arg(FModel.SideHasUnsavedChanges(sdLeft)).arg(FModel.SideHasUnsavedChanges(sdRight)));
  }

  TShadowSide ModelSide(TSide side) const {
    const TLineStore& text = FModel.Text(side);
    TShadowSide shown{text.Texts(), {}};
    for (qsizetype i = 0; i < text.size(); ++i) shown.Breaks.append(text.End(i));
    return shown;
  }

  void Fail(const QString& reason) {
    if (Failure.isEmpty()) Failure = reason;
  }

  QRandomGenerator FRandom;
  QString FFolder;
  TTextComparison FModel;
  std::array<TShadowSide, 2> FSides;
  std::array<TFileFormat, 2> FFormats;
  std::array<QString, 2> FPaths;
  struct TShadowStep {
    std::array<TShadowSide, 2> Sides;
    std::array<int, 2> Versions;
  };
  QList<TShadowStep> FUndo;
  QList<TShadowStep> FRedo;
  std::array<int, 2> FVersion{0, 0};
  std::array<int, 2> FSavedVersion{0, 0};
  int FLastVersion = 0;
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
