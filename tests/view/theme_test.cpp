// The light and the dark look: every text the grid and the window write stays readable on its
// background (WCAG 2 level AA, 4.5:1), and a colour the user chose is kept in either look.

#include "report/htmlreport.h"
#include "view/colorvalue.h"
#include "view/theme.h"

#include <gtest/gtest.h>

namespace {

struct TLook {
  const char* Name;
  QPalette Palette;
  bool Dark;
};

QList<TLook> Looks() { return {{"light", LightPalette(), false}, {"dark", DarkPalette(), true}}; }

struct TTextOn {
  const char* What;
  QColor Text;
  QColor Background;
};

// Every text on its background, with the grid's colours as a new user has them.
QList<TTextOn> TextsOf(const QPalette& palette, bool dark) {
  const TGridColors colors = ThemedGridColors(TGridColors{}, dark);
  const auto colour = [&palette](TColorValue value) { return ColorFromValue(value, palette); };
  const QColor text = colour(colors.Text);
  const QColor badge = colour(colors.DifferentText);
  return {
      {"equal row", text, colour(colors.EqualLines)},
      {"added row", text, colour(colors.AddedLines)},
      {"removed row", text, colour(colors.RemovedLines)},
      {"changed row", text, colour(colors.ChangedLines)},
      {"row of a moved block", text, colour(colors.MovedLines)},
      {"line number on a moved row", LineNumberColor(colour(colors.MovedLines), text), colour(colors.MovedLines)},
      {"changed word", text, colour(colors.DifferentText)},
      {"badge of a newer file", BadgeTextColor(badge, text), badge},
      {"header band and number column", text, colour(clBtnFace)},
      {"line number on an equal row", LineNumberColor(colour(colors.EqualLines), text), colour(colors.EqualLines)},
      {"line number on an added row", LineNumberColor(colour(colors.AddedLines), text), colour(colors.AddedLines)},
      {"line number on a removed row", LineNumberColor(colour(colors.RemovedLines), text), colour(colors.RemovedLines)},
      {"line number on a changed row", LineNumberColor(colour(colors.ChangedLines), text), colour(colors.ChangedLines)},
      {"selected row", palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)},
      {"selected row, window inactive", palette.color(QPalette::Inactive, QPalette::HighlightedText),
       palette.color(QPalette::Inactive, QPalette::Highlight)},
      {"window text", palette.color(QPalette::WindowText), palette.color(QPalette::Window)},
      {"button text", palette.color(QPalette::ButtonText), palette.color(QPalette::Button)},
      {"tool tip", palette.color(QPalette::ToolTipText), palette.color(QPalette::ToolTipBase)},
  };
}

TEST(Theme, EveryTextIsReadableOnItsBackgroundInBothLooks) {
  for (const TLook& look : Looks()) {
    EXPECT_EQ(IsDarkPalette(look.Palette), look.Dark) << look.Name;
    for (const TTextOn& t : TextsOf(look.Palette, look.Dark)) {
      const double ratio = ContrastRatio(t.Text, t.Background);
      EXPECT_GE(ratio, ReadableContrast) << look.Name << ", " << t.What << ": " << ratio << ":1, "
                                         << t.Text.name().toStdString() << " on " << t.Background.name().toStdString();
    }
  }
}

// Source text keeps its syntax colours on every row colour, the changed-word mark included.
TEST(Theme, SyntaxColoursAreReadableOnEveryRowInBothLooks) {
  for (const TLook& look : Looks()) {
    const TGridColors colors = ThemedGridColors(TGridColors{}, look.Dark);
    const auto colour = [&look](TColorValue value) { return ColorFromValue(value, look.Palette); };
    const std::pair<const char*, QColor> rows[] = {
        {"equal row", colour(colors.EqualLines)},     {"added row", colour(colors.AddedLines)},
        {"removed row", colour(colors.RemovedLines)}, {"changed row", colour(colors.ChangedLines)},
        {"moved row", colour(colors.MovedLines)},     {"changed word", colour(colors.DifferentText)},
    };
    for (TSyntaxStyle style : {ssKeyword, ssType, ssString, ssComment, ssNumber, ssPreprocessor, ssFunction})
      for (const auto& [what, background] : rows) {
        const QColor text = SyntaxColor(style, look.Dark);
        const double ratio = ContrastRatio(text, background);
        EXPECT_GE(ratio, ReadableContrast) << look.Name << ", style " << int(style) << " on " << what << ": " << ratio
                                           << ":1, " << text.name().toStdString() << " on "
                                           << background.name().toStdString();
      }
  }
}

// A printed report shows the rows in the light look's default colours.
TEST(Theme, TheReportPrintsTheLightDefaults) {
  const TReportColors report;
  const TGridColors light = ThemedGridColors(TGridColors{}, false);
  EXPECT_EQ(report.AddedLines, light.AddedLines);
  EXPECT_EQ(report.RemovedLines, light.RemovedLines);
  EXPECT_EQ(report.ChangedLines, light.ChangedLines);
  EXPECT_EQ(report.DifferentText, light.DifferentText);
  EXPECT_EQ(report.MovedLines, light.MovedLines);
  for (TSyntaxStyle style : {ssKeyword, ssType, ssString, ssComment, ssNumber, ssPreprocessor, ssFunction})
    EXPECT_EQ(ColorFromValue(report.Syntax[style], LightPalette()), SyntaxColor(style, false)) << int(style);
}

// Boundaries and state marks (check boxes, radio buttons, focus frames, the hatching of missing
// lines, the frame of the selected cell) stand out at 3:1 from what is beside them.
TEST(Theme, EveryBoundaryAndStateMarkStandsOutInBothLooks) {
  for (const TLook& look : Looks()) {
    const QColor boundary = BoundaryColor(look.Palette);
    const QColor highlight = look.Palette.color(QPalette::Highlight);
    const struct {
      const char* What;
      QColor Mark;
      QColor Beside;
    } marks[] = {
        {"boundary on the window", boundary, look.Palette.color(QPalette::Window)},
        {"boundary on a field (a check box's inside)", boundary, look.Palette.color(QPalette::Base)},
        {"boundary on a button", boundary, look.Palette.color(QPalette::Button)},
        {"frame of the selected cell on the window", highlight, look.Palette.color(QPalette::Window)},
    };
    for (const auto& m : marks) {
      const double ratio = ContrastRatio(m.Mark, m.Beside);
      EXPECT_GE(ratio, BoundaryContrast) << look.Name << ", " << m.What << ": " << ratio << ":1, "
                                         << m.Mark.name().toStdString() << " on " << m.Beside.name().toStdString();
    }
    // The selected cell's frame on every row colour of the look.
    const TGridColors colors = ThemedGridColors(TGridColors{}, look.Dark);
    for (const TColorValue row : {colors.EqualLines, colors.AddedLines, colors.RemovedLines, colors.ChangedLines,
                                  colors.MovedLines}) {
      const QColor background = ColorFromValue(row, look.Palette);
      const double ratio = ContrastRatio(SelectedCellFrameColor(look.Palette, background), background);
      EXPECT_GE(ratio, BoundaryContrast) << look.Name << ", frame of the selected cell on "
                                         << background.name().toStdString() << ": " << ratio << ":1";
    }
  }
}

TEST(Theme, ContrastRatiosAreThoseOfWcag) {
  EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(Qt::white, Qt::black), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(QColor(119, 119, 119), QColor(119, 119, 119)), 1.0);
  // #777777 on white is the well-known borderline case just below AA.
  EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

// The dark look shows the defaults in their dark counterparts and the rows apart from each
// other; a colour the user set, system colours included, is the same in both looks.
TEST(Theme, TheDarkLookReplacesOnlyTheDefaults) {
  const TGridColors defaults;
  EXPECT_EQ(ThemedGridColors(defaults, false), defaults);
  const TGridColors dark = ThemedGridColors(defaults, true);
  const QList<TColorValue> rows{dark.AddedLines, dark.RemovedLines, dark.ChangedLines, dark.DifferentText,
                                dark.MovedLines};
  EXPECT_EQ(QSet<TColorValue>(rows.cbegin(), rows.cend()).size(), rows.size());
  for (TColorValue row : rows) EXPECT_FALSE(QList<TColorValue>({defaults.AddedLines, defaults.RemovedLines,
                                                                 defaults.ChangedLines, defaults.DifferentText,
                                                                 defaults.MovedLines})
                                                .contains(row));
  const TGridColors chosen{0x00102030, 0x00FFFFFF, clBtnFace, 0x00000000, 0x00E0F0FF, 0x000000FF, 0x00AABBCC};
  EXPECT_EQ(ThemedGridColors(chosen, true), chosen);
  EXPECT_EQ(ThemedGridColors(chosen, false), chosen);
}

// A platform whose selection is too light for its white text gets it darkened, no further than
// needed; a readable one is left alone.
TEST(Theme, ASelectionTooLightForItsTextIsDarkened) {
  QPalette palette;
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
  ASSERT_LT(ContrastRatio(Qt::white, QColor(48, 140, 198)), ReadableContrast);
  const QColor mended = WithReadableSelection(palette).color(QPalette::Highlight);
  EXPECT_GE(ContrastRatio(Qt::white, mended), ReadableContrast);
  EXPECT_LT(ContrastRatio(Qt::white, mended), 6.0);
  EXPECT_EQ(mended.hue(), QColor(48, 140, 198).hue());
  EXPECT_EQ(WithReadableSelection(DarkPalette()).color(QPalette::Highlight), DarkPalette().color(QPalette::Highlight));
}

TEST(Theme, TheChoiceIsKeptByName) {
  for (TTheme theme : {thSystem, thLight, thDark}) EXPECT_EQ(ThemeFromName(ThemeName(theme)), theme);
  EXPECT_EQ(ThemeFromName(QStringLiteral("purple")), thSystem);
}

}  // namespace
