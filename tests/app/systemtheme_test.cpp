// The look applied to the application: the desktop's preference read from the portal's answer,
// the palettes and styles applied for each choice, and widgets that follow a change.

#include "app/systemtheme.h"
#include "view/diffgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QProxyStyle>
#include <QRadioButton>
#include <QDBusVariant>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

TEST(SystemTheme, ThePortalsColorSchemeTellsThePreference) {
  const struct {
    QVariant Value;
    std::optional<bool> Dark;
  } cases[] = {
      {QVariant(1u), true},
      {QVariant(2u), false},
      {QVariant(0u), std::nullopt},
      {QVariant(7u), std::nullopt},
      {QVariant(), std::nullopt},
      {QVariant(QStringLiteral("dark")), std::nullopt},
      // Read answers with the value wrapped twice.
      {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u))))), true},
      {QVariant::fromValue(QDBusVariant(QVariant(2u))), false},
  };
  for (const auto& c : cases) EXPECT_EQ(PrefersDarkFromColorScheme(c.Value), c.Dark) << c.Value.typeName();
}

TEST(SystemTheme, WithoutThePortalThePlatformPaletteDecides) {
  EXPECT_TRUE(SystemPrefersDark(std::nullopt, DarkPalette()));
  EXPECT_FALSE(SystemPrefersDark(std::nullopt, LightPalette()));
  EXPECT_TRUE(SystemPrefersDark(true, LightPalette()));
  EXPECT_FALSE(SystemPrefersDark(false, DarkPalette()));
}

class ThemeApplicationTest : public ::testing::Test {
protected:
  void TearDown() override { ApplyTheme(thLight, std::nullopt); }
};

// The test platform's own look is light: the light choice keeps its style, the dark one takes
// Fusion with the dark palette, and following the system goes where the desktop prefers.
TEST_F(ThemeApplicationTest, EachChoiceGivesItsPaletteAndStyle) {
  ApplyTheme(thLight, std::nullopt);
  const QString platformStyle = qobject_cast<QProxyStyle*>(QApplication::style())->baseStyle()->name();
  ASSERT_FALSE(IsDarkPalette(QApplication::palette()));
  const struct {
    TTheme Theme;
    std::optional<bool> Portal;
    bool Dark;
  } cases[] = {
      {thDark, std::nullopt, true},   {thLight, std::nullopt, false}, {thSystem, true, true},
      {thSystem, false, false},       {thSystem, std::nullopt, false}, {thDark, false, true},
      {thLight, true, false},
  };
  for (const auto& c : cases) {
    ApplyTheme(c.Theme, c.Portal);
    EXPECT_EQ(DarkThemeApplied(), c.Dark) << ThemeName(c.Theme).toStdString();
    EXPECT_EQ(IsDarkPalette(QApplication::palette()), c.Dark) << ThemeName(c.Theme).toStdString();
    if (c.Dark) {
      // Fusion, under the style that draws the boundaries.
      const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
      ASSERT_NE(proxy, nullptr);
      EXPECT_EQ(proxy->baseStyle()->name().toLower(), QStringLiteral("fusion"));
      EXPECT_EQ(QApplication::palette().color(QPalette::Base), DarkPalette().color(QPalette::Base));
    } else {
      EXPECT_EQ(qobject_cast<QProxyStyle*>(QApplication::style())->baseStyle()->name(), platformStyle);
    }
    EXPECT_GE(ContrastRatio(QApplication::palette().color(QPalette::HighlightedText),
                            QApplication::palette().color(QPalette::Highlight)),
              ReadableContrast);
  }
}

// A grid made in the light look shows the dark one's colours once that is applied, where it has
// no cells too.
TEST_F(ThemeApplicationTest, AGridFollowsAChangeOfLook) {
  ApplyTheme(thLight, std::nullopt);
  TDiffGrid grid;
  const auto emptyArea = [&grid] { return grid.viewport()->palette().color(grid.viewport()->backgroundRole()); };
  EXPECT_EQ(emptyArea(), QApplication::palette().color(QPalette::Button));
  ApplyTheme(thDark, std::nullopt);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(emptyArea(), DarkPalette().color(QPalette::Button));
}

// An unchecked check box and radio button, without a text, are seen in either look: their
// boundary stands at 3:1 from the window around them.
TEST_F(ThemeApplicationTest, UncheckedBoxesAndRadioButtonsShowTheirBoundary) {
  for (const TTheme theme : {thLight, thDark}) {
    ApplyTheme(theme, std::nullopt);
    QCheckBox box;
    QRadioButton radio;
    for (QWidget* control : std::initializer_list<QWidget*>{&box, &radio}) {
      control->resize(control->sizeHint());
      const QImage image = control->grab().toImage();
      const QColor window = control->palette().color(QPalette::Window);
      int seen = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) seen += ContrastRatio(image.pixelColor(x, y), window) >= 3.0;
      EXPECT_GE(seen, 8) << (theme == thDark ? "dark " : "light ") << control->metaObject()->className();
    }
  }
}

}  // namespace
