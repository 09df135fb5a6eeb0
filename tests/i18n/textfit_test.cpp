// In every shipped language, the fixed-size controls of the main window, of the settings dialog
// and of the update dialog are wide enough for their texts, and each control of the dialogs is
// reached by an access key of its own.
#include "i18n/accesskeys.h"
#include "i18n/translations.h"
#include "settings/settingsdialog.h"
#include "update/tfrmnewversion.h"
#include "support/windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSet>
#include <QFontDatabase>
#include <QGroupBox>
#include <QMenuBar>
#include <QPushButton>

namespace {

int Right(const QWidget* control) { return control->x() + control->width(); }

// The control shows its whole text on one line and lies inside its parent.
void ExpectFits(const QWidget* control) {
  const std::string text = control->property("text").toString().toStdString();
  EXPECT_GE(control->width(), control->sizeHint().width()) << text;
  EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry())) << text;
}

// Alt and one letter reach each control; no two controls share the letter.
void ExpectOwnAccessKeys(std::initializer_list<const QWidget*> controls) {
  QSet<QChar> keys;
  for (const QWidget* control : controls) {
    const QString text = control->property("text").toString();
    const QChar key = AccessKeyOf(text).toCaseFolded();
    EXPECT_FALSE(key.isNull()) << text.toStdString();
    EXPECT_FALSE(keys.contains(key)) << text.toStdString();
    keys.insert(key);
  }
}

class TextFitTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    // Measured without the glyphs, Japanese texts would prove nothing.
    if (GetParam() == std::string("jp") && QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
      GTEST_SKIP() << "no font with Japanese glyphs is installed";
    qputenv("APPDATA", FDir.path().toLocal8Bit());
    Catalogue().Load(QCoreApplication::applicationDirPath() + QStringLiteral("/transl.dt"),
                     QString::fromLatin1(GetParam()));
    ASSERT_EQ(Catalogue().LanguageCode(Catalogue().CurrentLanguageIndex()), QString::fromLatin1(GetParam()));
  }
  void TearDown() override {
    Catalogue() = TTranslationCatalogue();
    qunsetenv("APPDATA");
  }

  QTemporaryDir FDir;
  TRecordingUserInterface FUi;
};

TEST_P(TextFitTest, SettingsDialogGrowsUntilEveryTextFits) {
  TfrmSettings d(FUi);
  d.show();
  QCoreApplication::processEvents();
  for (const QWidget* control : std::initializer_list<const QWidget*>{
           d.chkIgnoreCase, d.chkIgnoreWhitespace, d.chkIgnoreWSAmount, d.chkIgnoreTrailingWS,
           d.chkIgnoreLeadingWS, d.chkIgnoreBlankLines, d.chkCompareFolderContents, d.chkShowSummary, d.Label9,
           d.chkShowLineNumbers, d.chkShowGridLines,
           d.btnChangeFont, d.Label6, d.cmbTheme, d.Label7, d.Label2, d.Label3, d.Label4, d.Label5, d.Label8,
           d.Button1, d.Button2, d.Button3, d.chkCheckForUpdates, d.GroupBox1, d.GroupBox2})
    ExpectFits(control);
  // Neighbours do not cover each other.
  EXPECT_LE(Right(d.chkShowLineNumbers), d.btnChangeFont->x());
  EXPECT_LE(Right(d.chkShowGridLines), d.btnChangeFont->x());
  EXPECT_LE(Right(d.Label5), d.btnColorDifferentTextInLine->x());
  EXPECT_LE(Right(d.Label6), d.cmbTheme->x());
  EXPECT_LE(Right(d.Label7), d.btnColorEqualLines->x());
  EXPECT_LE(Right(d.Label8), d.btnColorText->x());
  EXPECT_LE(Right(d.GroupBox1), d.GroupBox2->x());
  EXPECT_LE(Right(d.Button3), d.chkCheckForUpdates->x());
  EXPECT_LE(Right(d.chkCheckForUpdates), d.Button1->x());
  EXPECT_LE(Right(d.Button1), d.Button2->x());
  // The designed size is the smallest.
  EXPECT_GE(d.width(), 610);
  EXPECT_EQ(d.height(), 444);
}

// The update dialog's buttons, in both of its ways to update.
TEST_P(TextFitTest, UpdateDialogButtonsFit) {
  for (TUpdateWay way : {uwKeepInstaller, uwDownloadPage}) {
    TfrmNewVersion d(FUi);
    d.SetUpdateWay(way);
    d.show();
    QCoreApplication::processEvents();
    ExpectFits(d.btUpdateNow);
    ExpectFits(d.btCancel);
    EXPECT_LE(Right(d.btUpdateNow), d.btCancel->x());
  }
}

TEST_P(TextFitTest, EveryDialogControlHasAnAccessKeyOfItsOwn) {
  TfrmSettings settings(FUi);
  settings.show();
  QCoreApplication::processEvents();
  ExpectOwnAccessKeys({settings.chkIgnoreCase, settings.chkIgnoreWhitespace, settings.chkIgnoreWSAmount,
                       settings.chkIgnoreTrailingWS, settings.chkIgnoreLeadingWS, settings.chkIgnoreBlankLines,
                       settings.chkCompareFolderContents, settings.chkShowSummary, settings.chkShowLineNumbers,
                       settings.chkShowGridLines, settings.btnChangeFont, settings.Label6, settings.Button3,
                       settings.chkCheckForUpdates, settings.Button1, settings.Button2});
  EXPECT_EQ(settings.Label6->buddy(), settings.cmbTheme);
  TfrmNewVersion update(FUi);
  update.show();
  QCoreApplication::processEvents();
  ExpectOwnAccessKeys({update.btUpdateNow, update.btCancel});
}

TEST_P(TextFitTest, MainWindowLabelsAndMenusFit) {
  TfrmMain window(FUi);
  window.show();
  QCoreApplication::processEvents();
  // Word-wrapped labels: neither a long word nor a further line may run out of the label.
  for (const QLabel* label : {window.findChild<QLabel*>("StaticText1"), window.findChild<QLabel*>("Label1")}) {
    const QRect used = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap,
                                                         label->text());
    EXPECT_LE(used.width(), label->width()) << label->text().toStdString();
    EXPECT_LE(used.height(), label->height()) << label->text().toStdString();
  }
  EXPECT_LE(Right(window.findChild<QLabel*>("StaticText1")), window.findChild<QComboBox*>("cmbLeft")->x());
  const QMenuBar* bar = window.menuBar();
  EXPECT_LE(bar->actionGeometry(bar->actions().constLast()).right(), bar->width());
  // The find bar lays its controls out side by side: each keeps room for its text.
  window.mmFindClick();
  QCoreApplication::processEvents();
  ExpectFits(window.findChild<QCheckBox*>("chkMatchCase"));
  EXPECT_LE(Right(window.findChild<QCheckBox*>("chkMatchCase")), window.findChild<QLabel*>("lblFindNote")->x());
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, TextFitTest, ::testing::Values("en", "de", "fr", "es", "jp"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
