// A day's cycle by keyboard alone: the keys reach the window as a user's keys do (through the
// window system), so shortcuts, focus and the Tab order are those a user meets.

#include "support/windowfixture.h"
#include "view/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>

namespace {

class KeyboardTest : public WindowTest {
protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English));
    WindowTest::SetUp();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Window->windowHandle(), key, modifiers);
    WaitForRows();
  }
  void Type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(Window->windowHandle(), c.toLatin1());
  }
  QWidget* Focus() const { return QApplication::focusWidget(); }
};

TEST_F(KeyboardTest, CompareWalkCopyDeleteSwapSaveAndQuit) {
  const QString left = Write(QStringLiteral("left.txt"), "a\nb\nc\n");
  const QString right = Write(QStringLiteral("right.txt"), "a\nB\nc\nd\n");
  ASSERT_EQ(Focus(), static_cast<QWidget*>(Find<QComboBox>("cmbLeft")));
  Type(left);
  Press(Qt::Key_Tab);
  ASSERT_EQ(Focus(), static_cast<QWidget*>(Find<QComboBox>("cmbRight")));
  Type(right);
  Press(Qt::Key_Return);
  ASSERT_EQ(Workspace().Lines(sdRight), QStringList({"a", "B", "c", "d"}));
  EXPECT_EQ(Focus(), static_cast<QWidget*>(&Grid())) << "the focus goes to the outcome";
  Ui.Clear();

  Press(Qt::Key_N, Qt::ControlModifier);  // to the changed row b | B
  EXPECT_EQ(Grid().Row(), 2);
  Press(Qt::Key_Right, Qt::AltModifier);  // copy it to the right
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"a", "b", "c", "d"}));
  Press(Qt::Key_N, Qt::ControlModifier);  // to the right-only row d
  Press(Qt::Key_Right);                   // the right cell
  Press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"a", "b", "c"}));
  EXPECT_FALSE(Workspace().HasDifferences());

  Press(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);  // swap
  EXPECT_EQ(Workspace().Source(sdLeft).Path, right);
  EXPECT_EQ(Find<QComboBox>("cmbLeft")->currentText(), right);
  EXPECT_TRUE(Workspace().SideHasUnsavedChanges(sdLeft));
  Press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Read(right), QByteArray("a\nb\nc\n"));
  EXPECT_EQ(Read(left), QByteArray("a\nb\nc\n"));
  EXPECT_EQ(Ui.Beeps, 0);
  EXPECT_TRUE(Ui.Messages.isEmpty());

  Press(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(Window->isVisible()) << "Ctrl+Q quits";
}

// Tab leaves the grid, and never lands on it while the empty window hides it.
TEST_F(KeyboardTest, TabWalksThePathBoxesCompareAndTheGrid) {
  QList<QWidget*> walked;
  for (int i = 0; i < 4; ++i) {
    walked.append(Focus());
    Press(Qt::Key_Tab);
  }
  EXPECT_FALSE(walked.contains(&Grid())) << "the empty window's grid took the focus";
  EXPECT_EQ(walked[2], static_cast<QWidget*>(Find<QToolButton>("btnCompare")));

  CompareTexts("a\n", "b\n");
  ASSERT_EQ(Focus(), static_cast<QWidget*>(&Grid()));
  Press(Qt::Key_Tab);
  EXPECT_NE(Focus(), static_cast<QWidget*>(&Grid())) << "Tab stayed in the grid";
}

// The grid's context menu offers the block and line commands on the cell it opened on; Ctrl+C
// copies the selected side's line.
TEST_F(KeyboardTest, TheGridsMenuAndCtrlCActOnTheSelectedSide) {
  CompareTexts("a\nb\n", "a\nB\n");
  QTest::qWait(250);  // the rows get their heights
  const QRect cell = Grid().visualRect(Grid().model()->index(1, 2));  // row 2 of the grid
  emit Grid().customContextMenuRequested(cell.center());
  QMenu* menu = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* shown = qobject_cast<QMenu*>(widget); shown && shown->isVisible()) menu = shown;
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().contains(Find<QAction>("mmLeftToRight")));
  EXPECT_TRUE(menu->actions().contains(Find<QAction>("mmDeleteBlock")));
  EXPECT_EQ(Grid().Row(), 2);
  EXPECT_EQ(Grid().Col(), 2);
  menu->close();
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("B"));
}

// Ctrl+End and Ctrl+L show the last row whole, however many wrapped lines it and the rows before
// it hold (rows are measured only as they come into view).
TEST_F(KeyboardTest, CtrlEndAndCtrlLShowTheLastRowWhole) {
  QByteArray left, right;
  const QByteArray wrapped = QByteArray("word ").repeated(120);
  for (int i = 0; i < 300; ++i) {
    left += (i % 7 == 0 ? wrapped : "line") + QByteArray::number(i) + "\n";
    right += (i % 7 == 0 ? wrapped : "line") + QByteArray::number(i) + "\n";
  }
  CompareTexts(left + wrapped + "left end\n", right + wrapped + "right end\n");
  const int last = Grid().RowCount() - 1;
  const auto lastRowWhole = [this, last] {
    const int top = Grid().rowViewportPosition(last - 1);
    return Grid().Row() == last && top >= 0 && top + Grid().rowHeight(last - 1) <= Grid().viewport()->height();
  };
  for (const auto& [key, name] : {std::pair{Qt::Key_End, "Ctrl+End"}, std::pair{Qt::Key_L, "Ctrl+L"}}) {
    Press(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(Grid().Row(), 1);
    Press(key, Qt::ControlModifier);
    EXPECT_GT(Grid().rowHeight(last - 1), 3 * Grid().BaseRowHeight()) << name;
    EXPECT_TRUE(lastRowWhole()) << name;
  }
}

// The selected cell is framed (in the selection's colour, or the text's where that does not stand
// out from the row), on its side only; Ctrl+C and Ctrl+Delete act on that side.
TEST_F(KeyboardTest, TheSelectedSideIsFramedAndTheSideCommandsActOnIt) {
  CompareTexts("a\nb\nc\n", "a\nB\nc\nd\n");
  const QPalette palette = QApplication::palette(&Grid());
  const auto framed = [this, &palette](int col, int row) {
    const QImage image = Grid().grab().toImage();
    const QRect cell = Grid().CellRect(col, row);
    const QColor background = image.pixelColor(cell.center().x(), cell.top() + 8);
    const QColor frame = SelectedCellFrameColor(palette, background);
    int count = 0;
    for (int x = cell.left(); x <= cell.right(); ++x) count += image.pixelColor(x, cell.top() + 3) == frame;
    return count > cell.width() / 2;
  };
  Press(Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(framed(1, 2));
  EXPECT_FALSE(framed(2, 2));
  Press(Qt::Key_Right);
  EXPECT_FALSE(framed(1, 2));
  EXPECT_TRUE(framed(2, 2));
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("B"));
  Press(Qt::Key_N, Qt::ControlModifier);  // the right-only row d, the right side still framed
  EXPECT_TRUE(framed(2, 4));
  Press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Workspace().Lines(sdRight), QStringList({"a", "B", "c"}));
  EXPECT_EQ(Workspace().Lines(sdLeft), QStringList({"a", "b", "c"}));
}

// The window goes no smaller than a size where both path boxes and both columns still show.
TEST_F(KeyboardTest, TheWindowKeepsAUsableMinimumSize) {
  CompareTexts("a\n", "b\n");
  Window->resize(200, 150);
  QTest::qWait(150);
  EXPECT_GE(Window->width(), 600);
  EXPECT_GE(Window->height(), 400);
  for (const char* box : {"cmbLeft", "cmbRight"}) {
    QWidget* widget = Find<QComboBox>(box);
    const QRect shown(widget->mapTo(Window.get(), QPoint(0, 0)), widget->size());
    EXPECT_TRUE(Window->rect().contains(shown)) << box;
    EXPECT_GE(widget->width(), 100) << box;
  }
}

// The copy keys move blocks; Back to Folder Comparison took Alt+Up, as file managers have it.
TEST_F(KeyboardTest, MenusShowTheKeys) {
  const auto key = [this](const char* entry) { return Find<QAction>(entry)->shortcut().toString(); };
  EXPECT_EQ(key("mmLeftToRight"), QStringLiteral("Alt+Right"));
  EXPECT_EQ(key("mmRightToLeft"), QStringLiteral("Alt+Left"));
  EXPECT_EQ(key("mmAllLeftDiffsToRight"), QStringLiteral("Alt+Shift+Right"));
  EXPECT_EQ(key("mmAllRightDiffsToLeft"), QStringLiteral("Alt+Shift+Left"));
  EXPECT_EQ(key("mmBackToFolders"), QStringLiteral("Alt+Up"));
  EXPECT_EQ(key("mmUndo"), QStringLiteral("Ctrl+Z"));
  EXPECT_EQ(Find<QAction>("mmRedo")->shortcuts(),
            QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
  EXPECT_TRUE(Find<QToolButton>("btnRedo")->toolTip().endsWith(QStringLiteral("(Ctrl+Y)")));
  EXPECT_EQ(key("mmExit"), QStringLiteral("Ctrl+Q"));
  EXPECT_EQ(key("mmCompareAgain"), QStringLiteral("F5"));
  EXPECT_TRUE(Find<QToolButton>("btnLeftToRight")->toolTip().endsWith(QStringLiteral("(Alt+Right)")));
}

}  // namespace
