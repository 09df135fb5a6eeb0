// The line filters through the settings dialog: typed into its list, they make the lines they
// match count as equal, the status line names them, they are kept for the next start, and a
// pattern that is no regular expression keeps the dialog open.

#include "common/keystore.h"
#include "settings/keystoresettings.h"
#include "settings/settingswindowfixture.h"

#include <QPlainTextEdit>

namespace {

using LineFilterSettingsTest = SettingsWindowTest;

const QString kStoredName = QStringLiteral("LineFilters");

// Replaces the list's text as the user types it.
void TypeFilters(TfrmSettings& frm, const QString& text) {
  frm.memLineFilters->setFocus();
  frm.memLineFilters->selectAll();
  QTest::keyClick(frm.memLineFilters, Qt::Key_Delete);
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(frm.memLineFilters, Qt::Key_Return);
    QTest::keyClicks(frm.memLineFilters, lines[i]);
  }
}

TEST_F(LineFilterSettingsTest, FiltersTypedInTheDialogMakeTheirLinesEqualAndAreKept) {
  UserKeyStore()->remove(kStoredName);
  CompareTexts("a\nDate: 1 May\nb\nVersion 1.2\n", "a\nDate: 2 June\nb\nVersion 1.3\nadded\n");
  WaitForRows();
  ASSERT_EQ(Workspace().DiffItems().size(), 5);

  OpenSettings([](TfrmSettings& frm) {
    EXPECT_TRUE(frm.memLineFilters->toPlainText().isEmpty());
    EXPECT_FALSE(frm.Label9->text().isEmpty());
    // An empty line in the list is no filter (it would match every line).
    QTest::keyClick(frm.memLineFilters, Qt::Key_Return);
    QTest::keyClicks(frm.memLineFilters, QStringLiteral("^Date:"));
    QTest::keyClick(frm.memLineFilters, Qt::Key_Return);
    QTest::keyClicks(frm.memLineFilters, QStringLiteral("^Version [0-9.]+$"));
    Click(frm.Button1);
  });
  WaitForRows();
  const QStringList filters{QStringLiteral("^Date:"), QStringLiteral("^Version [0-9.]+$")};
  EXPECT_EQ(Workspace().CurrentDiffOptions().LineFilters.Patterns(), filters);
  QList<TDiffKind> kinds;
  for (const TDiffItem& row : Workspace().DiffItems()) kinds.append(row.Kind);
  EXPECT_EQ(kinds, (QList<TDiffKind>{dkEqual, dkEqual, dkEqual, dkEqual, dkRightOnly}));
  EXPECT_TRUE(Window->StatusText().contains(QStringLiteral("Ignoring: lines matching \"^Date:\", \"^Version [0-9.]+$\".")))
      << Window->StatusText().toStdString();
  EXPECT_EQ(StoredLineFilters(), filters);

  // The next start has them, and the dialog shows them one a line.
  RestartWith(std::nullopt);
  EXPECT_EQ(Window->Workspace().CurrentDiffOptions().LineFilters.Patterns(), filters);
  QString shown;
  OpenSettings([&shown](TfrmSettings& frm) {
    shown = frm.memLineFilters->toPlainText();
    // "Set Defaults" empties the list.
    Click(frm.Button3);
    EXPECT_TRUE(frm.LineFilters().isEmpty());
    Click(frm.Button1);
  });
  EXPECT_EQ(shown, filters.join(u'\n'));
  EXPECT_TRUE(StoredLineFilters().isEmpty());
  EXPECT_TRUE(Window->Workspace().CurrentDiffOptions().LineFilters.IsEmpty());
  UserKeyStore()->remove(kStoredName);
}

TEST_F(LineFilterSettingsTest, APatternThatIsNoRegularExpressionKeepsTheDialogOpen) {
  UserKeyStore()->remove(kStoredName);
  Ui.Clear();
  int tagAfterOk = -1;
  bool visibleAfterOk = false;
  OpenSettings([&](TfrmSettings& frm) {
    TypeFilters(frm, QStringLiteral("^Date:\nv[0-9"));
    Click(frm.Button1);
    tagAfterOk = frm.Tag();
    visibleAfterOk = frm.isVisible();
    // Mended, the list is taken.
    QTest::keyClicks(frm.memLineFilters, QStringLiteral("]"));
    Click(frm.Button1);
  });
  EXPECT_EQ(tagAfterOk, 0);
  EXPECT_TRUE(visibleAfterOk);
  ASSERT_EQ(Ui.Messages.size(), 1);
  EXPECT_EQ(Ui.Messages[0].Kind, mkError);
  EXPECT_TRUE(Ui.Messages[0].Text.startsWith(QStringLiteral("Not a regular expression: 'v[0-9': ")))
      << Ui.Messages[0].Text.toStdString();
  EXPECT_EQ(StoredLineFilters(), (QStringList{QStringLiteral("^Date:"), QStringLiteral("v[0-9]")}));
  UserKeyStore()->remove(kStoredName);
}

}  // namespace
