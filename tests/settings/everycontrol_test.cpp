// Every control of the settings dialog, the user's way: changed in the dialog and confirmed with
// OK, it shows in the window at once; the dialog shows it when opened again; and a new window over
// the same settings (the settings file and the key store) starts with it. A control added to the
// dialog gets a row in the table below.

#include "app/systemtheme.h"
#include "common/keystore.h"
#include "settings/keystoresettings.h"
#include "settings/settingswindowfixture.h"

#include <QImage>

#include <ostream>

namespace {

// The key store's values the dialog writes; each case starts and ends without them.
const char* const kStoredSwitches[] = {"Theme", "ColorEqualLines", "ShowSummaryBox", "CheckForUpdatesAtStart",
                                       "CompareFolderContents"};

class EveryControlTest;

struct TControlCase {
  const char* Name;
  // Plays the user in the opened dialog, before OK.
  std::function<void(EveryControlTest&, TfrmSettings&)> Change;
  // The reopened dialog shows the changed value.
  std::function<bool(const TfrmSettings&)> Shows;
  // The window shows the change (a case may compare files of its own to see it).
  std::function<bool(EveryControlTest&)> Effect;
  // Where the default shows nothing to change to: the state the case starts from, as stored
  // and applied at a start.
  std::function<void()> Before = [] {};
};

void PrintTo(const TControlCase& c, std::ostream* out) { *out << c.Name; }

class EveryControlTest : public SettingsWindowTest, public ::testing::WithParamInterface<TControlCase> {
public:
  // For the cases of the table.
  using SettingsWindowTest::Compare;
  using SettingsWindowTest::Find;
  using SettingsWindowTest::Grid;
  using SettingsWindowTest::Path;
  using SettingsWindowTest::Ui;
  using SettingsWindowTest::Window;
  using SettingsWindowTest::Write;
  static void ForgetStoredSwitches() {
    for (const char* name : kStoredSwitches) UserKeyStore()->remove(QLatin1String(name));
  }

  // An equal row, a changed row, a row only on the left, one only on the right.
  void CompareSample() {
    CompareTexts("same\nchanged left\nonly left\ntail\n", "same\nchanged right\ntail\nonly right\n");
  }

  // The grid row of the sample's last row of the kind (the first row is the current one, framed).
  int RowOf(TDiffKind kind) {
    const auto& items = Workspace().DiffItems();
    for (int i = int(items.size()) - 1; i >= 0; --i)
      if (items[i].Kind == kind) return i + 1;
    ADD_FAILURE() << "no row of kind " << int(kind);
    return 1;
  }

  // Whether a pixel of the cell (left column) is the colour, as painted on screen now.
  bool CellShows(int row, const QColor& colour, int tolerance = 0) {
    const QImage image = Grid().grab().toImage();
    const QRect cell = Grid().CellRect(1, row).intersected(image.rect());
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (std::abs(pixel.red() - colour.red()) <= tolerance && std::abs(pixel.green() - colour.green()) <= tolerance &&
            std::abs(pixel.blue() - colour.blue()) <= tolerance)
          return true;
      }
    return false;
  }

  // The sample's row of the kind shows the colour somewhere.
  bool SampleShows(TDiffKind kind, const QColor& colour, int tolerance = 0) {
    CompareSample();
    return CellShows(RowOf(kind), colour, tolerance);
  }

  // The row's background where no text reaches: the right end of its cell, mid-height.
  QColor Background(int row) {
    const QRect cell = Grid().CellRect(1, row);
    return Grid().grab().toImage().pixelColor(cell.right() - 2, cell.center().y());
  }

  bool RowsAllEqual(const QByteArray& left, const QByteArray& right) {
    CompareTexts(left, right);
    WaitForRows();
    const auto& items = Workspace().DiffItems();
    return std::all_of(items.begin(), items.end(), [](const TDiffItem& item) { return item.Kind == dkEqual; });
  }

  bool SummaryBoxShown() {
    Ui.Clear();
    CompareSample();
    return std::any_of(Ui.Messages.begin(), Ui.Messages.end(), [](const auto& m) { return m.OfferedOptOut; });
  }

  // The window, the grid and its equal rows all in the one look.
  bool Looks(bool dark) {
    CompareSample();
    QCoreApplication::processEvents();  // the widgets take the application's new palette
    return IsDarkPalette(Window->palette()) == dark && IsDarkPalette(Grid().palette()) == dark &&
           (RelativeLuminance(Background(RowOf(dkEqual))) < 0.2) == dark;
  }

  // The last line of an equal row, at the right end of the cell: a grid line or the row's colour.
  bool GridLinesShown() {
    CompareSample();
    const int row = RowOf(dkEqual);
    const QRect cell = Grid().CellRect(1, row);
    return Grid().grab().toImage().pixelColor(cell.right() - 2, cell.bottom()) != Background(row);
  }

  // A new window over the same settings, the look applied first as the program's start does.
  void Restart() {
    Window.reset();  // saves its settings file
    ApplyStoredTheme();
    Window = std::make_unique<TfrmMain>(Ui);
    HoldLayoutTimer();
    Window->show();
    QCoreApplication::processEvents();
  }

  void Confirm(const std::function<void(TfrmSettings&)>& change) {
    OpenSettings([&change](TfrmSettings& frm) {
      change(frm);
      Click(frm.Button1);
    });
  }

  bool DialogShows(const std::function<bool(const TfrmSettings&)>& shows) {
    bool shown = false;
    OpenSettings([&](TfrmSettings& frm) {
      shown = shows(frm);
      Click(frm.Button2);
    });
    return shown;
  }

protected:
  void SetUp() override {
    ForgetStoredSwitches();
    ApplyStoredTheme();
    SettingsWindowTest::SetUp();
  }
  void TearDown() override {
    SettingsWindowTest::TearDown();
    ForgetStoredSwitches();
    ApplyStoredTheme();
  }
};

TEST_P(EveryControlTest, IsAppliedShownAgainAndKeptForTheNextStart) {
  const TControlCase& c = GetParam();
  c.Before();
  Restart();
  ASSERT_FALSE(c.Effect(*this)) << "the window shows the change before it was made";
  OpenSettings([&](TfrmSettings& frm) {
    c.Change(*this, frm);
    Click(frm.Button1);
  });
  EXPECT_TRUE(c.Effect(*this)) << "OK applies it at once";
  EXPECT_TRUE(DialogShows(c.Shows)) << "the dialog shows it again";
  Restart();
  EXPECT_TRUE(c.Effect(*this)) << "a new window starts with it";
  EXPECT_TRUE(DialogShows(c.Shows)) << "and its dialog shows it";
}

// A control toggled by a click on its check box.
std::function<void(EveryControlTest&, TfrmSettings&)> Tick(QCheckBox* TfrmSettings::*box) {
  return [box](EveryControlTest&, TfrmSettings& frm) { Click(frm.*box); };
}
std::function<bool(const TfrmSettings&)> Ticked(QCheckBox* TfrmSettings::*box, bool on) {
  return [box, on](const TfrmSettings& frm) { return (frm.*box)->isChecked() == on; };
}

// A colour picked for a swatch by clicking it.
std::function<void(EveryControlTest&, TfrmSettings&)> Pick(TColorSwatch* TfrmSettings::*swatch, QColor colour) {
  return [swatch, colour](EveryControlTest& t, TfrmSettings& frm) {
    t.Ui.ColorAnswers.enqueue(colour);
    QTest::mouseClick(frm.*swatch, Qt::LeftButton);
  };
}
std::function<bool(const TfrmSettings&)> Holds(TColorSwatch* TfrmSettings::*swatch, QColor colour) {
  return [swatch, colour](const TfrmSettings& frm) { return (frm.*swatch)->ShownColor() == colour; };
}

// A look chosen in the theme box with the keys.
std::function<void(EveryControlTest&, TfrmSettings&)> ChooseLook(TTheme theme) {
  return [theme](EveryControlTest&, TfrmSettings& frm) {
    frm.cmbTheme->setFocus();
    while (frm.Theme() != theme && frm.cmbTheme->currentIndex() > 0) QTest::keyClick(frm.cmbTheme, Qt::Key_Up);
    while (frm.Theme() != theme) QTest::keyClick(frm.cmbTheme, Qt::Key_Down);
  };
}
std::function<bool(const TfrmSettings&)> Shows(TTheme theme) {
  return [theme](const TfrmSettings& frm) { return frm.Theme() == theme; };
}
std::function<void()> StartIn(TTheme theme) {
  return [theme] { SaveStoredTheme(theme); };
}

std::function<bool(EveryControlTest&)> IgnoredAway(const QByteArray& left, const QByteArray& right) {
  return [left, right](EveryControlTest& t) { return t.RowsAllEqual(left, right); };
}

const QColor kPicked(0x20, 0x90, 0x40);

INSTANTIATE_TEST_SUITE_P(
    Controls, EveryControlTest,
    ::testing::Values(
        TControlCase{"IgnoreCase", Tick(&TfrmSettings::chkIgnoreCase), Ticked(&TfrmSettings::chkIgnoreCase, true),
                     IgnoredAway("x\nAbc\n", "x\naBC\n")},
        TControlCase{"IgnoreAllWhiteSpace", Tick(&TfrmSettings::chkIgnoreWhitespace),
                     Ticked(&TfrmSettings::chkIgnoreWhitespace, true), IgnoredAway("a b\n", "ab\n")},
        TControlCase{"IgnoreAmountOfWhiteSpace", Tick(&TfrmSettings::chkIgnoreWSAmount),
                     Ticked(&TfrmSettings::chkIgnoreWSAmount, true), IgnoredAway("a  b\n", "a b\n")},
        TControlCase{"IgnoreTrailingWhiteSpace", Tick(&TfrmSettings::chkIgnoreTrailingWS),
                     Ticked(&TfrmSettings::chkIgnoreTrailingWS, true), IgnoredAway("a  \n", "a\n")},
        TControlCase{"IgnoreLeadingWhiteSpace", Tick(&TfrmSettings::chkIgnoreLeadingWS),
                     Ticked(&TfrmSettings::chkIgnoreLeadingWS, true), IgnoredAway("  a\n", "a\n")},
        TControlCase{"IgnoreBlankLines", Tick(&TfrmSettings::chkIgnoreBlankLines),
                     Ticked(&TfrmSettings::chkIgnoreBlankLines, true), IgnoredAway("a\n\nb\n", "a\nb\n")},
        TControlCase{"CompareFolderContents", Tick(&TfrmSettings::chkCompareFolderContents),
                     Ticked(&TfrmSettings::chkCompareFolderContents, true),
                     [](EveryControlTest& t) {
                       t.Write(QStringLiteral("l/f.txt"), "abc\n");
                       t.Write(QStringLiteral("r/f.txt"), "abd\n");
                       t.Compare(t.Path(QStringLiteral("l")), t.Path(QStringLiteral("r")));
                       return t.Window->StatusText().contains(QStringLiteral("Different: 1"));
                     }},
        TControlCase{"ShowSummary", Tick(&TfrmSettings::chkShowSummary), Ticked(&TfrmSettings::chkShowSummary, false),
                     [](EveryControlTest& t) { return !t.SummaryBoxShown(); }},
        TControlCase{"ShowLineNumbers", Tick(&TfrmSettings::chkShowLineNumbers),
                     Ticked(&TfrmSettings::chkShowLineNumbers, false),
                     [](EveryControlTest& t) {
                       t.CompareSample();
                       return !t.Find<QLabel>("StaticText1")->isVisible() && t.Grid().ColWidth(0) == 0;
                     }},
        TControlCase{"ShowGridLines", Tick(&TfrmSettings::chkShowGridLines),
                     Ticked(&TfrmSettings::chkShowGridLines, false),
                     [](EveryControlTest& t) { return !t.GridLinesShown(); }},
        TControlCase{"Font",
                     [](EveryControlTest& t, TfrmSettings& frm) {
                       t.Ui.FontAnswer = QFont(QStringLiteral("DejaVu Sans"), 15);
                       Click(frm.btnChangeFont);
                     },
                     [](const TfrmSettings& frm) {
                       return frm.FontDialog1Font.family() == QStringLiteral("DejaVu Sans") &&
                              frm.FontDialog1Font.pointSize() == 15;
                     },
                     [](EveryControlTest& t) {
                       t.CompareSample();
                       return t.Grid().font().family() == QStringLiteral("DejaVu Sans") &&
                              t.Grid().font().pointSize() == 15;
                     }},
        TControlCase{"ThemeDark", ChooseLook(thDark), Shows(thDark), [](EveryControlTest& t) { return t.Looks(true); }},
        TControlCase{"ThemeLight", ChooseLook(thLight), Shows(thLight),
                     [](EveryControlTest& t) { return t.Looks(false); }, StartIn(thDark)},
        // The test's platform is light and has no desktop portal: following it is light.
        TControlCase{"ThemeFollowTheSystem", ChooseLook(thSystem), Shows(thSystem),
                     [](EveryControlTest& t) { return t.Looks(false); }, StartIn(thDark)},
        TControlCase{"EqualLinesColour", Pick(&TfrmSettings::btnColorEqualLines, kPicked),
                     Holds(&TfrmSettings::btnColorEqualLines, kPicked),
                     [](EveryControlTest& t) { return t.SampleShows(dkEqual, kPicked); }},
        TControlCase{"AddedLinesColour", Pick(&TfrmSettings::btnColorAddedLines, kPicked),
                     Holds(&TfrmSettings::btnColorAddedLines, kPicked),
                     [](EveryControlTest& t) { return t.SampleShows(dkLeftOnly, kPicked); }},
        TControlCase{"RemovedLinesColour", Pick(&TfrmSettings::btnColorRemovedLines, kPicked),
                     Holds(&TfrmSettings::btnColorRemovedLines, kPicked),
                     [](EveryControlTest& t) { return t.SampleShows(dkRightOnly, kPicked); }},
        TControlCase{"ChangedLinesColour", Pick(&TfrmSettings::btnColorChangedLines, kPicked),
                     Holds(&TfrmSettings::btnColorChangedLines, kPicked),
                     [](EveryControlTest& t) { return t.SampleShows(dkDifferent, kPicked); }},
        TControlCase{"DifferentTextColour", Pick(&TfrmSettings::btnColorDifferentTextInLine, kPicked),
                     Holds(&TfrmSettings::btnColorDifferentTextInLine, kPicked),
                     [](EveryControlTest& t) { return t.SampleShows(dkDifferent, kPicked); }},
        // Glyphs are smoothed at their edges: their cores show the colour.
        TControlCase{"TextColour", Pick(&TfrmSettings::btnColorText, QColor(220, 0, 0)),
                     Holds(&TfrmSettings::btnColorText, QColor(220, 0, 0)),
                     [](EveryControlTest& t) { return t.SampleShows(dkEqual, QColor(220, 0, 0), 40); }},
        TControlCase{"CheckForUpdates", Tick(&TfrmSettings::chkCheckForUpdates),
                     Ticked(&TfrmSettings::chkCheckForUpdates, false),
                     [](EveryControlTest&) { return !StoredCheckForUpdatesAtStart(); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// The switch in the dialog and "Do not show this again" in the box are one setting.
TEST_F(EveryControlTest, TheSummarySwitchIsTheBoxsOwnOptOut) {
  Ui.OptOutAnswers.enqueue(true);
  EXPECT_TRUE(SummaryBoxShown());
  EXPECT_FALSE(SummaryBoxShown()) << "ticked in the box, the box stays away";
  EXPECT_TRUE(DialogShows(Ticked(&TfrmSettings::chkShowSummary, false)));
  Confirm([](TfrmSettings& frm) { Click(frm.chkShowSummary); });
  EXPECT_TRUE(SummaryBoxShown()) << "ticked in the dialog, the box comes back";
}

}  // namespace
