// The settings dialog through the main window: what it shows, how it is filled, what Cancel,
// the close box, "Set Defaults" and OK do to the window, its grid and the comparison; and the
// dialog's own colour swatches and font chooser.

#include "common/keystore.h"
#include "i18n/accesskeys.h"
#include "settings/keystoresettings.h"
#include "settings/settingsbytes.h"
#include "settings/settingswindowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>

#include <ostream>

namespace {

using SettingsDialogTest = SettingsWindowTest;

// Opens and cancels the dialog twice. Both openings must show the same dialog object, which is
// also the one the window hands out and has the main window as its parent.
TEST_F(SettingsDialogTest, ShowsItsControlsWithTheirTextsAndIsCreatedOnce) {
  OpenSettings([](TfrmSettings& frm) {
    EXPECT_TRUE(frm.isVisible());
    // Tag stays 0 while the dialog is open. The leave and invalid-pattern tests expect it to stay
    // 0 after closing without a successful OK too.
    EXPECT_EQ(frm.Tag(), 0);
    // Each pair holds the caption as shown and its English text. The comparison is exact, so the
    // trailing space in "Ignore all whitespaces " must be kept.
    const std::pair<QString, const char*> texts[] = {
        {frm.windowTitle(), "Settings"},
        {frm.GroupBox1->title(), "Comparison"},
        {frm.chkIgnoreCase->text(), "Ignore case"},
        {frm.chkIgnoreWhitespace->text(), "Ignore all whitespaces "},
        {frm.chkIgnoreWSAmount->text(), "Ignore changes in amount of white space in line"},
        {frm.chkIgnoreTrailingWS->text(), "Ignore trailing white space"},
        {frm.chkIgnoreLeadingWS->text(), "Ignore leading white space"},
        {frm.chkIgnoreBlankLines->text(), "Ignore blank lines"},
        {frm.chkCompareFolderContents->text(), "Compare file contents in folders"},
        {frm.chkShowSummary->text(), "Show the summary after each comparison"},
        {frm.GroupBox2->title(), "Grid"},
        {frm.chkShowLineNumbers->text(), "Show Line Numbers"},
        {frm.chkShowGridLines->text(), "Show Grid Lines"},
        {frm.btnChangeFont->text(), "Change Font..."},
        {frm.Label6->text(), "Theme:"},
        {frm.cmbTheme->itemText(0), "Follow the system"},
        {frm.cmbTheme->itemText(1), "Light"},
        {frm.cmbTheme->itemText(2), "Dark"},
        {frm.Label7->text(), "Equal Lines:"},
        {frm.Label2->text(), "Added Lines:"},
        {frm.Label3->text(), "Removed Lines:"},
        {frm.Label4->text(), "Changed Lines:"},
        {frm.Label5->text(), "Different text (bkgr):"},
        {frm.Label8->text(), "Text:"},
        {frm.Button3->text(), "Set Defaults"},
        {frm.Button1->text(), "OK"},
        {frm.Button2->text(), "Cancel"},
    };
    // Shown without the access keys' marks.
    for (const auto& [shown, english] : texts) EXPECT_EQ(ShownCaption(shown), QString::fromUtf8(english));

    // Top to bottom: trailing white space stands above leading white space.
    const QCheckBox* order[] = {frm.chkIgnoreCase,       frm.chkIgnoreWhitespace, frm.chkIgnoreWSAmount,
                                frm.chkIgnoreTrailingWS, frm.chkIgnoreLeadingWS,  frm.chkIgnoreBlankLines,
                                frm.chkCompareFolderContents};
    // Each box must sit strictly lower than the one before it. For example, i = 4 compares
    // chkIgnoreTrailingWS with chkIgnoreLeadingWS, and the failure names that index.
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1]->y(), order[i]->y()) << i;

    // The designed 610 x 270 grows only as far as the texts need.
    EXPECT_GE(frm.width(), 610);
    // The designed size is only a lower bound, because translated or wider captions may need more
    // room.
    EXPECT_GE(frm.height(), 270);
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(frm.minimumSize(), frm.maximumSize());
    // All six swatches share one fixed size and show a pointing hand, so they read as clickable.
    for (const TColorSwatch* swatch : {frm.btnColorEqualLines, frm.btnColorAddedLines, frm.btnColorRemovedLines,
                                       frm.btnColorChangedLines, frm.btnColorDifferentTextInLine, frm.btnColorText}) {
      EXPECT_EQ(swatch->size(), QSize(126, 22));
      EXPECT_EQ(swatch->cursor().shape(), Qt::PointingHandCursor);
    }
    // Button2Click runs the Cancel handler directly, without a mouse event, so the next opening
    // starts from a closed dialog.
    frm.Button2Click();
  });
  // The first dialog's address is kept so the second opening can be checked against it.
  QDialog* first = Shown;
  OpenSettings([](TfrmSettings& frm) { frm.Button2Click(); });
  EXPECT_EQ(Shown, first);
  EXPECT_EQ(&Window->SettingsDialog(), first);
  EXPECT_EQ(first->parentWidget(), Window.get());
}

// Return, Enter and Escape are each sent to OK, Cancel, a checkbox and the dialog itself, which
// makes 12 key presses. None of them may close the dialog or set its Tag.
TEST_F(SettingsDialogTest, NeitherEnterNorEscapeEndsTheDialog) {
  OpenSettings([](TfrmSettings& frm) {
    Click(frm.chkIgnoreCase);
    for (QWidget* target : std::initializer_list<QWidget*>{frm.Button1, frm.Button2, frm.chkIgnoreCase, &frm}) {
      for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // The target also holds focus when the key arrives, as it would when a user types.
        target->setFocus();
        QTest::keyClick(target, key);
        EXPECT_TRUE(frm.isVisible()) << key;
        EXPECT_EQ(frm.Tag(), 0) << key;
      }
    }
    // The earlier tick must survive all twelve keys, so no key has reset the controls.
    EXPECT_TRUE(frm.chkIgnoreCase->isChecked()) << "the edit is still there";
    Click(frm.Button1);
  });
  // Only the final OK click applies the edit, so IgnoreCase reaches the window only through it.
  EXPECT_TRUE(Window->CurrentSettings().IgnoreCase);
}

// A window started without stored settings opens the dialog on these values.
TEST_F(SettingsDialogTest, IsFilledWithTheDefaultsOfANewWindow) {
  TDialogValues values{};
  OpenSettings([&values](TfrmSettings& frm) {
    values = ValuesOf(frm);
    frm.Button2Click();
  });
  for (bool option : values.Options) EXPECT_FALSE(option);
  EXPECT_TRUE(values.LineNumbers);
  EXPECT_TRUE(values.GridLines);
  EXPECT_EQ(values.FontFace, QStringLiteral("Courier New"));
  EXPECT_EQ(values.FontSize, 11);
  EXPECT_EQ(values.FontColor, clWindowText);
  // Colours holds the added, removed, changed and different-text colours in that order, the same
  // order that the stored-record check in the leave test lines up against.
  const TColorValue colours[] = {0x00FFF0E0, 0x00E0F0FF, 0x00E0E0FF, 0x0000FFFF};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(values.Colours[i], colours[i]) << i;
}

// Ways to leave the dialog without OK, after changing every control.
struct TLeaveCase {
  // Used as the test's name suffix and by PrintTo.
  const char* Name;
  // When true, "Set Defaults" is clicked after the edits and before leaving, so the defaults must
  // not reach the window either.
  bool SetDefaultsFirst;
  // Closes the dialog by some way other than OK.
  std::function<void(TfrmSettings&)> Leave;
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const TLeaveCase& c, std::ostream* out) { *out << c.Name; }

// Combines the window fixture with a parameter, so each case gets a fresh main window.
class LeaveWithoutOkTest : public SettingsDialogTest, public ::testing::WithParamInterface<TLeaveCase> {};

// Starts from a settings file holding NonDefaultRecord, changes every control, leaves without OK,
// and then checks that nothing changed and that the next opening shows the stored record again.
TEST_P(LeaveWithoutOkTest, ChangesNothingAndTheNextOpeningShowsTheWindowAgain) {
  const TSettingsRecord stored = NonDefaultRecord();
  RestartWith(TSettingsBytes::Of(stored).Bytes());
  // These texts differ in case and in the last line, so the comparison has rows of more than one
  // kind to compare before and after.
  CompareTexts("a\nB\nc\n", "a\nb\nd\n");
  Settle();
  // Clears earlier messages so that only those raised by the dialog are counted at the end.
  Ui.Clear();
  const TVisibleState before = VisibleState();

  // Each request to a chooser during the edits is answered with a value different from the stored
  // one.
  Ui.FontAnswer = QFont(QStringLiteral("DejaVu Serif"), 20);
  // The colour answers form a queue that the swatches take from, one per request.
  for (int i = 0; i < 4; ++i) Ui.ColorAnswers.enqueue(QColor(i, 2 * i, 3 * i));
  int tag = -1;
  OpenSettings([&tag](TfrmSettings& frm) {
    // Clicking every checkbox flips every option, line numbers and grid lines included.
    for (QCheckBox* box : frm.findChildren<QCheckBox*>()) Click(box);
    // Every swatch is clicked, so each one asks the colour chooser.
    for (TColorSwatch* swatch : frm.findChildren<TColorSwatch*>()) QTest::mouseClick(swatch, Qt::LeftButton);
    Click(frm.btnChangeFont);
    if (GetParam().SetDefaultsFirst) Click(frm.Button3);
    GetParam().Leave(frm);
    // Every way of leaving must hide the dialog.
    EXPECT_FALSE(frm.isVisible());
    tag = frm.Tag();
  });
  // Tag 0 after leaving marks that the dialog was not confirmed.
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(Ui.ColorAnswers.isEmpty()) << "every swatch asked the chooser";
  EXPECT_EQ(VisibleState(), before);
  // No recomputation may start, because the comparison options were not applied.
  EXPECT_FALSE(Window->RecomputationInProgress());
  EXPECT_TRUE(Ui.Messages.isEmpty());

  // The second opening has to be filled from the window again, not from the controls as they were
  // left.
  TDialogValues values{};
  OpenSettings([&values](TfrmSettings& frm) {
    values = ValuesOf(frm);
    frm.Button2Click();
  });
  // These expectations show that NonDefaultRecord has every option on and has line numbers and
  // grid lines off.
  for (bool option : values.Options) EXPECT_TRUE(option);
  EXPECT_FALSE(values.LineNumbers);
  EXPECT_FALSE(values.GridLines);
  EXPECT_EQ(values.FontFace, stored.FontName);
  EXPECT_EQ(values.FontSize, stored.FontSize);
  // The stored qint32 colour is compared through TColorValue, the type the dialog works in.
  EXPECT_EQ(values.FontColor, TColorValue(stored.FontColor));
  const qint32 colours[] = {stored.ColorAddedLines, stored.ColorRemovedLines, stored.ColorChangedLines,
                            stored.ColorDifferentTextInLine};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(values.Colours[i], TColorValue(colours[i])) << i;
}

// Three cases: Cancel, the close box, and "Set Defaults" followed by Cancel.
INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveWithoutOkTest,
    ::testing::Values(TLeaveCase{"CancelButton", false, [](TfrmSettings& frm) { Click(frm.Button2); }},
                      TLeaveCase{"CloseBox", false, [](TfrmSettings& frm) { frm.close(); }},
                      TLeaveCase{"SetDefaultsThenCancel", true, [](TfrmSettings& frm) { Click(frm.Button2); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Starts from NonDefaultRecord, applies "Set Defaults" with OK, and checks every default in the
// settings, the grid and the recomputed rows.
TEST_F(SettingsDialogTest, SetDefaultsThenOkRestoresEveryDefaultAndRecomputes) {
  RestartWith(TSettingsBytes::Of(NonDefaultRecord()).Bytes());
  // The two sides differ only in case, so the first row is equal while the stored ignore-case
  // option is on.
  CompareTexts("A\nb\n", "a\nb\n");
  ASSERT_EQ(Window->Workspace().DiffItems().value(0).Kind, dkEqual);
  // Saving the left file writes its own status text, so the later check can show that OK replaces
  // it at once.
  Ui.SaveAnswers.enqueue(Path(QStringLiteral("saved.txt")));
  Window->RunCommand([this] { Window->btnSaveLeftClick(); });
  ASSERT_EQ(Window->StatusText(), QStringLiteral("Left file saved as ANSI/ASCII."));
  // Drops the messages raised by the save.
  Ui.Clear();
  const TSettingsRecord before = Window->CurrentSettings();

  OpenSettings([&](TfrmSettings& frm) {
    Click(frm.Button3);
    // Set Defaults changes only the dialog's controls.
    EXPECT_EQ(Window->CurrentSettings(), before) << "nothing reaches the window before OK";
    Click(frm.Button1);
  });

  const TSettingsRecord r = Window->CurrentSettings();
  for (bool option : {r.IgnoreCase, r.IgnoreWhitespace, r.IgnoreWSAmount, r.IgnoreLeadingWS, r.IgnoreTrailingWS,
                      r.IgnoreBlankLines})
    EXPECT_FALSE(option);
  // Column 0 is 120 wide because line numbers are on again by default.
  EXPECT_EQ(Grid().ColWidth(0), 120);
  EXPECT_TRUE(Find<QLabel>("StaticText1")->isVisible());
  EXPECT_TRUE(Grid().HorizontalLines());
  EXPECT_EQ(Grid().font().family(), QStringLiteral("Courier New"));
  EXPECT_EQ(Grid().font().pointSize(), 11);
  EXPECT_FALSE(Grid().font().bold());
  EXPECT_EQ(r.FontColor, qint32(clWindowText));
  EXPECT_EQ(r.ColorAddedLines, 0x00FFF0E0);
  EXPECT_EQ(r.ColorRemovedLines, 0x00E0F0FF);
  EXPECT_EQ(r.ColorChangedLines, 0x00E0E0FF);
  EXPECT_EQ(r.ColorDifferentTextInLine, 0x0000FFFF);
  // Column 1 takes half of the grid.
  EXPECT_EQ(Grid().ColWidth(1), HalfOfTheGrid());

  // The status line is written at once, before the rows come back, and then with the new rows.
  EXPECT_TRUE(Window->StatusText().startsWith(QLatin1String("2 lines (left file) vs 2 lines (right file).")))
      << Window->StatusText().toStdString();
  // Without ignore-case, "A" and "a" now differ. One of two rows is equal, which gives the 50.0%
  // in the status line.
  WaitForRows();
  EXPECT_EQ(Window->Workspace().DiffItems().value(0).Kind, dkDifferent);
  EXPECT_EQ(Window->StatusText(), QStringLiteral("2 lines (left file) vs 2 lines (right file). "
                                                 "Equal lines: 1 of 2 (50.0%). Different lines: 1."));
  EXPECT_TRUE(Ui.Messages.isEmpty()) << "no summary box";
}

// The stored face does not exist, yet the chooser is still given that name rather than the
// substitute's name.
TEST_F(SettingsDialogTest, TheFontChooserOpensOnTheFontTheGridShows) {
  TSettingsRecord stored = NonDefaultRecord();
  stored.FontName = QStringLiteral("No Such Face");  // shown through a fixed-pitch substitute
  RestartWith(TSettingsBytes::Of(stored).Bytes());
  OpenSettings([](TfrmSettings& frm) {
    Click(frm.btnChangeFont);
    Click(frm.Button2);
  });
  ASSERT_EQ(Ui.FontPresets.size(), 1);
  const auto& [font, colour] = Ui.FontPresets[0];
  EXPECT_EQ(font.family(), stored.FontName);
  EXPECT_EQ(font.pointSize(), stored.FontSize);
  // Both fonts resolve to the same installed face, so the chooser shows what the grid shows.
  EXPECT_EQ(QFontInfo(font).family(), QFontInfo(Grid().font()).family());
  // The preset colour is the record's FontColor converted to a QColor, which here is pure red.
  EXPECT_EQ(colour, QColor(255, 0, 0));
}

// The chooser returns a bold italic face. The grid takes its family, size and colour but neither
// bold nor italic.
TEST_F(SettingsDialogTest, AFontFromTheChooserIsTakenOverWithItsColourButWithoutBold) {
  CompareTexts("some text\n", "other text\n");
  Ui.FontAnswer = QFont(QStringLiteral("DejaVu Sans"), 30, QFont::Bold, true);
  Ui.FontColorAnswer = QColor(200, 0, 0);
  OpenSettings([](TfrmSettings& frm) {
    Click(frm.btnChangeFont);
    Click(frm.Button1);
  });
  // Red 200 is 0xC8 and goes into the low byte of the colour value.
  EXPECT_EQ(Window->CurrentSettings().FontColor, 0x000000C8);
  const QFont font = Grid().font();
  EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(font.pointSize(), 30);
  EXPECT_FALSE(font.bold());
  EXPECT_FALSE(font.italic());
  EXPECT_EQ(Window->CurrentSettings().FontSize, 30);
  // The rows, and the lowest row with them, are measured in the new font.
  EXPECT_EQ(Window->BaseRowHeight(), QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("Wg")).height() + 4);
  // Row 1 must be at least the base row height, so it cannot keep the old font's smaller height.
  EXPECT_GE(Grid().RowHeight(1), Window->BaseRowHeight());
}

// Turns line numbers off and on again, checking the number column, the label and where the left
// combo box sits.
TEST_F(SettingsDialogTest, LineNumbersOffAndOnAgain) {
  CompareTexts("a\n", "b\n");
  // A window that has not yet been through the dialog starts with the number column 100 wide.
  // After the round trip below, it is 120 wide.
  ASSERT_EQ(Grid().ColWidth(0), 100);
  EXPECT_GT(Grid().LineNumberWidth(), 0) << "each side's line numbers show with the row numbers";
  QLabel* label = Find<QLabel>("StaticText1");
  ASSERT_EQ(label->text(), QStringLiteral("Files or Folders:"));
  OpenSettings([](TfrmSettings& frm) {
    Click(frm.chkShowLineNumbers);
    Click(frm.Button1);
  });
  EXPECT_EQ(Grid().ColWidth(0), 0);
  EXPECT_EQ(Grid().LineNumberWidth(), 0);
  EXPECT_FALSE(label->isVisible());
  // Lets the layout run before the combo box's position is read.
  Settle();
  // With the label hidden, the combo box moves to the left edge.
  EXPECT_EQ(Find<QComboBox>("cmbLeft")->x(), 10);

  bool shownAsOn = true;
  OpenSettings([&shownAsOn](TfrmSettings& frm) {
    shownAsOn = frm.chkShowLineNumbers->isChecked();
    Click(frm.chkShowLineNumbers);
    Click(frm.Button1);
  });
  EXPECT_FALSE(shownAsOn);
  // Turned back on, the column is 120 wide and the combo box moves right by the same 120 pixels,
  // from 10 to 130.
  EXPECT_EQ(Grid().ColWidth(0), 120);
  EXPECT_GT(Grid().LineNumberWidth(), 0);
  EXPECT_TRUE(label->isVisible());
  Settle();
  EXPECT_EQ(Find<QComboBox>("cmbLeft")->x(), 130);
}

// In folder mode, the options are stored and the grid's look changes, but the shown folder rows
// and the status line stay as they were.
TEST_F(SettingsDialogTest, InFolderModeTheSettingsApplyWithoutRecomputation) {
  Write(QStringLiteral("l/a.txt"), "x");
  Write(QStringLiteral("r/a.txt"), "y");
  Compare(Path(QStringLiteral("l")), Path(QStringLiteral("r")));
  ASSERT_TRUE((Window->Shown().Kind() == ckFolders));
  Ui.Clear();
  const TVisibleState before = VisibleState();

  // The one colour answer goes to the changed-lines swatch.
  Ui.ColorAnswers.enqueue(QColor(1, 2, 3));
  Ui.FontAnswer = QFont(QStringLiteral("DejaVu Sans"), 13);
  OpenSettings([](TfrmSettings& frm) {
    Click(frm.chkIgnoreCase);
    Click(frm.chkShowLineNumbers);
    Click(frm.chkShowGridLines);
    QTest::mouseClick(frm.btnColorChangedLines, Qt::LeftButton);
    Click(frm.btnChangeFont);
    Click(frm.Button1);
  });

  EXPECT_FALSE(Window->RecomputationInProgress());
  EXPECT_TRUE((Window->Shown().Kind() == ckFolders));
  // An unchanged status line and unchanged grid texts show that no comparison ran again.
  EXPECT_EQ(Window->StatusText(), before.Status);
  EXPECT_EQ(GridTexts(1), before.Left);
  EXPECT_EQ(GridTexts(2), before.Right);
  EXPECT_TRUE(Ui.Messages.isEmpty());
  const TSettingsRecord r = Window->CurrentSettings();
  EXPECT_TRUE(r.IgnoreCase);
  // QColor(1, 2, 3) is stored with red in the low byte: 0x00030201.
  EXPECT_EQ(r.ColorChangedLines, 0x00030201);
  EXPECT_EQ(Grid().ColWidth(0), 0);
  EXPECT_FALSE(Find<QLabel>("StaticText1")->isVisible());
  EXPECT_FALSE(Grid().HorizontalLines());
  EXPECT_EQ(Grid().font().family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(Grid().font().pointSize(), 13);
}

// Each file is four bytes long and they differ only in content. Without the content check they
// compare equal, and with it they compare different.
TEST_F(SettingsDialogTest, TheFolderContentCheckIsKeptInTheKeyStoreAndDecidesSameSizeFiles) {
  // Reads the raw key, so the test checks what is actually stored rather than the window's copy of
  // it.
  const auto stored = [] { return UserKeyStore()->value(QStringLiteral("CompareFolderContents")); };
  UserKeyStore()->remove(QStringLiteral("CompareFolderContents"));
  Write(QStringLiteral("l/f.txt"), "abc\n");
  Write(QStringLiteral("r/f.txt"), "abd\n");
  const auto compareFolders = [this] {
    Compare(Path(QStringLiteral("l")), Path(QStringLiteral("r")));
    return Window->Folders().Rows().value(0).Kind;
  };
  EXPECT_EQ(compareFolders(), dkEqual);

  bool shownAsOn = true;
  OpenSettings([&shownAsOn](TfrmSettings& frm) {
    shownAsOn = frm.chkCompareFolderContents->isChecked();
    Click(frm.chkCompareFolderContents);
    Click(frm.Button1);
  });
  EXPECT_FALSE(shownAsOn);
  EXPECT_EQ(stored(), QVariant(true));
  EXPECT_EQ(Window->Folders().Rows().value(0).Kind, dkDifferent) << "switching the check compares again";
  EXPECT_EQ(compareFolders(), dkDifferent);

  // A new window starts with the stored setting; the settings file does not hold it.
  RestartWith(std::nullopt);
  // The new window reads the content check from the key store.
  EXPECT_TRUE(Window->Folders().CompareContents());
  OpenSettings([&shownAsOn](TfrmSettings& frm) {
    shownAsOn = frm.chkCompareFolderContents->isChecked();
    Click(frm.chkCompareFolderContents);
    Click(frm.Button1);
  });
  // The restarted dialog shows the stored value, on.
  EXPECT_TRUE(shownAsOn);
  EXPECT_EQ(stored().toBool(), false);
  EXPECT_EQ(compareFolders(), dkEqual);
  // After saving, the settings file holds exactly the record's bytes, so the key-store setting is
  // not part of it.
  Window->SaveSettings();
  EXPECT_EQ(Read(SettingsFile()), TSettingsBytes::Of(Window->CurrentSettings()).Bytes());
  // Removes the key so later tests start without it.
  UserKeyStore()->remove(QStringLiteral("CompareFolderContents"));
}

// "Check for updates at start" lives in the key store, and is stored only once it was changed:
// until then the installation's default holds (on for a build from source). "Set Defaults" gives
// that default back.
TEST_F(SettingsDialogTest, TheUpdateCheckIsKeptInTheKeyStore) {
  // Starts with the key removed, so the installation default applies.
  const QString name = QStringLiteral("CheckForUpdatesAtStart");
  UserKeyStore()->remove(name);
  bool shownAsOn = false;
  OpenSettings([&shownAsOn](TfrmSettings& frm) {
    EXPECT_EQ(ShownCaption(frm.chkCheckForUpdates->text()), QStringLiteral("Check for updates at start"));
    shownAsOn = frm.chkCheckForUpdates->isChecked();
    Click(frm.Button1);
  });
  EXPECT_TRUE(shownAsOn) << "a build from source checks by default";
  // An OK with the box untouched must not write the key.
  EXPECT_FALSE(UserKeyStore()->contains(name)) << "a switch left alone is not stored";

  OpenSettings([](TfrmSettings& frm) {
    Click(frm.chkCheckForUpdates);
    Click(frm.Button1);
  });
  EXPECT_TRUE(UserKeyStore()->contains(name));
  // Unticking and confirming stores false.
  EXPECT_FALSE(StoredCheckForUpdatesAtStart());

  bool onAfterDefaults = false;
  OpenSettings([&](TfrmSettings& frm) {
    shownAsOn = frm.chkCheckForUpdates->isChecked();
    // Set Defaults ticks the box again, because the installation default is on.
    Click(frm.Button3);
    onAfterDefaults = frm.chkCheckForUpdates->isChecked();
    Click(frm.Button2);
  });
  EXPECT_FALSE(shownAsOn);
  EXPECT_TRUE(onAfterDefaults);
  // Cancel discards that tick, so the stored false remains.
  EXPECT_FALSE(StoredCheckForUpdatesAtStart()) << "Cancel keeps the stored choice";
  UserKeyStore()->remove(name);
}

// With no texts loaded, OK still recomputes and reports zero lines both at once and after the rows
// return.
TEST_F(SettingsDialogTest, WithNothingLoadedTheStatusReportsNoComparableLines) {
  Ui.Clear();
  OpenSettings([](TfrmSettings& frm) { Click(frm.Button1); });
  const QString noLines = QStringLiteral("0 lines (left file) vs 0 lines (right file). No comparable lines.");
  EXPECT_EQ(Window->StatusText(), noLines);
  WaitForRows();
  EXPECT_EQ(Window->StatusText(), noLines);
  EXPECT_TRUE(Window->Workspace().DiffItems().isEmpty());
  // The grid keeps two rows even with no items.
  EXPECT_EQ(Grid().RowCount(), 2);
  EXPECT_TRUE(Find<QWidget>("Panel2")->isVisible());
  EXPECT_TRUE(Ui.Messages.isEmpty());
}

// One option box ticked in the dialog makes two sides equal that differ only in what it ignores.
struct TOptionCase {
  const char* Name;
  // A pointer to a member selects the checkbox, so one case can name a box of whichever dialog the
  // fixture opens.
  QCheckBox* TfrmSettings::*Box;
  // Left and Right differ only in what the box makes the comparison ignore.
  QByteArray Left;
  QByteArray Right;
};

void PrintTo(const TOptionCase& c, std::ostream* out) { *out << c.Name; }

class NewOptionsTest : public SettingsDialogTest, public ::testing::WithParamInterface<TOptionCase> {};

TEST_P(NewOptionsTest, RecomputeTheRows) {
  const TOptionCase& c = GetParam();
  CompareTexts(c.Left, c.Right);
  // True when every compared row is equal.
  const auto allEqual = [this] {
    return std::all_of(Window->Workspace().DiffItems().begin(), Window->Workspace().DiffItems().end(),
                       [](const TDiffItem& item) { return item.Kind == dkEqual; });
  };
  // The sides must differ first, so that equality afterwards can only come from the ticked option.
  ASSERT_FALSE(allEqual());
  OpenSettings([&c](TfrmSettings& frm) {
    Click(frm.*c.Box);
    Click(frm.Button1);
  });
  WaitForRows();
  EXPECT_TRUE(allEqual());
  // The grid has one row more than the compared items.
  EXPECT_EQ(Grid().RowCount(), Window->Workspace().DiffItems().size() + 1);
}

// Each case ticks one box on a pair that differs only in what that box ignores, such as a blank
// line removed on one side.
INSTANTIATE_TEST_SUITE_P(
    Options, NewOptionsTest,
    ::testing::Values(TOptionCase{"Case", &TfrmSettings::chkIgnoreCase, "x\nAbc\n", "x\naBC\n"},
                      TOptionCase{"AllWhiteSpace", &TfrmSettings::chkIgnoreWhitespace, "a b\n", "ab\n"},
                      TOptionCase{"AmountOfWhiteSpace", &TfrmSettings::chkIgnoreWSAmount, "a  b\n", "a b\n"},
                      TOptionCase{"LeadingWhiteSpace", &TfrmSettings::chkIgnoreLeadingWS, "  a\n", "a\n"},
                      TOptionCase{"TrailingWhiteSpace", &TfrmSettings::chkIgnoreTrailingWS, "a  \n", "a\n"},
                      TOptionCase{"BlankLines", &TfrmSettings::chkIgnoreBlankLines, "a\n\nb\n", "a\nb\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The dialog on its own, with a colour chooser that remembers how it was preset.
class TChooserUi : public TRecordingUserInterface {
public:
  // Records the colour the chooser was opened with before handing the request to the recording
  // base, whose queued answers still decide the result.
  bool ChooseColor(QColor& colour) override {
    ColorPresets.append(colour);
    return TRecordingUserInterface::ChooseColor(colour);
  }

  // Holds the colour passed to each chooser call, in call order.
  QList<QColor> ColorPresets;
};

struct TSwatchCase {
  const char* Name;
  // A pointer to a member picks which swatch of the dialog the case clicks.
  TColorSwatch* TfrmSettings::*Swatch;
  // The mouse button for the click. Left, right and middle all open the chooser.
  Qt::MouseButton Button;
};

void PrintTo(const TSwatchCase& c, std::ostream* out) { *out << c.Name; }

class SwatchTest : public ::testing::TestWithParam<TSwatchCase> {};

// Clicking a swatch opens the chooser preset with its colour, stores the answer in that swatch
// only, and leaves it unchanged when the chooser is cancelled.
TEST_P(SwatchTest, AReleaseOpensTheChooserPresetWithTheSwatchColour) {
  TChooserUi ui;
  TfrmSettings frm(ui);
  frm.show();
  TColorSwatch* swatch = frm.*GetParam().Swatch;
  // Gives every swatch one shared value, so a change to any swatch other than the clicked one
  // shows.
  for (TColorSwatch* any : frm.findChildren<TColorSwatch*>()) any->SetValue(0x00010101);
  swatch->SetValue(0x00112233);

  ui.ColorAnswers.enqueue(QColor(10, 20, 30));
  QTest::mouseClick(swatch, GetParam().Button);
  ASSERT_EQ(ui.ColorPresets.size(), 1);
  // Value 0x00112233 shows as red 0x33, green 0x22, blue 0x11, because the low byte holds red.
  EXPECT_EQ(ui.ColorPresets[0], QColor(0x33, 0x22, 0x11));
  // The answer (10, 20, 30) is stored as 0x1E 0x14 0x0A from the high byte down, that is
  // 0x001E140A.
  EXPECT_EQ(swatch->Value(), 0x001E140Au);
  for (TColorSwatch* other : frm.findChildren<TColorSwatch*>()) {
    if (other == swatch) continue;
    EXPECT_EQ(other->Value(), 0x00010101u);
  }

  QTest::mouseClick(swatch, GetParam().Button);  // cancelled
  // The chooser is opened again even though it is cancelled, so a second preset is recorded.
  EXPECT_EQ(ui.ColorPresets.size(), 2);
  EXPECT_EQ(swatch->Value(), 0x001E140Au);
}

INSTANTIATE_TEST_SUITE_P(
    Swatches, SwatchTest,
    ::testing::Values(TSwatchCase{"AddedLeftButton", &TfrmSettings::btnColorAddedLines, Qt::LeftButton},
                      TSwatchCase{"RemovedRightButton", &TfrmSettings::btnColorRemovedLines, Qt::RightButton},
                      TSwatchCase{"ChangedLeftButton", &TfrmSettings::btnColorChangedLines, Qt::LeftButton},
                      TSwatchCase{"DifferentTextMiddleButton", &TfrmSettings::btnColorDifferentTextInLine,
                                  Qt::MiddleButton},
                      TSwatchCase{"EqualLeftButton", &TfrmSettings::btnColorEqualLines, Qt::LeftButton},
                      TSwatchCase{"TextLeftButton", &TfrmSettings::btnColorText, Qt::LeftButton}),
    [](const auto& info) { return std::string(info.param.Name); });

// Checks what the font button presets the chooser with, what it takes back, and that a cancelled
// chooser leaves face, size and colour alone.
TEST(SettingsDialogOnItsOwn, TheFontChooserTakesFaceSizeAndColourAndACancelKeepsThem) {
  TChooserUi ui;
  TfrmSettings frm(ui);
  frm.show();
  frm.FontDialog1Font = QFont(QStringLiteral("Courier New"), 11);
  frm.FontDialog1Color = clWindowText;

  ui.FontAnswer = QFont(QStringLiteral("DejaVu Serif"), 16, QFont::Bold);
  ui.FontColorAnswer = QColor(200, 0, 0);
  QTest::mouseClick(frm.btnChangeFont, Qt::LeftButton);
  ASSERT_EQ(ui.FontPresets.size(), 1);
  EXPECT_EQ(ui.FontPresets[0].first.family(), QStringLiteral("Courier New"));
  EXPECT_EQ(ui.FontPresets[0].first.pointSize(), 11);
  // clWindowText is a palette colour, so the preset is resolved through the dialog's palette.
  EXPECT_EQ(ui.FontPresets[0].second, ColorFromValue(clWindowText, frm.palette()));
  EXPECT_EQ(frm.FontDialog1Font.family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(frm.FontDialog1Font.pointSize(), 16);
  EXPECT_EQ(frm.FontDialog1Color, 0x000000C8u);

  // With no font answer, the recording chooser cancels.
  ui.FontAnswer.reset();
  QTest::mouseClick(frm.btnChangeFont, Qt::LeftButton);
  EXPECT_EQ(ui.FontPresets.size(), 2);
  // The second opening is preset with the colour taken the first time.
  EXPECT_EQ(ui.FontPresets[1].second, QColor(200, 0, 0));
  EXPECT_EQ(frm.FontDialog1Font.family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(frm.FontDialog1Color, 0x000000C8u);
}

// Set Defaults uses the size given by SetDefaultFontSize, here 13, rather than the designed 11.
TEST(SettingsDialogOnItsOwn, SetDefaultsGoesBackToTheWindowsRememberedFontSize) {
  TChooserUi ui;
  TfrmSettings frm(ui);
  frm.SetDefaultFontSize(13);
  // Every box is ticked and then two are cleared, so Set Defaults has to change boxes in both
  // directions.
  for (QCheckBox* box : frm.findChildren<QCheckBox*>()) box->setChecked(true);
  frm.chkShowLineNumbers->setChecked(false);
  frm.chkShowGridLines->setChecked(false);
  frm.FontDialog1Font = QFont(QStringLiteral("DejaVu Sans"), 20);
  frm.FontDialog1Color = 0x00123456;
  frm.Button3Click();
  EXPECT_EQ(frm.FontDialog1Font.family(), QStringLiteral("Courier New"));
  EXPECT_EQ(frm.FontDialog1Font.pointSize(), 13);
  EXPECT_EQ(frm.FontDialog1Color, clWindowText);
  EXPECT_TRUE(frm.chkShowLineNumbers->isChecked());
  EXPECT_TRUE(frm.chkShowGridLines->isChecked());
  for (const QCheckBox* option : {frm.chkIgnoreCase, frm.chkIgnoreWhitespace, frm.chkIgnoreWSAmount,
                                  frm.chkIgnoreTrailingWS, frm.chkIgnoreLeadingWS, frm.chkIgnoreBlankLines})
    EXPECT_FALSE(option->isChecked());
}

// The text's swatch and the font chooser edit one colour; "Set Defaults" resets the look, the
// summary box and the colours of the equal rows and of the text too.
TEST(SettingsDialogOnItsOwn, TheLookAndTheNewColoursAreEditedAndReset) {
  // The text swatch and FontDialog1Color hold one colour. An edit through either one shows in the
  // other.
  TChooserUi ui;
  TfrmSettings frm(ui);
  frm.FontDialog1Color = 0x00123456;
  // The theme is set before the dialog is shown, and the combo box must still show it afterwards.
  frm.SetTheme(thDark);
  frm.show();
  EXPECT_EQ(frm.Theme(), thDark);
  EXPECT_EQ(frm.btnColorText->Value(), 0x00123456u);
  ui.ColorAnswers.enqueue(QColor(1, 2, 3));
  QTest::mouseClick(frm.btnColorText, Qt::LeftButton);
  // The swatch's answer (1, 2, 3) reaches FontDialog1Color as 0x00030201.
  EXPECT_EQ(frm.FontDialog1Color, 0x00030201u);
  ui.FontAnswer = QFont(QStringLiteral("DejaVu Sans"), 12);
  ui.FontColorAnswer = QColor(200, 0, 0);
  QTest::mouseClick(frm.btnChangeFont, Qt::LeftButton);
  // The font chooser's colour (200, 0, 0) shows in the text swatch as 0x000000C8.
  EXPECT_EQ(frm.btnColorText->Value(), 0x000000C8u);

  frm.chkShowSummary->setChecked(false);
  // Non-default values, so Set Defaults has something to reset.
  frm.btnColorEqualLines->SetValue(0x00FFFFFF);
  frm.Button3Click();
  EXPECT_EQ(frm.Theme(), thSystem);
  EXPECT_TRUE(frm.chkShowSummary->isChecked());
  EXPECT_EQ(frm.btnColorEqualLines->Value(), clWindow);
  EXPECT_EQ(frm.btnColorText->Value(), clWindowText);
  EXPECT_EQ(frm.FontDialog1Color, clWindowText);
}

// On a dark palette the default colours show in their dark counterparts, a chosen one as it is;
// the chooser opens on what is shown, and a confirmation without a change keeps the default.
TEST(SettingsDialogOnItsOwn, SwatchesShowTheLookOfTheirPalette) {
  // On a dark palette the default values are drawn in their dark forms, while a chosen value is
  // drawn as it is.
  TChooserUi ui;
  TfrmSettings frm(ui);
  frm.setPalette(DarkPalette());
  frm.show();
  frm.btnColorAddedLines->SetValue(clDefaultAddedLines);
  frm.btnColorRemovedLines->SetValue(0x00112233);
  frm.btnColorEqualLines->SetValue(clWindow);
  // clDefaultAddedLines shows as the dark form of the added-lines colour, resolved through the
  // palette.
  EXPECT_EQ(frm.btnColorAddedLines->ShownColor(), ColorFromValue(tdAddedLines.Dark, frm.palette()));
  EXPECT_EQ(frm.btnColorRemovedLines->ShownColor(), QColor(0x33, 0x22, 0x11));
  // clWindow follows the palette's Base colour.
  EXPECT_EQ(frm.btnColorEqualLines->ShownColor(), DarkPalette().color(QPalette::Base));
  // The painted pixel matches ShownColor, so the swatch draws what it reports.
  EXPECT_EQ(frm.btnColorAddedLines->grab().toImage().pixelColor(5, 5), frm.btnColorAddedLines->ShownColor());

  // Answering with exactly the shown colour is a confirmation without a change.
  ui.ColorAnswers.enqueue(frm.btnColorAddedLines->ShownColor());
  QTest::mouseClick(frm.btnColorAddedLines, Qt::LeftButton);
  // The chooser opens on the dark form that is shown, not on the stored value.
  EXPECT_EQ(ui.ColorPresets.value(0), ColorFromValue(tdAddedLines.Dark, frm.palette()));
  // With no real change, the swatch keeps the default value rather than the dark colour's literal
  // value.
  EXPECT_EQ(frm.btnColorAddedLines->Value(), clDefaultAddedLines);
}

}  // namespace
