// The grid font's chooser, the real widget offscreen: what it opens on, and what comes back to
// its caller for every way of closing it.

#include "settings/fontchooser.h"
#include "settings/settingsdialog.h"
#include "support/recordingui.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Failures name the font.
static void PrintTo(const QFont& font, std::ostream* out) { *out << font.toString().toStdString(); }

namespace {

// The grid's designed font: Courier New, a fixed-pitch face wherever that one is missing.
QFont GridFont(int points) {
  QFont font(QStringLiteral("Courier New"), points);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

// An installed face other than the one given, named without a foundry.
QString AnotherFace(const QString& than) {
  for (const QString& family : QFontDatabase::families())
    if (family != than && !family.contains(QLatin1Char('[')) && !QFontDatabase::isPrivateFamily(family)) return family;
  return {};
}

template <typename T>
T* Part(QWidget& chooser, const char* name) {
  T* part = chooser.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(part, nullptr) << name;
  return part;
}

QFontDialog* Fonts(QWidget& chooser) { return Part<QFontDialog>(chooser, "Fonts"); }

// Picks a colour with the chooser's colour button; false cancels the colour dialog.
void PickColour(QWidget& chooser, const QColor& colour, bool confirm = true) {
  QTest::mouseClick(Part<QPushButton>(chooser, "btnFontColor"), Qt::LeftButton);
  QColorDialog* colours = Part<QColorDialog>(chooser, "dlgFontColor");
  ASSERT_TRUE(colours->isVisible());
  colours->setCurrentColor(colour);
  if (confirm) colours->accept();
  else colours->reject();
}

// Runs the script on the chooser once it is shown modally.
void PlayChooser(const std::function<void(TFontChooser&)>& script) {
  QTimer::singleShot(0, [script] {
    auto* chooser = qobject_cast<TFontChooser*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr) << "no chooser is shown";
    script(*chooser);
    if (!chooser->isVisible()) return;
    ADD_FAILURE() << "the chooser is still open";
    chooser->reject();
  });
}

class FontChooserOpeningTest : public ::testing::TestWithParam<QFont> {};

TEST_P(FontChooserOpeningTest, OpensOnTheFaceTheSystemShowsInItsPlainStyleAtItsSizeAndColour) {
  const QFont given = GetParam();
  TFontChooser chooser(given, QColor(1, 2, 3));
  chooser.show();
  const QFont shown = Fonts(chooser)->currentFont();
  EXPECT_EQ(shown.family(), QFontInfo(given).family());
  EXPECT_EQ(shown.pointSize(), given.pointSize());
  EXPECT_FALSE(shown.italic());
  EXPECT_EQ(shown.weight(), QFont::Normal);

  QTest::mouseClick(Part<QPushButton>(chooser, "btnFontColor"), Qt::LeftButton);
  EXPECT_EQ(Part<QColorDialog>(chooser, "dlgFontColor")->currentColor(), QColor(1, 2, 3));
}

// The grid's designed font, and a face whose plain style is called "Book" where DejaVu is installed.
INSTANTIATE_TEST_SUITE_P(Faces, FontChooserOpeningTest,
                         ::testing::Values(GridFont(13), QFont(QStringLiteral("DejaVu Serif"), 16)),
                         [](const auto& info) { return info.param.family().remove(QLatin1Char(' ')).toStdString(); });

// One way through the chooser and what the caller gets back.
struct TChooserCase {
  const char* Name;
  std::function<void(TFontChooser&)> Play;
  bool Confirmed;
  bool NewFace;     // the face picked in the script comes back
  bool NewColour;   // the colour picked in the script comes back
};

void PrintTo(const TChooserCase& c, std::ostream* out) { *out << c.Name; }

const QColor Picked(200, 10, 20);

// Picks another face at 16 points.
void PickFace(TFontChooser& chooser) {
  QFontDialog* fonts = Fonts(chooser);
  fonts->setCurrentFont(QFont(AnotherFace(fonts->currentFont().family()), 16));
}

void Click(TFontChooser& chooser, const char* button) {
  QTest::mouseClick(Part<QPushButton>(chooser, button), Qt::LeftButton);
}

// The family list of the embedded dialog, where Enter picks the face and confirms.
QListView* FaceList(TFontChooser& chooser) { return Fonts(chooser)->findChildren<QListView*>().value(0); }

class FontChooserResultTest : public ::testing::TestWithParam<TChooserCase> {};

TEST_P(FontChooserResultTest, GivesBackWhatTheUserConfirmed) {
  const TChooserCase& c = GetParam();
  const QFont given = GridFont(11);
  const QColor givenColour(0, 0, 0);
  QFont font = given;
  QColor colour = givenColour;
  QString pickedFace;
  PlayChooser([&](TFontChooser& chooser) {
    pickedFace = AnotherFace(Fonts(chooser)->currentFont().family());
    c.Play(chooser);
  });
  EXPECT_EQ(ChooseFontAndColour(nullptr, font, colour), c.Confirmed);

  ASSERT_FALSE(pickedFace.isEmpty()) << "only one face is installed";
  // A face shown through a substitute comes back under its own name.
  EXPECT_EQ(font.family(), c.NewFace ? pickedFace : given.family());
  EXPECT_EQ(font.pointSize(), c.NewFace ? 16 : 11);
  EXPECT_EQ(colour, c.NewColour ? Picked : givenColour);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FontChooserResultTest,
    ::testing::Values(
        TChooserCase{"FaceAndColourThenOk", [](TFontChooser& ch) { PickFace(ch); PickColour(ch, Picked); Click(ch, "btnOK"); },
                     true, true, true},
        TChooserCase{"ColourOnlyThenOk", [](TFontChooser& ch) { PickColour(ch, Picked); Click(ch, "btnOK"); }, true,
                     false, true},
        TChooserCase{"ColourDialogCancelledThenOk",
                     [](TFontChooser& ch) { PickFace(ch); PickColour(ch, Picked, false); Click(ch, "btnOK"); }, true,
                     true, false},
        TChooserCase{"EnterInTheFontPart",
                     [](TFontChooser& ch) { PickColour(ch, Picked); QTest::keyClick(Fonts(ch), Qt::Key_Return); }, true,
                     false, true},
        TChooserCase{"EnterInTheFaceList",
                     [](TFontChooser& ch) { PickFace(ch); QTest::keyClick(FaceList(ch), Qt::Key_Return); }, true,
                     true, false},
        TChooserCase{"CancelButton",
                     [](TFontChooser& ch) { PickFace(ch); PickColour(ch, Picked); Click(ch, "btnCancel"); }, false,
                     false, false},
        TChooserCase{"EscapeInTheFaceList",
                     [](TFontChooser& ch) { PickFace(ch); PickColour(ch, Picked); QTest::keyClick(FaceList(ch), Qt::Key_Escape); },
                     false, false, false},
        TChooserCase{"CloseBox", [](TFontChooser& ch) { PickFace(ch); PickColour(ch, Picked); ch.close(); }, false,
                     false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The settings dialog's font button with the real chooser behind the desktop's font chooser.
class TRealFontChooserUi : public TRecordingUserInterface {
public:
  bool ChooseFont(QFont& font, QColor& colour) override { return ChooseFontAndColour(nullptr, font, colour); }
};

TEST(FontChooserTest, TheSettingsDialogTakesTheColourPickedInTheRealChooser) {
  TRealFontChooserUi ui;
  TfrmSettings frm(ui);
  frm.show();
  frm.FontDialog1Font = GridFont(11);
  frm.FontDialog1Color = clWindowText;

  PlayChooser([](TFontChooser& chooser) { PickColour(chooser, Picked); Click(chooser, "btnOK"); });
  QTest::mouseClick(frm.btnChangeFont, Qt::LeftButton);
  EXPECT_EQ(frm.FontDialog1Color, ValueFromColor(Picked));
  EXPECT_EQ(frm.FontDialog1Font.family(), QStringLiteral("Courier New"));
  EXPECT_EQ(frm.FontDialog1Font.pointSize(), 11);

  // Confirmed without a new colour, the colour stays what it was.
  frm.FontDialog1Color = clWindowText;
  PlayChooser([](TFontChooser& chooser) { Click(chooser, "btnOK"); });
  QTest::mouseClick(frm.btnChangeFont, Qt::LeftButton);
  EXPECT_EQ(frm.FontDialog1Color, clWindowText);
}

}  // namespace
