// The tsv listing's last column: the row of a moved line's counterpart, both ways, under the
// ignore options; the earlier columns as before.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MovedColumnTest : public ::testing::Test {
protected:
  QString Write(const char* name, const QByteArray& content) {
    const QString path = FDir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }

  // Each row's columns after the header.
  QList<QStringList> Tsv(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"),
                  QStringList{"--compare", "--format", "tsv"} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    EXPECT_EQ(lines.value(0).section(u'\t', -1), QStringLiteral("moved"));
    QList<QStringList> rows;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) rows.append(lines[i].split(u'\t'));
    return rows;
  }

  QTemporaryDir FDir;
};

QStringList MovedColumn(const QList<QStringList>& rows) {
  QStringList column;
  for (const QStringList& row : rows) column.append(row.value(8));
  return column;
}

TEST_F(MovedColumnTest, ABlockMovedToTheEndLinksBothEnds) {
  const QString left = Write("l.txt", "f1\nf2\nf3\na\nb\nc\nd\n");
  const QString right = Write("r.txt", "a\nb\nc\nd\nf1\nf2\nf3\n");
  const QList<QStringList> rows = Tsv({left, right});
  ASSERT_EQ(rows.size(), 10);
  EXPECT_EQ(MovedColumn(rows), QStringList({"8", "9", "10", "", "", "", "", "1", "2", "3"}));
  EXPECT_EQ(rows[0].mid(0, 8), QStringList({"1", "0", "-1", "left-only", "-1", "0", "-1", "0"}));
}

// With the case ignored, the moved lines are those equal without regard to case; repeated
// short lines never count.
TEST_F(MovedColumnTest, OptionsApplyAndRepeatedLinesDoNotMove) {
  const QString left = Write("l.txt", "F1\nF2\nF3\n}\na\nb\n}\nc\nd\n");
  const QString right = Write("r.txt", "a\nb\n}\nc\nd\n}\nf1\nf2\nf3\n");
  EXPECT_EQ(MovedColumn(Tsv({left, right})), QStringList(13, QString()));
  EXPECT_EQ(MovedColumn(Tsv({"--ignore-case", left, right})),
            QStringList({"11", "12", "13", "", "", "", "", "", "", "", "1", "2", "3"}));
}

// The report on standard output: the page, with the exit status of the comparison; folders have
// no report.
TEST_F(MovedColumnTest, TheReportFormatWritesThePage) {
  const QString left = Write("l.txt", "a\nb\n"), right = Write("r.txt", "a\nc\n");
  QProcess process;
  process.start(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"), {"--compare", "--format", "html", left, right});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 1);
  const QString page = QString::fromUtf8(process.readAllStandardOutput());
  EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
  EXPECT_TRUE(page.contains(QStringLiteral("Equal lines: 1 of 2")));
  EXPECT_TRUE(page.contains(left.toHtmlEscaped()));
  process.start(QStringLiteral(VARNOQUE_BINARY_DIR "/bin/varnoque"),
                {"--compare", "--format", "html", FDir.path(), FDir.path()});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 2);
}

}  // namespace
