#pragma once
// Changing a file on disk as other programs do, for the tests of following files.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>

// Written in place: the same file gets new bytes.
inline void Rewrite(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// An editor's save: a new file beside the old one, renamed over it.
inline void ReplaceByRename(const QString& path, const QByteArray& bytes) {
  const QString written = path + QStringLiteral(".swp");
  Rewrite(written, bytes);
  ASSERT_EQ(std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()), 0);
}
