// The HTML report: what the page holds (rows in their colours, line numbers, changed words,
// moved-block links both ways, the statistics, paths and date, text escaped, nothing loaded
// from elsewhere, A4 landscape), and the page rendered by headless Chromium: the browser reads
// every row, and the screenshot shows the row colours.

#include "report/htmlreport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class HtmlReportTest : public ::testing::Test {
protected:
  QString Write(const char* name, const QByteArray& content) {
    const QString path = FDir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }

  // Rows: 1-3 f1..f3 removed (moved), 4 equal, 5 changed "int x = 1;" / "int x = 2;",
  // 6 "a < b && c" equal, 7 equal, 8-10 f1..f3 added (moved).
  QString Report() {
    const QString left = Write("left.c", "f1();\nf2();\nf3();\nkeep\nint x = 1;\na < b && c\nend\n");
    const QString right = Write("right.c", "keep\nint x = 2;\na < b && c\nend\nf1();\nf2();\nf3();\n");
    FComparison.CompareTextFiles(left, right);
    const TReportHeading heading{{QStringLiteral("left.c"), QStringLiteral("right.c")},
                                 QDateTime(QDate(2026, 12, 14), QTime(9, 30)),
                                 FComparison.StatusText()};
    return QString::fromUtf8(HtmlReport(FComparison, heading));
  }

  // The text of a row: its <tr> element up to the next.
  static QString RowHtml(const QString& html, int row) {
    const qsizetype start = html.indexOf(QStringLiteral("<tr id=\"r%1\"").arg(row));
    return start < 0 ? QString() : html.mid(start, html.indexOf(QStringLiteral("</tr>"), start) - start);
  }

  QTemporaryDir FDir;
  TTextComparison FComparison;
};

TEST_F(HtmlReportTest, ThePageHoldsTheRowsTheirMarksAndItsHeading) {
  const QString html = Report();
  EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
  EXPECT_TRUE(html.contains(QStringLiteral("@page{size:A4 landscape")));
  EXPECT_TRUE(html.contains(QStringLiteral("<h1>left.c \u2194 right.c</h1>")));
  EXPECT_TRUE(html.contains(QStringLiteral("2026-12-14T09:30:00")));
  EXPECT_TRUE(html.contains(FComparison.StatusText().toHtmlEscaped()));
  EXPECT_EQ(html.count(QStringLiteral("<tr id=")), 10);

  EXPECT_TRUE(RowHtml(html, 1).contains(QStringLiteral("class=\"left-only\"")));
  EXPECT_TRUE(RowHtml(html, 1).contains(QStringLiteral("href=\"#r8\"")));
  EXPECT_TRUE(RowHtml(html, 8).contains(QStringLiteral("href=\"#r1\"")));
  EXPECT_TRUE(RowHtml(html, 8).contains(QStringLiteral("<td class=\"ln moved\">5</td>")));
  EXPECT_FALSE(RowHtml(html, 4).contains(QStringLiteral("moved")));

  const QString changed = RowHtml(html, 5);
  EXPECT_TRUE(changed.contains(QStringLiteral("class=\"different\"")));
  // The changed word is marked and keeps its syntax colour (a number).
  EXPECT_TRUE(changed.contains(QStringLiteral(" x = <span class=\"word nu\">1</span>;"))) << changed.toStdString();
  EXPECT_TRUE(changed.contains(QStringLiteral(" x = <span class=\"word nu\">2</span>;"))) << changed.toStdString();
  EXPECT_TRUE(RowHtml(html, 6).contains(QStringLiteral("a &lt; b &amp;&amp; c")));
}

// Each token in the span of its style, coloured by the page's styles in the light look's colours;
// a file of no known language has none.
TEST_F(HtmlReportTest, SourceTextIsWrittenInItsSyntaxColours) {
  const QString left = Write("a.c", "return \"s\"; // note\n");
  const QString right = Write("b.c", "return \"s\"; // other\n");
  FComparison.CompareTextFiles(left, right);
  const TReportColors colors;
  const QString html = QString::fromUtf8(HtmlReport(FComparison, {{left, right}, QDateTime(), QString()}, colors));
  const QString row = RowHtml(html, 1);
  EXPECT_TRUE(row.contains(QStringLiteral("<span class=\"kw\">return</span> <span class=\"st\">&quot;s&quot;</span>;")))
      << row.toStdString();
  EXPECT_TRUE(row.contains(QStringLiteral("<span class=\"cm\">// </span><span class=\"word cm\">note</span>")))
      << row.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("span.kw{color:#0000c0}")));
  EXPECT_TRUE(html.contains(QStringLiteral("span.cm{color:#006400}")));

  FComparison.CompareTextFiles(Write("a.txt", "return 1;\n"), Write("b.txt", "return 2;\n"));
  EXPECT_FALSE(RowHtml(QString::fromUtf8(HtmlReport(FComparison, {})), 1).contains(QStringLiteral("kw")));
}

// Self-contained: no script, and no address outside the page.
TEST_F(HtmlReportTest, NothingIsLoadedFromElsewhere) {
  const QString html = Report();
  EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
  EXPECT_FALSE(html.contains(QStringLiteral("<link"), Qt::CaseInsensitive));
  EXPECT_FALSE(html.contains(QStringLiteral("@import"), Qt::CaseInsensitive));
  EXPECT_FALSE(html.contains(QStringLiteral("url("), Qt::CaseInsensitive));
  static const QRegularExpression address(QStringLiteral("(?:href|src)=\"(?!#r\\d+\")"));
  EXPECT_FALSE(html.contains(address));
}

// ---- Headless Chromium

QString Chromium() { return QStandardPaths::findExecutable(QStringLiteral("chromium")); }

// Chromium as the test runs it: headless, without a sandbox (tests run as root), a profile of its
// own and nothing fetched from the network.
QByteArray RunChromium(const QString& profile, const QStringList& arguments) {
  QProcess process;
  process.start(Chromium(), QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                        "--no-first-run", "--disable-background-networking",
                                        "--disable-component-update", "--disable-sync",
                                        "--user-data-dir=" + profile} + arguments);
  EXPECT_TRUE(process.waitForFinished(120000)) << "chromium did not end";
  return process.readAllStandardOutput();
}

TEST_F(HtmlReportTest, ChromiumReadsEveryRowAndPaintsTheRowColours) {
  if (Chromium().isEmpty()) GTEST_SKIP() << "chromium is not installed";
  const QString page = Write("report.html", Report().toUtf8());
  const QString url = QUrl::fromLocalFile(page).toString();

  const QString dom = QString::fromUtf8(RunChromium(FDir.filePath(QStringLiteral("profile-dom")), {"--dump-dom", url}));
  EXPECT_EQ(dom.count(QStringLiteral("<tr id=")), 10) << dom.left(400).toStdString();
  EXPECT_TRUE(dom.contains(QStringLiteral("<span class=\"word nu\">2</span>")));

  const QString shot = FDir.filePath(QStringLiteral("shot.png"));
  RunChromium(FDir.filePath(QStringLiteral("profile-shot")), {"--window-size=1200,600", "--screenshot=" + shot, url});
  const QImage image(shot);
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y) & 0xFFFFFF);
  const TReportColors defaults;
  const auto rgb = [](quint32 value) { return QRgb(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF)); };
  EXPECT_TRUE(colours.contains(rgb(defaults.MovedLines))) << "moved cells";
  EXPECT_TRUE(colours.contains(rgb(defaults.ChangedLines))) << "the changed row";
  EXPECT_TRUE(colours.contains(rgb(defaults.DifferentText))) << "a changed word";
}

}  // namespace
