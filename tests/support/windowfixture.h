#pragma once
// The real main window, offscreen, with a recording desktop and files in a temporary folder.

#include "app/mainwindow/tfrmmain.h"
#include "support/recordingui.h"
#include "view/diffgrid.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

class WindowTest : public ::testing::Test {
protected:
  // Each test has its own settings folder, so no test sees another one's settings file.
  void SetUp() override {
    qputenv("APPDATA", FDir.filePath(QStringLiteral("appdata")).toLocal8Bit());
    MakeWindow();
  }
  void TearDown() override {
    Window.reset();
    qunsetenv("APPDATA");
  }

  void MakeWindow() {
    Window.reset();
    Window = std::make_unique<TfrmMain>(Ui);
    Window->show();
    QCoreApplication::processEvents();
  }

  QString Path(const QString& name) const { return FDir.filePath(name); }

  QString Write(const QString& name, const QByteArray& content) {
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
  }

  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Compares two files through the Compare button; documents until the server's texts are shown.
  void Compare(const QString& left, const QString& right) {
    Window->SetPaths(left, right);
    Window->RunCommand([this] { Window->btnCompareClick(); });
    WaitForExtraction();
  }

  // Lets a document comparison take the server's texts in.
  void WaitForExtraction() {
    if (!Window->ExtractionInProgress()) return;
    QSignalSpy ended(Window.get(), &TfrmMain::ExtractionEnded);
    ASSERT_TRUE(ended.wait(60000)) << "the documents' texts never came";
  }

  void CompareTexts(const QByteArray& left, const QByteArray& right) {
    Compare(Write(QStringLiteral("left.txt"), left), Write(QStringLiteral("right.txt"), right));
  }

  // Lets the background recomputation hand its rows over.
  void WaitForRows() {
    QElapsedTimer clock;
    clock.start();
    while (Window->RecomputationInProgress() && clock.elapsed() < 30000) QTest::qWait(5);
    ASSERT_FALSE(Window->RecomputationInProgress());
  }

  TDiffGrid& Grid() { return *Window->Grid(); }
  // Folder comparisons show the flat list of rows in the grid instead of the tree.
  void ShowFoldersAsAList() {
    QAction* tree = Find<QAction>("mmFolderTree");
    if (tree->isChecked()) tree->trigger();
  }
  TTextComparison& Workspace() { return Window->Workspace(); }
  // A control of the window by its object name (the field's name).
  template <class T>
  T* Find(const char* name) {
    T* found = Window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // A change of the sides that leaves their text as it is: an edit committed unchanged.
  void MakeUnsavedChange() {
    Workspace().CommitLineEdit(sdLeft, 0, Workspace().Lines(sdLeft).value(0));
    WaitForRows();
  }
  QStringList GridTexts(int col) {
    QStringList texts;
    for (int row = 1; row < Grid().RowCount(); ++row) texts.append(Grid().Cells(col, row));
    return texts;
  }

  QTemporaryDir FDir;
  TRecordingUserInterface Ui;
  std::unique_ptr<TfrmMain> Window;
};
