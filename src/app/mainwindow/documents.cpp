// The main window's document comparison: the texts a Tika server extracts become the two sides.

#include "app/mainwindow/tfrmmain.h"
#include "extract/tikaclient.h"
#include "workspace/comparechoice.h"

void TfrmMain::miAsComplexDocumentsegPDFDOCXetcwithTIKA1Click() { CompareFilesFromMenu(&TfrmMain::CompareDocuments); }

void TfrmMain::CompareDocuments(const QString& leftPath, const QString& rightPath) {
  if (!CheckComparedFiles(leftPath, rightPath)) return;
  StartTextComparison();
  const TExtraction left = ExtractTextWithTika(leftPath);
  const TExtraction right = ExtractTextWithTika(rightPath);
  const auto text = [](const TExtraction& extraction) {
    return extraction.Success ? std::optional<QString>(extraction.Text) : std::nullopt;
  };
  FWorkspace.CompareDocumentTexts(leftPath, text(left), rightPath, text(right));
  FUi.SetPointer(crDefault);
  if (left.Success && right.Success) {
    ShowIdenticalOrNote();
    ShowStatistics(FWorkspace.LineCountPrefix(), true);
    return;
  }
  const QString failure = DocumentFailureText(left, right);
  ShowStatistics(failure, true);
  FUi.ShowMessage(mkWarning, failure + QStringLiteral("\r\n\r\n") + TikaInstallHint());
}
