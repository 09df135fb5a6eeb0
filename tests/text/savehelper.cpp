// Saves a file as the program does, for the tests that run it as another user: reads FILE,
// replaces its first line with TEXT and writes the file back. Prints the error and exits with 1
// when that fails.
//   text_save_helper FILE TEXT

#include "common/varnoqueerror.h"
#include "text/textfile.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  const QString path = QString::fromLocal8Bit(argv[1]);
  try {
    TSideText text;
    const TTextFormat format = LoadTextFile(path, text);
    text.SetLine(0, QString::fromLocal8Bit(argv[2]));
    // UTF-8 read without a byte-order mark is written without one, as the program does.
    static const TUTF8NoBOMEncoding utf8NoBom;
    const bool plainUtf8 = format.Encoding.Encoding == &TEncoding::UTF8() && !format.Encoding.HasBOM;
    WriteTextFile(path, text, plainUtf8 ? utf8NoBom : *format.Encoding.Encoding);
  } catch (const EVarnoqueError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
