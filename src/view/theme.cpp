/*
 * Maps the stored choice names to TTheme and computes WCAG 2 relative luminance and contrast
 * ratios. It uses them to pick colours by mixing text toward a background, or by stepping a
 * colour, until it reaches ReadableContrast or BoundaryContrast. The dark palette is built from
 * fixed colours, and the light one is Fusion's standard palette passed through
 * WithReadableSelection. Grid colours are kept as light defaults and swapped for their dark
 * counterparts only on a dark palette and only while they equal the default.
 */
#include "view/theme.h"

#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace {

// Linearises one 0 to 255 sRGB channel as WCAG 2 defines: 0 gives 0 and 255 gives 1.0.
double Channel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

void SetColors(QPalette& palette, QPalette::ColorGroup group,
               std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours) {
  for (const auto& [role, colour] : colours) palette.setColor(group, role, colour);
}

}  // namespace

// Every value other than thLight and thDark, thSystem included, is stored as "system".
QString ThemeName(TTheme theme) {
  switch (theme) {
    case thLight: return QStringLiteral("light");
    case thDark: return QStringLiteral("dark");
    default: return QStringLiteral("system");
  }
}

TTheme ThemeFromName(const QString& name) {
  if (name == QLatin1String("light")) return thLight;
  if (name == QLatin1String("dark")) return thDark;
  return thSystem;
}

// The three weights add up to 1, so white gives 1.0 and black gives 0.
double RelativeLuminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Channel(rgb.red()) + 0.7152 * Channel(rgb.green()) + 0.0722 * Channel(rgb.blue());
}

// The argument order does not matter, since the lighter luminance always goes on top. The added
// 0.05 keeps the divisor above zero, so white on black gives 1.05 / 0.05 = 21.
double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Window text is mixed into the window colour at 50%, 55% and so on up to 95%. The first mix that
// reaches 3:1 against the window, the fields and the buttons is returned, so the result is the
// faintest one that qualifies. When no share qualifies, the unmixed text colour is returned.
QColor BoundaryColor(const QPalette& palette) {
  const QColor text = palette.color(QPalette::WindowText);
  const QColor backgrounds[] = {palette.color(QPalette::Window), palette.color(QPalette::Base),
                                palette.color(QPalette::Button)};
  const QColor far = palette.color(QPalette::Window);
  // From halfway toward the text until every background is far enough.
  for (int share = 50; share < 100; share += 5) {
    const QColor mixed = QColor::fromRgbF(float((text.redF() * share + far.redF() * (100 - share)) / 100),
                                          float((text.greenF() * share + far.greenF() * (100 - share)) / 100),
                                          float((text.blueF() * share + far.blueF() * (100 - share)) / 100));
    if (std::all_of(std::begin(backgrounds), std::end(backgrounds),
                    [&mixed](const QColor& b) { return ContrastRatio(mixed, b) >= BoundaryContrast; }))
      return mixed;
  }
  return text;
}

// Compares the field colours, Text on Base, not the window's.
bool IsDarkPalette(const QPalette& palette) {
  return RelativeLuminance(palette.color(QPalette::Text)) > RelativeLuminance(palette.color(QPalette::Base));
}

// Every colour group first gets the same dark colours. The Disabled group's text and selection
// roles are then overwritten with greys, so that call must come after the loop.
QPalette DarkPalette() {
  QPalette palette;
  const QColor text(230, 230, 230);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    SetColors(palette, group,
              {{QPalette::Window, QColor(45, 45, 48)},      {QPalette::WindowText, text},
               {QPalette::Base, QColor(30, 30, 32)},        {QPalette::AlternateBase, QColor(40, 40, 44)},
               {QPalette::Text, text},                      {QPalette::Button, QColor(53, 53, 56)},
               {QPalette::ButtonText, text},                {QPalette::BrightText, QColor(255, 110, 110)},
               {QPalette::Light, QColor(80, 80, 84)},       {QPalette::Midlight, QColor(66, 66, 70)},
               {QPalette::Mid, QColor(88, 88, 93)},         {QPalette::Dark, QColor(25, 25, 27)},
               {QPalette::Shadow, QColor(10, 10, 10)},      {QPalette::Highlight, QColor(58, 116, 208)},
               {QPalette::HighlightedText, Qt::white},      {QPalette::ToolTipBase, QColor(60, 60, 64)},
               {QPalette::ToolTipText, text},               {QPalette::Link, QColor(110, 170, 255)},
               {QPalette::LinkVisited, QColor(180, 140, 255)}, {QPalette::PlaceholderText, QColor(150, 150, 150)}});
  const QColor disabled(128, 128, 128);
  SetColors(palette, QPalette::Disabled,
            {{QPalette::WindowText, disabled},
             {QPalette::Text, disabled},
             {QPalette::ButtonText, disabled},
             {QPalette::Highlight, QColor(70, 70, 75)},
             {QPalette::HighlightedText, QColor(180, 180, 180)}});
  return palette;
}

QPalette LightPalette() {
  // The style made by the factory is owned here and freed on return. When no Fusion style is
  // available, a palette generated from white is used instead.
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  return WithReadableSelection(fusion ? fusion->standardPalette() : QPalette(Qt::white));
}

// Only the Active and Inactive groups are changed. The direction is chosen once: the selection is
// darkened when the selected text is lighter than it and lightened otherwise, by 10% a step for at
// most 32 steps, so the result can still fall short of 4.5:1.
QPalette WithReadableSelection(QPalette palette) {
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    const QColor text = palette.color(group, QPalette::HighlightedText);
    QColor selection = palette.color(group, QPalette::Highlight);
    const bool darken = RelativeLuminance(text) > RelativeLuminance(selection);
    for (int step = 0; step < 32 && ContrastRatio(text, selection) < ReadableContrast; ++step)
      selection = darken ? selection.darker(110) : selection.lighter(110);
    palette.setColor(group, QPalette::Highlight, selection);
  }
  return palette;
}

// On a dark palette, a chosen colour equal to tdAddedLines.Light comes back as tdAddedLines.Dark.
// A colour that differs from the light default passes unchanged in both looks, and so does any
// colour on a light palette.
TColorValue ThemedColor(TColorValue chosen, const TThemedDefault& defaults, bool dark) {
  return dark && chosen == defaults.Light ? defaults.Dark : chosen;
}

TGridColors ThemedGridColors(const TGridColors& chosen, bool dark) {
  // The initialiser follows TGridColors' member order, and each member is paired with its own
  // default.
  return {ThemedColor(chosen.AddedLines, tdAddedLines, dark),
          ThemedColor(chosen.RemovedLines, tdRemovedLines, dark),
          ThemedColor(chosen.ChangedLines, tdChangedLines, dark),
          ThemedColor(chosen.DifferentText, tdDifferentText, dark),
          ThemedColor(chosen.EqualLines, tdEqualLines, dark),
          ThemedColor(chosen.Text, tdText, dark),
          ThemedColor(chosen.MovedLines, tdMovedLines, dark)};
}

QColor BadgeTextColor(const QColor& background, const QColor& text) {
  const QColor black(Qt::black);
  // On a tie, black is used.
  return ContrastRatio(black, background) >= ContrastRatio(text, background) ? black : text;
}

QColor LineNumberColor(const QColor& background, const QColor& text) {
  const auto mix = [&](double share) {
    return QColor::fromRgbF(float(text.redF() * share + background.redF() * (1 - share)),
                            float(text.greenF() * share + background.greenF() * (1 - share)),
                            float(text.blueF() * share + background.blueF() * (1 - share)));
  };
  // The shares start at half text, half background, and each step adds 5% of text. The first mix
  // readable at 4.5:1 is returned, otherwise the plain text colour.
  for (double share = 0.5; share < 1; share += 0.05) {
    const QColor faded = mix(share);
    if (ContrastRatio(faded, background) >= ReadableContrast) return faded;
  }
  return text;
}

QColor KindColor(const TGridColors& chosen, TDiffKind kind, const QPalette& palette) {
  // The look is judged from the palette itself, Text against Base, each time a colour is asked
  // for.
  const TGridColors colors = ThemedGridColors(chosen, IsDarkPalette(palette));
  // Kinds other than the three named ones, equal rows among them, use the equal lines' colour.
  switch (kind) {
    case dkLeftOnly: return ColorFromValue(colors.AddedLines, palette);
    case dkRightOnly: return ColorFromValue(colors.RemovedLines, palette);
    case dkDifferent: return ColorFromValue(colors.ChangedLines, palette);
    default: return ColorFromValue(colors.EqualLines, palette);
  }
}

// The selected cell's frame: the selection's colour where it stands out from the row at 3:1,
// else the text's colour, which does on every row colour of a look.
QColor SelectedCellFrameColor(const QPalette& palette, const QColor& background) {
  const QColor highlight = palette.color(QPalette::Highlight);
  if (ContrastRatio(highlight, background) >= BoundaryContrast) return highlight;
  const QColor text = palette.color(QPalette::Text);
  // When neither colour reaches 3:1, the one that contrasts more with the row wins, with the
  // selection's colour on a tie.
  return ContrastRatio(text, background) > ContrastRatio(highlight, background) ? text : highlight;
}

QColor SyntaxColor(TSyntaxStyle style, bool dark) {
  // Dark enough for the yellow changed-word mark in the light look, light enough for the dark
  // look's mark; each style keeps its hue in both.
  struct TPair {
    QRgb Light;
    QRgb Dark;
  };
  static constexpr TPair kColours[] = {
      {qRgb(0, 0, 192), qRgb(170, 210, 255)},     // ssKeyword
      {qRgb(0, 96, 96), qRgb(110, 230, 220)},     // ssType
      {qRgb(163, 21, 21), qRgb(255, 195, 160)},   // ssString
      {qRgb(0, 100, 0), qRgb(160, 225, 140)},     // ssComment
      {qRgb(140, 60, 0), qRgb(230, 215, 150)},    // ssNumber
      {qRgb(128, 0, 128), qRgb(240, 190, 250)},   // ssPreprocessor
      {qRgb(96, 64, 0), qRgb(240, 225, 170)},     // ssFunction
  };
  // The table is indexed directly by the style's value, so its rows follow the order of
  // TSyntaxStyle as their comments name it.
  const TPair& pair = kColours[style];
  return QColor::fromRgb(dark ? pair.Dark : pair.Light);
}
