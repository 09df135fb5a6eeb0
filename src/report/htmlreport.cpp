/*
 * Builds the report as one QString and returns it as UTF-8. A TReportWriter made for each call
 * picks a syntax highlighter per side. Write then emits the head with inline styles, the header,
 * and one table row per diff item. Each text cell goes through MarkedLine, which cuts the line at
 * every edge of a changed word and of a syntax token, so each piece carries every class that
 * covers it. Moved rows link to the row id of their counterpart.
 */
#include "report/htmlreport.h"

#include "common/appinfo.h"
#include "diff/highlightranges.h"
#include "syntax/syntaxhighlighter.h"

#include <QStringBuilder>

#include <array>
#include <memory>

namespace {

QString CssColor(quint32 value) {
  // The lowest byte is red, so 0x00BBGGRR reads backwards. For example, 0x00FFF0E0 takes e0, f0,
  // ff and gives "#e0f0ff".
  return QStringLiteral("#%1%2%3")
      .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

QString Styles(const TReportColors& c) {
  // QString::arg fills markers by number, so %1 to %5 take added, removed and changed lines,
  // different text and moved lines in that order, though %4 comes after %5 in the text.
  return QStringLiteral(
             "@page{size:A4 landscape;margin:10mm}"
             "body{font-family:monospace;font-size:9pt;color:#000;background:#fff;margin:6pt}"
             "header{font-family:sans-serif;margin-bottom:6pt}"
             "h1{font-size:12pt;margin:0 0 2pt 0}"
             "p{margin:0 0 2pt 0}"
             "table{border-collapse:collapse;width:100%;table-layout:fixed}"
             "col.row{width:4em}col.ln{width:4em}"
             "th{font-family:sans-serif;text-align:left;border-bottom:1px solid #888;padding:2pt}"
             "td{vertical-align:top;padding:0 3pt;white-space:pre-wrap;overflow-wrap:anywhere;tab-size:4}"
             "td.row,td.ln{color:#555;text-align:right;white-space:nowrap}"
             "tr{page-break-inside:avoid}"
             "tr.left-only{background:%1}tr.right-only{background:%2}tr.different{background:%3}"
             "td.moved{background:%5}"
             "span.word{background:%4}"
             "a.moved{color:#3c1e78;text-decoration:none;font-weight:bold}"
             "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}")
      .arg(CssColor(c.AddedLines), CssColor(c.RemovedLines), CssColor(c.ChangedLines), CssColor(c.DifferentText),
           CssColor(c.MovedLines));
}

// The class of each syntax style's spans, by TSyntaxStyle.
const char* const kStyleClasses[] = {"kw", "ty", "st", "cm", "nu", "pp", "fn"};

QString SyntaxStyles(const TReportColors& c) {
  QString css;
  // Seven styles: kStyleClasses and TReportColors::Syntax both hold seven entries, so the index
  // stays inside both.
  for (int style = 0; style < 7; ++style)
    css += QStringLiteral("span.%1{color:%2}").arg(QLatin1String(kStyleClasses[style]), CssColor(c.Syntax[style]));
  return css;
}

const char* KindClass(TDiffKind kind) {
  switch (kind) {
    case dkLeftOnly: return "left-only";
    case dkRightOnly: return "right-only";
    case dkDifferent: return "different";
    // Equal rows and any other kind get "equal", which no rule in the page colours.
    default: return "equal";
  }
}

// The line escaped, cut where a changed word or a token starts or ends: each piece in a span of
// its mark and its style, where it has either.
QString MarkedLine(const QString& line, const THighlightRanges& words, const TSyntaxTokens& tokens) {
  // Example: "int x = 1;" (size 10) with a word at 4, length 1, and a token at 0, length 3. The
  // cuts {0,10,4,5,0,3} sort and dedupe to {0,3,4,5,10}. That gives pieces [0,3) with the token's
  // class, [3,4) plain, [4,5) "word" and [5,10) plain.
  const qint32 size = qint32(line.size());
  std::vector<qint32> cuts{0, size};
  for (const THighlightRange& word : words) cuts.insert(cuts.end(), {word.Start, word.Start + word.Len});
  for (const TSyntaxToken& token : tokens) cuts.insert(cuts.end(), {token.Start, token.Start + token.Len});
  std::ranges::sort(cuts);
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  const auto within = [](qint32 at, qint32 start, qint32 len) { return at >= start && at < start + len; };
  QString html;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    // Clamping keeps ranges that start before the line or run past it inside the text; pieces left
    // empty are skipped.
    const qint32 from = std::clamp(cuts[i], 0, size), to = std::clamp(cuts[i + 1], 0, size);
    if (from >= to) continue;
    QStringList classes;
    // Only the piece's first character is tested. Every range edge is a cut, so a range covers
    // either the whole piece or none of it.
    if (std::ranges::any_of(words, [&](const THighlightRange& w) { return within(from, w.Start, w.Len); }))
      classes.append(QStringLiteral("word"));
    for (const TSyntaxToken& token : tokens)
      if (within(from, token.Start, token.Len)) classes.append(QLatin1String(kStyleClasses[token.Style]));
    // Escaping comes after cutting, so the ranges' positions refer to the raw text.
    const QString piece = line.mid(from, to - from).toHtmlEscaped();
    html += classes.isEmpty() ? piece
                              : QStringLiteral("<span class=\"") % classes.join(QLatin1Char(' ')) % QStringLiteral("\">") %
                                    piece % QStringLiteral("</span>");
  }
  return html;
}

class TReportWriter {
public:
  TReportWriter(const TTextComparison& comparison, const TReportHeading& heading, const TReportColors& colors)
      : FComparison(comparison), FHeading(heading), FColors(colors) {
    for (TSide side : AllSides()) {
      const TLineStore& lines = comparison.Text(side);
      // The language for each side comes from its path and its first line; an empty side passes an
      // empty string.
      FSyntax[side] = std::make_unique<TSyntaxHighlighter>(TSyntaxHighlighter::LanguageOf(
          comparison.Source(side).Path, lines.isEmpty() ? QString() : lines.Text(0)));
    }
  }

  QByteArray Write() {
    FHtml = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>") %
            Title().toHtmlEscaped() % QStringLiteral("</title>\n<style>") % Styles(FColors) % SyntaxStyles(FColors) %
            QStringLiteral("</style></head>\n<body>\n");
    WriteHeader();
    WriteRows();
    FHtml += QStringLiteral("</body></html>\n");
    return FHtml.toUtf8();
  }

private:
  QString Title() const { return FHeading.Paths[0] % QStringLiteral(" \u2194 ") % FHeading.Paths[1]; }

  void WriteHeader() {
    FHtml += QStringLiteral("<header><h1>") % Title().toHtmlEscaped() % QStringLiteral("</h1>\n<p class=\"meta\">") %
             appinfo::Title().toHtmlEscaped() % QLatin1Char(' ') % appinfo::VersionText().toHtmlEscaped() %
             QStringLiteral(" \u00B7 ") % FHeading.When.toString(Qt::ISODate).toHtmlEscaped() %
             QStringLiteral("</p>\n<p class=\"stats\">") % FHeading.Statistics.toHtmlEscaped() %
             QStringLiteral("</p></header>\n");
  }

  void WriteRows() {
    FHtml += QStringLiteral(
        "<table><colgroup><col class=\"row\"><col class=\"ln\"><col><col class=\"ln\"><col></colgroup>\n<thead><tr><th>"
        "</th><th colspan=\"2\">");
    FHtml += FHeading.Paths[0].toHtmlEscaped() % QStringLiteral("</th><th colspan=\"2\">") %
             FHeading.Paths[1].toHtmlEscaped() % QStringLiteral("</th></tr></thead>\n<tbody>\n");
    const TDiffItems& rows = FComparison.DiffItems();
    // Rows are numbered from 1 in their ids ("r1", "r2", ...), which the moved links target.
    for (qsizetype row = 0; row < rows.size(); ++row) WriteRow(row, rows[row]);
    FHtml += QStringLiteral("</tbody></table>\n");
  }

  void WriteRow(qsizetype row, const TDiffItem& item) {
    const TMovedBlocks& moved = FComparison.MovedBlocks();
    FHtml += QStringLiteral("<tr id=\"r%1\" class=\"%2\"><td class=\"row\">").arg(row + 1).arg(QLatin1String(KindClass(item.Kind)));
    FHtml += QString::number(row + 1);
    const qsizetype counterpart = moved.CounterpartOf(row);
    // A negative counterpart means the row has no counterpart, so no link is written.
    if (counterpart >= 0)
      FHtml += QStringLiteral(" <a class=\"moved\" href=\"#r%1\" title=\"%1\">\u21C4</a>").arg(counterpart + 1);
    FHtml += QStringLiteral("</td>");
    // A negative index means the side has no line in this row; its two cells are written empty.
    const qint32 lines[2] = {item.LeftIndex, item.RightIndex};
    QString texts[2];
    for (int side = 0; side < 2; ++side)
      if (lines[side] >= 0) texts[side] = FComparison.Text(TSide(side)).Text(lines[side]);
    // Words are marked only on a different row with lines on both sides. Each side is compared
    // against the other, with the comparison's IgnoreCase.
    const bool changed = item.Kind == dkDifferent && lines[0] >= 0 && lines[1] >= 0;
    const bool ignoreCase = FComparison.CurrentDiffOptions().IgnoreCase;
    for (int side = 0; side < 2; ++side) {
      const QString cellClass = moved.IsMoved(row, side) ? QStringLiteral(" moved") : QString();
      if (lines[side] < 0) {
        // Empty cells still carry the moved class, so a moved block keeps its background across
        // gaps.
        FHtml += QStringLiteral("<td class=\"ln%1\"></td><td class=\"text%1\"></td>").arg(cellClass);
        continue;
      }
      const THighlightRanges words =
          changed ? ComputeHighlightRanges(texts[side], texts[1 - side], ignoreCase) : THighlightRanges();
      // The first arg fills both %1 markers with the cell class; the line number then takes %2 and
      // is shown from 1.
      FHtml += QStringLiteral("<td class=\"ln%1\">%2</td><td class=\"text%1\">").arg(cellClass).arg(lines[side] + 1) %
               MarkedLine(texts[side], words, FSyntax[side]->Tokens(texts[side])) % QStringLiteral("</td>");
    }
    FHtml += QStringLiteral("</tr>\n");
  }

  const TTextComparison& FComparison;
  const TReportHeading& FHeading;
  const TReportColors& FColors;
  std::array<std::unique_ptr<TSyntaxHighlighter>, SideCount> FSyntax;
  QString FHtml;
};

}  // namespace

QByteArray HtmlReport(const TTextComparison& comparison, const TReportHeading& heading, const TReportColors& colors) {
  // A fresh writer per call means FHtml and the highlighters start anew for each report.
  return TReportWriter(comparison, heading, colors).Write();
}
