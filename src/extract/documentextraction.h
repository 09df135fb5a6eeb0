#pragma once
// The texts of the two documents of a comparison, from whichever extractor serves: an Apache Tika
// server when one answers at its address (the exchange of tikaclient.h, unchanged), otherwise
// the built-in readers on a worker thread, with progress and a cancel. The window and the
// headless command start it alike; the outcome arrives by signal on the thread that started it,
// so nothing waits in an event loop of its own.

#include "extract/tikaclient.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>

enum TExtractor {
  exAutomatic,  // the Tika server when it answers, the built-in readers otherwise
  exBuiltIn,
  exTika,
};

// "auto", "builtin", "tika": the names of the headless option and of the stored setting.
QString ExtractorName(TExtractor extractor);
std::optional<TExtractor> ExtractorFromName(const QString& name);

// How long the automatic choice waits for the Tika server to take the connection: 1 s, or
// VARNOQUE_TIKA_PROBE_MS milliseconds.
int TikaProbeMs();

// "Text extracted by Apache Tika." or "Text read by the built-in readers." (translated).
QString ExtractorUsedText(TExtractor used);

class TDocumentExtraction : public QObject {
  Q_OBJECT

public:
  TDocumentExtraction(const QString& leftPath, const QString& rightPath, TExtractor extractor = exAutomatic,
                      QObject* parent = nullptr);
  // Ends the work under way at once, without Finished: the server's exchange is aborted and the
  // readers stop at their next piece.
  ~TDocumentExtraction() override;
  void Start();

signals:
  // The extractor that reads the documents: exTika or exBuiltIn.
  void ExtractorChosen(TExtractor used);
  // How far the built-in readers are, from 0 to 100.
  void Progress(int percent);
  void Finished(const TExtraction& left, const TExtraction& right);

private:
  struct TChannel;
  struct TJob;
  void Probe();
  void StartTika(int side);
  void StartBuiltIn();

  std::array<QString, 2> FPaths;
  std::array<TExtraction, 2> FResults;
  TExtractor FExtractor;
  QUrl FEndpoint;
  TTransferLimits FLimits;
  std::shared_ptr<TChannel> FChannel;
  std::shared_ptr<TJob> FJob;
};
