#include "diff/utf8lines.h"

#include <QStringDecoder>

TUtf8Lines::TUtf8Lines(QByteArray text)
    : FText(std::move(text)), FCount(CountLines(FText.cbegin(), FText.cend())) {}

TUtf8Lines::TCursor::TCursor(const TUtf8Lines& lines)
    : FScanner(lines.FText.cbegin(), lines.FText.cend()), FNext(lines.FText.cbegin()) {}

QByteArrayView TUtf8Lines::TCursor::Line(qsizetype index) {
  while (FIndex < index) {
    const auto [end, next] = FScanner.Line(FNext);
    FLine = QByteArrayView(FNext, end - FNext);
    FNext = next;
    ++FIndex;
  }
  return FLine;
}

QString Utf16Of(QByteArrayView line) {
  QStringDecoder decoder(QStringConverter::Utf8,
                         QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  return decoder.decode(line);
}
