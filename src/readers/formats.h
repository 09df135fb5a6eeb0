#pragma once
// The readers of the formats, each walking its container's parts into the structured text.

#include "readers/structuredtext.h"
#include "readers/ziparchive.h"

void ReadOpenDocument(TZipArchive& archive, TStructuredText& out);
void ReadWordprocessing(TZipArchive& archive, TStructuredText& out);
void ReadSpreadsheet(TZipArchive& archive, TStructuredText& out);
void ReadPresentation(TZipArchive& archive, TStructuredText& out);
void ReadEpub(TZipArchive& archive, TStructuredText& out);
void ReadPdf(const QString& path, TStructuredText& out);
