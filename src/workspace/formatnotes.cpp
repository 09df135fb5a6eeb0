/*
 * Builds the translated texts that describe a text's format, how two formats differ, which
 * comparison options are on, and why files whose rows are all equal still differ. Small helpers
 * name the kinds of line break and fill translated templates through FormatText; the public
 * functions combine them.
 */
#include "workspace/formatnotes.h"

#include "i18n/format.h"
#include "i18n/translations.h"

namespace {

// The middle dot with a space on each side joins the three parts of FormatDescription.
const QString kDot = QStringLiteral(" \u00B7 ");

QString BreakName(TLineBreak lineBreak) {
  switch (lineBreak) {
    case lbCRLF: return QStringLiteral("CR LF");
    case lbCR: return QStringLiteral("CR");
    // Every other value, LF included, is named LF.
    default: return QStringLiteral("LF");
  }
}

QString BreaksText(const TLineBreakStyle& style) {
  const QString kind = BreakName(style.Break);
  // A mixed style names only its first break; e.g. Mixed with Break lbCRLF gives "mixed, first CR
  // LF".
  return style.Mixed ? FormatText(Translate(QStringLiteral("mixed, first %s")), {kind}) : kind;
}

QString FinalBreakText(const TLineBreakStyle& style) {
  return Translate(style.FinalBreak ? QStringLiteral("final line break") : QStringLiteral("no final line break"));
}

// Translates the template and fills its two %s with the left and right values, in that order.
QString Part(const char* format, const QString& left, const QString& right) {
  return FormatText(Translate(QString::fromLatin1(format)), {left, right});
}

}  // namespace

QString FormatDescription(const TTextFormat& format) {
  return format.Encoding.Name + kDot + BreaksText(format.LineBreaks) + kDot + FinalBreakText(format.LineBreaks);
}

QStringList FormatDifferences(const TTextFormat& left, const TTextFormat& right) {
  QStringList parts;
  // A difference in the byte-order mark alone counts as an encoding difference; the two names are
  // shown as they stand.
  if (left.Encoding.Encoding != right.Encoding.Encoding || left.Encoding.HasBOM != right.Encoding.HasBOM)
    parts.append(Part("encoding: %s / %s", left.Encoding.Name, right.Encoding.Name));
  const TLineBreakStyle& l = left.LineBreaks;
  const TLineBreakStyle& r = right.LineBreaks;
  // Mixed is compared too, so LF against mixed with LF first is a difference.
  if (l.Break != r.Break || l.Mixed != r.Mixed) parts.append(Part("line breaks: %s / %s", BreaksText(l), BreaksText(r)));
  if (l.FinalBreak != r.FinalBreak) {
    const auto yesNo = [](bool yes) { return Translate(yes ? QStringLiteral("yes") : QStringLiteral("no")); };
    parts.append(Part("final line break: %s / %s", yesNo(l.FinalBreak), yesNo(r.FinalBreak)));
  }
  return parts;
}

QStringList IgnoredNames(const TDiffOptions& options) {
  QStringList on;
  const auto add = [&on](bool set, const char* name) {
    if (set) on.append(Translate(QString::fromLatin1(name)));
  };
  add(options.IgnoreCase, "case");
  add(options.IgnoreAllWhiteSpace, "all whitespace");
  add(options.IgnoreWsAmount, "amount of whitespace");
  add(options.IgnoreLeadingWhiteSpace, "leading whitespace");
  add(options.IgnoreTrailingWhiteSpace, "trailing whitespace");
  add(options.IgnoreBlankLines, "blank lines");
  if (!options.LineFilters.IsEmpty()) {
    QStringList quoted;
    for (const QString& pattern : options.LineFilters.Patterns()) quoted.append(u'"' + pattern + u'"');
    on.append(FormatText(Translate(QStringLiteral("lines matching %s")), {quoted.join(QStringLiteral(", "))}));
  }
  return on;
}

QString IgnoringText(const TDiffOptions& options) {
  const QStringList names = IgnoredNames(options);
  if (names.isEmpty()) return QString();
  return FormatText(Translate(QStringLiteral("Ignoring: %s.")), {names.join(QStringLiteral(", "))});
}

TEqualRowsNote EqualRowsNote(bool linesIdentical, const QStringList& formatDifferences, bool bytesDiffer,
                             const TDiffOptions& options) {
  const QString formats = formatDifferences.join(QStringLiteral("; "));
  // Lines equal only under the options: the text names those options and adds the format
  // differences when there are any, and FilesDiffer follows from the formats alone.
  if (!linesIdentical) {
    QString text = FormatText(Translate(QStringLiteral("The texts differ only in what is ignored: %s.")),
                              {IgnoredNames(options).join(QStringLiteral(", "))});
    if (!formats.isEmpty())
      text += QLatin1Char(' ') + FormatText(Translate(QStringLiteral("The files also differ in %s.")), {formats});
    return {text, !formats.isEmpty(), true};
  }
  // Identical lines: format differences come first, and bytesDiffer counts only when the formats
  // agree, naming "their bytes".
  if (!formats.isEmpty())
    return {FormatText(Translate(QStringLiteral("The texts are identical; the files differ in %s.")), {formats}), true};
  if (bytesDiffer)
    return {FormatText(Translate(QStringLiteral("The texts are identical; the files differ in %s.")),
                       {Translate(QStringLiteral("their bytes"))}),
            true};
  // Nothing differs: an empty text and both flags false.
  return {};
}
