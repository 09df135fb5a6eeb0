// Switching the UI language through the real window's Language menu, with a table of three
// languages written for the test.
#include "i18n/translations.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QRegularExpression>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSettings>

// Failures print texts readably.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The English texts of the window's captions, hints and labels.
const QStringList CaptionTexts{
    "File", "Compare", "View", "Syntax Colours", "Browse", "Edit", "Tools", "Help", "Files or Folders:",
    "Double-click on a cell to start editing", "Load and Compare", "Automatically", "As Text-based Files",
    "As Complex Documents (e.g. PDF, DOCX etc.) with TIKA", "As Folders", "Set Left Text...",
    "Set Right Text...", "Save Left Text As...", "Save Right Text As...", "Previous Difference",
    "Next Difference", "First Difference", "Last Difference", "Copy to Right", "Copy to Left",
    "Copy All to Right", "Copy All to Left", "Undo Last Change", "Redo Undone Change", "View", "Wrap Long Lines", "Go to Line...", "Settings...", "About...",
    "As Complex Documents with TIKA", "Exit", "Edit Selected...", "Language", "Tutorial", "Website",
    "Support", "Select 2 Files or 2 Folders", "Then click on \"Compare\"", "Save Comparison as Patch...",
    "Save Comparison as Report...", "Other End of Moved Block", "Save",
    "Find...", "Find Next", "Find Previous", "Match case", "Close", "Set Left Folder...", "Set Right Folder...",
    "Back to Folder Comparison", "Folders as a Tree", "Merge Three Files...", "Compare Again", "Swap Sides",
    "Delete Block Lines", "Ignore case", "Ignore all whitespaces ",
    "Ignore changes in amount of white space in line", "Ignore leading white space", "Ignore trailing white space",
    "Ignore blank lines", "Document Text", "Tika Server When One Answers, Else Built-in Readers", "Built-in Readers",
    "Apache Tika Server"};

// Texts shown later, outside the caption table.
const QStringList LaterTexts{"Ready.", "The files are identical.", "Left", "Right"};

const QString German = QStringLiteral("Deutsch");

// The test's translations: German marks every text (and puts an ampersand into one caption);
// French leaves two texts empty, so that they show in English.
QString Translation(const QString& code, const QString& english) {
  // Example: "Edit" becomes "«de» Edit". Displayed reads "&&" back as '&', so the expected
  // "Werkzeuge & Extras" only matches the shown title if the ampersand reaches the menu doubled.
  if (code == QLatin1String("de"))
    return english == QLatin1String("Tools") ? QStringLiteral("Werkzeuge & Extras") : QStringLiteral("«de» ") + english;
  // Every code other than "de" takes the French branch. These two texts get empty entries, and
  // InLanguage then expects their English text.
  if (english == QLatin1String("Tools") || english == QLatin1String("Then click on \"Compare\"")) return {};
  // Example: "Help" becomes "«fr» Help".
  return QStringLiteral("«fr» ") + english;
}

// Layout: the language count, then the three names, then the three codes, then one line per
// language for each text, in column order English, German, French.
QByteArray TestTable() {
  QStringList lines{"3", "English", German, QStringLiteral("Français"), "en", "de", "fr"};
  // "View" occurs twice in CaptionTexts, so its group is written twice with the same translations.
  for (const QString& english : CaptionTexts + LaterTexts)
    lines << english << Translation(QStringLiteral("de"), english) << Translation(QStringLiteral("fr"), english);
  // The trailing '\n' ends the last line like every other.
  return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// A caption as the menu shows it: "&&" is an ampersand, a lone '&' marks an access key.
QString Displayed(const QString& caption) {
  // Examples: "&File" shows as "File", "Save && Exit" as "Save & Exit", and a lone '&' at the end
  // is dropped.
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] != u'&') shown += caption[i];
    else if (i + 1 < caption.size() && caption[i + 1] == u'&') shown += caption[++i];
  }
  return shown;
}

// A tool button's hint without the key it names at its end ("Copy to Right (Alt+Right)").
QString HintText(const QString& hint) {
  // Removes one trailing " (…)" with no parentheses inside it, e.g. "Copy to Right (Alt+Right)"
  // gives "Copy to Right". It is static, so it is compiled once.
  static const QRegularExpression key(QStringLiteral(" \\([^()]+\\)$"));
  // Copied first because remove changes the string in place and hint is const.
  return QString(hint).remove(key);
}

// Depth-first walk that appends submenu titles and action texts in menu order. The language menu's
// title is kept, but its entries are not descended into, since they are language names rather than
// captions.
void AddMenuTexts(QMenu* menu, const QMenu* languageMenu, QStringList& texts) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    if (action->menu()) {
      texts.append(Displayed(action->menu()->title()));
      if (action->menu() != languageMenu) AddMenuTexts(action->menu(), languageMenu, texts);
    } else {
      texts.append(Displayed(action->text()));
    }
  }
}

class LanguageSwitchTest : public WindowTest {
protected:
  // The stored choice is cleared and the table written before the catalogue loads, and the
  // catalogue is loaded before WindowTest::SetUp runs.
  void SetUp() override {
    ForgetStoredLanguage();
    Write(QStringLiteral("transl.dt"), TestTable());
    // As on an English system with no stored choice.
    Catalogue().Load(Path(QStringLiteral("transl.dt")), QStringLiteral("en"));
    WindowTest::SetUp();
  }

  void TearDown() override {
    WindowTest::TearDown();
    // A default-constructed catalogue replaces the test table after the window is gone, so later
    // tests do not inherit it.
    Catalogue() = TTranslationCatalogue();
    ForgetStoredLanguage();
  }

  // One store is shared by all calls, opened with the same native format, scope, organization and
  // application names on each run. Syncing on every use rereads what was written to it between
  // calls.
  static QSettings& KeyStore() {
    static QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varnoque"),
                           QStringLiteral("Varnoque"));
    store.sync();
    return store;
  }
  static void ForgetStoredLanguage() {
    KeyStore().remove(QStringLiteral("CurrentLanguage"));
    KeyStore().sync();
  }
  // Invalid when no language is stored, as the first test expects after SetUp.
  static QVariant StoredValue() { return KeyStore().value(QStringLiteral("CurrentLanguage")); }

  // The next start: the table read again with the stored code, and a new window.
  void Restart() {
    // The old window goes first. Then the table is reloaded with the stored code and a fresh
    // window is built, as a real start would do.
    Window.reset();
    Catalogue().Load(Path(QStringLiteral("transl.dt")), StoredLanguageCode());
    MakeWindow();
  }

  QList<QAction*> LanguageEntries() { return Find<QMenu>("mmLanguage")->actions(); }
  // Entry index equals table column: 0 English, 1 German, 2 French.
  void Pick(int column) { LanguageEntries().at(column)->trigger(); }

  QStringList EntryNames() {
    QStringList names;
    for (QAction* entry : LanguageEntries()) names.append(Displayed(entry->text()));
    return names;
  }
  QList<int> CheckedEntries() {
    QList<int> checked;
    for (int i = 0; i < LanguageEntries().size(); ++i)
      if (LanguageEntries()[i]->isChecked()) checked.append(i);
    return checked;
  }

  // Every caption, hint and label text of the window, in a fixed order.
  QStringList ShownTexts() {
    // Order: each menu bar menu with its subtree, the popup menu, tool button hints, two labels,
    // the checkbox, then the getting-started lines.
    TfrmMain& w = *Window;
    QStringList texts;
    for (QAction* top : w.menuBar()->actions()) {
      texts.append(Displayed(top->menu()->title()));
      AddMenuTexts(top->menu(), w.findChild<QMenu*>("mmLanguage"), texts);
    }
    AddMenuTexts(w.findChild<QMenu*>("PopupMenu1"), nullptr, texts);
    for (QToolButton* button : w.findChildren<QToolButton*>())
      if (!button->toolTip().isEmpty()) texts.append(HintText(button->toolTip()));
    texts << w.findChild<QLabel*>("StaticText1")->text() << w.findChild<QLabel*>("Label1")->text();
    texts << w.findChild<QCheckBox*>("chkMatchCase")->text();
    // The label holds lines joined by "\r\n". Splitting gives "Select 2 Files or 2 Folders" and
    // "Then click on \"Compare\"" as separate entries.
    texts << w.findChild<QLabel*>("lblGettingStarted")->text().split(QStringLiteral("\r\n"));
    return texts;
  }

  // What ShownTexts must read in a language, given the English texts.
  static QStringList InLanguage(const QString& code, const QStringList& english) {
    QStringList texts;
    for (const QString& text : english) {
      // English never uses a translation. For other codes an empty entry falls back to the English
      // text, e.g. French "Tools" stays "Tools".
      const QString translated = code == QLatin1String("en") ? QString() : Translation(code, text);
      texts.append(translated.isEmpty() ? text : translated);
    }
    return texts;
  }
};

TEST_F(LanguageSwitchTest, StartsInTheSourceLanguageWithItsEntryChecked) {
  EXPECT_EQ(EntryNames(), (QStringList{"English", German, QStringLiteral("Français")}));
  EXPECT_EQ(CheckedEntries(), QList<int>{0});
  const QStringList shown = ShownTexts();
  // Every text of the caption table is shown, and nothing else.
  EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(CaptionTexts.begin(), CaptionTexts.end()));
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Ready."));
  // Nothing is stored until a language is picked.
  EXPECT_FALSE(StoredValue().isValid());
}

TEST_F(LanguageSwitchTest, PickingALanguageChecksItAppliesItAndStoresItsCode) {
  const QStringList english = ShownTexts();
  Pick(1);
  EXPECT_EQ(CheckedEntries(), QList<int>{1});
  EXPECT_EQ(ShownTexts(), InLanguage(QStringLiteral("de"), english));
  EXPECT_EQ(StoredValue(), QVariant(QStringLiteral("de")));
  // Texts already on screen keep their language until they are set again; later ones follow.
  EXPECT_EQ(Window->StatusText(), QStringLiteral("Ready."));
  CompareTexts("same\n", "same\n");
  EXPECT_TRUE(Ui.MessageTexts().contains(QStringLiteral("«de» The files are identical.")));
  // The label is built from the translated "Left" and "Right" with a line number after each.
  EXPECT_EQ(Find<QLabel>("lblLineNumbers")->text(), QStringLiteral("«de» Left 1 · «de» Right 1"));
}

TEST_F(LanguageSwitchTest, TheNextStartComesUpInTheStoredLanguage) {
  const QStringList english = ShownTexts();
  Pick(1);
  Restart();
  // Index 1 because the stored code "de" is the second code in the table.
  EXPECT_EQ(Catalogue().CurrentLanguageIndex(), 1);
  EXPECT_EQ(CheckedEntries(), QList<int>{1});
  EXPECT_EQ(ShownTexts(), InLanguage(QStringLiteral("de"), english));
  // The status text is set anew after the restart, so it now comes out translated.
  EXPECT_EQ(Window->StatusText(), QStringLiteral("«de» Ready."));
}

TEST_F(LanguageSwitchTest, TheSourceLanguageBringsTheEnglishTextsBack) {
  const QStringList english = ShownTexts();
  Pick(1);
  Pick(0);
  EXPECT_EQ(CheckedEntries(), QList<int>{0});
  EXPECT_EQ(ShownTexts(), english);
  // Picking English stores "en" instead of removing the key.
  EXPECT_EQ(StoredValue(), QVariant(QStringLiteral("en")));
}

TEST_F(LanguageSwitchTest, AnEmptyEntryShowsTheEnglishText) {
  const QStringList english = ShownTexts();
  Pick(2);
  const QStringList shown = ShownTexts();
  EXPECT_EQ(shown, InLanguage(QStringLiteral("fr"), english));
  EXPECT_TRUE(shown.contains(QStringLiteral("Tools")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Then click on \"Compare\"")));
}

// Picking the already checked entry still writes the key, which SetUp left absent.
TEST_F(LanguageSwitchTest, PickingTheCurrentLanguageStoresItAgain) {
  Pick(0);
  EXPECT_EQ(CheckedEntries(), QList<int>{0});
  EXPECT_EQ(StoredValue(), QVariant(QStringLiteral("en")));
}

TEST_F(LanguageSwitchTest, WithoutATableTheMenuIsEmptyAndTheTextsEnglish) {
  Window.reset();
  QFile::remove(Path(QStringLiteral("transl.dt")));
  // With the file removed, loading even with "de" leaves no languages. The menu stays empty, and
  // every caption keeps its English text.
  Catalogue().Load(Path(QStringLiteral("transl.dt")), QStringLiteral("de"));
  MakeWindow();
  EXPECT_TRUE(LanguageEntries().isEmpty());
  const QStringList shown = ShownTexts();
  EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(CaptionTexts.begin(), CaptionTexts.end()));
}

}  // namespace
