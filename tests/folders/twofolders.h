#pragma once
// Two folders, left and right, in a temporary folder of their own, with files written into them,
// and a comparison's rows in a form that prints readably.

#include "folders/folderlisting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ftw.h>
#include <stdio.h>

#include <ostream>
#include <string>
#include <vector>

// Failures print paths readably.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class FolderTreesTest : public ::testing::Test {
protected:
  QString Left() const { return FDir.filePath(QStringLiteral("left")); }
  QString Right() const { return FDir.filePath(QStringLiteral("right")); }

  void SetUp() override {
    QDir(FDir.path()).mkpath(QStringLiteral("left"));
    QDir(FDir.path()).mkpath(QStringLiteral("right"));
  }

  // The folder's contents are removed here: QTemporaryDir leaves names that are no UTF-8 behind.
  void TearDown() override {
    ::nftw(QFile::encodeName(FDir.path()).constData(),
           [](const char* path, const struct stat*, int, FTW* at) { return at->level > 0 ? ::remove(path) * 0 : 0; }, 16,
           FTW_DEPTH | FTW_PHYS);
  }

  static void Write(const QString& root, const QString& relative, const QByteArray& content,
                    const QDateTime& time = QDateTime()) {
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.flush();
    if (time.isValid()) file.setFileTime(time, QFileDevice::FileModificationTime);
  }

  // Row i as "left|right|kind", the newer side's path followed by " new".
  static std::vector<std::string> Rows(const TFolderComparison& result) {
    std::vector<std::string> rows;
    for (qsizetype i = 0; i < result.Items.size(); ++i) {
      const auto side = [&](bool present, TNewerSide mark) {
        return present ? result.Paths[i] + (result.Newer[i] == mark ? QStringLiteral(" new") : QString()) : QString();
      };
      rows.push_back((side(result.Items[i].LeftIndex >= 0, nsLeft) + QLatin1Char('|') +
                      side(result.Items[i].RightIndex >= 0, nsRight) + QLatin1Char('|') +
                      QString::number(result.Items[i].Kind))
                         .toStdString());
    }
    return rows;
  }

  QTemporaryDir FDir;
};
