// The main window's texts in the current language, and the Language menu that switches it.

#include "app/mainwindow/tfrmmain.h"
#include "i18n/toolkittranslations.h"
#include "i18n/translations.h"
#include "view/accesskeyed.h"
#include "view/findbar.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {
// Menu captions are plain texts: an ampersand is a character, not an access key.
QString Caption(const QString& english) {
  // Doubling each ampersand makes Qt show one literal character: a translated "Find & Replace"
  // becomes "Find && Replace" and is displayed as "Find & Replace", with no letter underlined.
  QString caption = Translate(english);
  return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

// Sets every menu title, entry and tool button hint from the current language, so it runs again
// after each language switch. The entries built in other files take their texts from their own
// Apply functions. Access keys are given last, once all menu texts are in place.
void TfrmMain::ApplyLanguage() {
  const auto caption = [](QMenu* menu, const char* english) { menu->setTitle(Caption(QString::fromUtf8(english))); };
  const auto entry = [](QAction* action, const char* english) { action->setText(Caption(QString::fromUtf8(english))); };
  // A tool button's hint names the key of the menu entry that does the same.
  const auto hint = [](QWidget* widget, const char* english, const QAction* sameAs = nullptr) {
    // A tooltip shows ampersands as they are, so the hint is translated without the doubling that
    // Caption applies.
    QString text = Translate(QString::fromUtf8(english));
    // A button gets the key suffix only when it names a menu entry that has a shortcut. For
    // example, "Undo Last Change" with mmUndo bound to Ctrl+Z becomes "Undo Last Change (Ctrl+Z)".
    // NativeText writes the key in the platform's own form.
    if (sameAs && !sameAs->shortcut().isEmpty())
      text += QStringLiteral(" (%1)").arg(sameAs->shortcut().toString(QKeySequence::NativeText));
    widget->setToolTip(text);
  };
  caption(File1, "File");
  caption(Compare1, "Compare");
  caption(View1, "View");
  caption(Browse1, "Browse");
  caption(Edit1, "Edit");
  caption(ools1, "Tools");
  caption(Help1, "Help");
  StaticText1->setText(Translate(QStringLiteral("Files or Folders:")));
  Label1->setText(Translate(QStringLiteral("Double-click on a cell to start editing")));
  hint(btnCompare, "Load and Compare");
  entry(miAutomatically1, "Automatically");
  entry(miAsTextFiles1, "As Text-based Files");
  entry(miAsComplexDocumentsegPDFDOCXetcwithTIKA1, "As Complex Documents (e.g. PDF, DOCX etc.) with TIKA");
  entry(miAsFolders1, "As Folders");
  hint(btnBrowseLeft, "Set Left Text...");
  hint(btnBrowseRight, "Set Right Text...");
  hint(btnSaveLeft, "Save Left Text As...");
  hint(btnSaveRight, "Save Right Text As...");
  hint(btnPrevDiff, "Previous Difference", mmPrevDiff);
  hint(btnNextDiff, "Next Difference", mmNextDiff);
  hint(btnFirstDiff, "First Difference", mmFirstDiff);
  hint(btnLastDiff, "Last Difference", mmLastDiff);
  hint(btnLeftToRight, "Copy to Right", mmLeftToRight);
  hint(btnRightToLeft, "Copy to Left", mmRightToLeft);
  hint(btnAllLeftDiffsToRight, "Copy All to Right", mmAllLeftDiffsToRight);
  hint(btnAllRightDiffsToLeft, "Copy All to Left", mmAllRightDiffsToLeft);
  hint(btnUndo, "Undo Last Change", mmUndo);
  hint(btnRedo, "Redo Undone Change", mmRedo);
  hint(btnSettings, "Settings...");
  hint(btnInfo, "About...");
  entry(mmAutomatically1, "Automatically");
  entry(mmAsTextFiles1, "As Text-based Files");
  entry(mmAsComplexDocumentsegPDFDOCXetcwithTIKA1, "As Complex Documents with TIKA");
  entry(mmAsFolders1, "As Folders");
  entry(mmBrowseLeft, "Set Left Text...");
  entry(mmBrowseRight, "Set Right Text...");
  entry(mmBrowseLeftFolder, "Set Left Folder...");
  entry(mmBrowseRightFolder, "Set Right Folder...");
  entry(mmBackToFolders, "Back to Folder Comparison");
  entry(mmCompareAgain, "Compare Again");
  entry(mmSwapSides, "Swap Sides");
  entry(mmDeleteBlock, "Delete Block Lines");
  entry(mmMergeThreeFiles, "Merge Three Files...");
  // The ignore-option and extractor entries are created at run time, so their captions are set by
  // their own functions in the same pass.
  ApplyIgnoreEntryTexts();
  ApplyExtractorEntryTexts();
  entry(mmSaveLeft, "Save Left Text As...");
  entry(mmSaveRight, "Save Right Text As...");
  entry(mmSavePatch, "Save Comparison as Patch...");
  entry(mmSaveReport, "Save Comparison as Report...");
  entry(mmSave, "Save");
  entry(mmFind, "Find...");
  entry(mmFindNext, "Find Next");
  entry(mmFindPrevious, "Find Previous");
  entry(mmGoToLine, "Go to Line...");
  entry(mmWrapLines, "Wrap Long Lines");
  FTextView->SetFindTexts();
  UpdateLineNumbers();
  entry(mmExit, "Exit");
  entry(mmPrevDiff, "Previous Difference");
  entry(mmNextDiff, "Next Difference");
  entry(mmFirstDiff, "First Difference");
  entry(mmLastDiff, "Last Difference");
  entry(mmMovedCounterpart, "Other End of Moved Block");
  entry(mmLeftToRight, "Copy to Right");
  entry(mmRightToLeft, "Copy to Left");
  entry(mmAllLeftDiffsToRight, "Copy All to Right");
  entry(mmAllRightDiffsToLeft, "Copy All to Left");
  entry(mmEditSelected, "Edit Selected...");
  entry(mmUndo, "Undo Last Change");
  entry(mmRedo, "Redo Undone Change");
  entry(mmSettings, "Settings...");
  caption(mmLanguage, "Language");
  entry(mmInfo, "About...");
  entry(mmTutorial, "Tutorial");
  entry(mmWebsite, "Website");
  entry(mmSupport, "Support");
  lblGettingStarted->setText(Translate(QStringLiteral("Select 2 Files or 2 Folders")) + QStringLiteral("\r\n") +
                             Translate(QStringLiteral("Then click on \"Compare\"")));
  entry(mmFolderTree, "Folders as a Tree");
  entry(mmSyntaxColours, "Syntax Colours");
  ApplyFolderViewLanguage();
  // Runs over the menu bar and the popup menu after all of their captions have been set.
  GiveAccessKeys(menuBar()->actions());
  GiveAccessKeys(PopupMenu1->actions());
}

// Adds one checkable entry for each language column of the catalogue; the entry's data holds that
// column index. The exclusive group keeps a single language checked at a time.
void TfrmMain::BuildLanguageMenu() {
  const TTranslationCatalogue& catalogue = Catalogue();
  auto* group = new QActionGroup(mmLanguage);
  group->setExclusive(true);
  for (int column = 0; column < catalogue.LanguageCount(); ++column) {
    QString name = catalogue.LanguageName(column);
    // A language name is a plain caption too, so its ampersands are doubled in the local copy
    // before it becomes the entry text.
    QAction* language = mmLanguage->addAction(name.replace(QLatin1Char('&'), QLatin1String("&&")));
    language->setData(column);
    language->setCheckable(true);
    language->setChecked(column == catalogue.CurrentLanguageIndex());
    group->addAction(language);
    // Each entry captures its own action pointer, so the handler knows which language was picked
    // without looking up the sender.
    connect(language, &QAction::triggered, this, [this, language] {
      RunCommand([this, language] { LanguageMenuItemClick(language); });
    });
  }
}

// The order matters: the catalogue switches first, then the choice is stored, then the toolkit's
// texts follow, and only then are all captions rebuilt from the new language.
void TfrmMain::LanguageMenuItemClick(QAction* sender) {
  // Every mark is cleared first, so the clicked entry ends up as the only checked language.
  for (QAction* language : mmLanguage->actions()) language->setChecked(false);
  Catalogue().SetCurrentLanguage(sender->data().toInt());
  sender->setChecked(true);
  SaveCurrentLanguage();
  InstallToolkitTranslations(Catalogue().CurrentLanguageCode());
  ApplyLanguage();
}

// The language code is stored, not the column index, so the saved choice names the language itself
// rather than its position in the catalogue.
void TfrmMain::SaveCurrentLanguage() { SaveStoredLanguageCode(Catalogue().CurrentLanguageCode()); }
