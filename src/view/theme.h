#pragma once
// The light and the dark look: the user's choice, the palettes, and the grid's colours in each.
// The settings keep the light default colours; on a dark palette each default is shown in its
// dark counterpart, while a colour the user chose is shown as chosen in either look.

#include "diff/diffrecords.h"
#include "syntax/syntaxhighlighter.h"
#include "view/griddelegate.h"

#include <QColor>
#include <QPalette>
#include <QString>

enum TTheme {
  thSystem,  // "Follow the system": dark when the desktop prefers dark
  thLight,
  thDark,
};

// The names the key store keeps the choice under ("system", "light", "dark"); an unknown name
// reads as following the system.
QString ThemeName(TTheme theme);
TTheme ThemeFromName(const QString& name);

// WCAG 2: the relative luminance of a colour and the contrast ratio of two colours (1 to 21).
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);
// Normal text needs this ratio with its background (WCAG level AA).
inline constexpr double ReadableContrast = 4.5;
// The boundaries of controls and the marks of their states need this ratio with what is beside
// them (WCAG level AA, non-text contrast).
inline constexpr double BoundaryContrast = 3.0;

// The colour of the boundaries and state marks that the look draws (check boxes, radio buttons,
// focus frames, the hatching of missing lines): the window's text faded toward the window as far
// as it stays at BoundaryContrast with the window, the fields and the buttons.
QColor BoundaryColor(const QPalette& palette);
// The frame of the grid's selected cell on a row of that background: the selection's colour where
// it stands out at BoundaryContrast, else the text's.
QColor SelectedCellFrameColor(const QPalette& palette, const QColor& background);

// A palette is dark when its text is lighter than the background it is written on.
bool IsDarkPalette(const QPalette& palette);
// The program's palettes, for the Fusion style: the dark one, and the light one (Fusion's own).
// Both keep every text readable on its background, the selection included.
QPalette DarkPalette();
QPalette LightPalette();
// The palette with its selection darkened, where needed, until the selected text is readable
// on it; disabled and inactive groups alike.
QPalette WithReadableSelection(QPalette palette);

// A grid colour's default in each look.
struct TThemedDefault {
  TColorValue Light;
  TColorValue Dark;
};
inline constexpr TThemedDefault tdEqualLines{clWindow, clWindow};
inline constexpr TThemedDefault tdAddedLines{clDefaultAddedLines, 0x005D3A1C};        // RGB 28, 58, 93
inline constexpr TThemedDefault tdRemovedLines{clDefaultRemovedLines, 0x00183A56};    // RGB 86, 58, 24
inline constexpr TThemedDefault tdChangedLines{clDefaultChangedLines, 0x0029225E};    // RGB 94, 34, 41
inline constexpr TThemedDefault tdDifferentText{clDefaultDifferentText, 0x00005464};  // RGB 100, 84, 0
inline constexpr TThemedDefault tdText{clWindowText, clWindowText};
inline constexpr TThemedDefault tdMovedLines{clDefaultMovedLines, 0x00602E45};  // RGB 69, 46, 96

// The colour as the look shows it: the light default becomes the dark one on a dark palette.
TColorValue ThemedColor(TColorValue chosen, const TThemedDefault& defaults, bool dark);
// Every grid colour so.
TGridColors ThemedGridColors(const TGridColors& chosen, bool dark);
// The colour of a row of the kind in the palette's look: left-only rows in the added lines'
// colour, right-only ones in the removed lines', changed ones in the changed lines'.
QColor KindColor(const TGridColors& chosen, TDiffKind kind, const QPalette& palette);

// The colour of a syntax style's text in the light or the dark look: readable on every row
// colour of that look (the changed-word mark included).
QColor SyntaxColor(TSyntaxStyle style, bool dark);

// The line numbers beside a side's text: the text colour faded toward the background, as far as
// it stays readable on it.
QColor LineNumberColor(const QColor& background, const QColor& text);
// Black where it reads well on the background, else the text colour (on a dark badge).
QColor BadgeTextColor(const QColor& background, const QColor& text);
