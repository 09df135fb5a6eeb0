#pragma once
// What holds for any text the built-in readers give: lines without line-break characters, none
// empty, none ending in white space, and no more text than the limit allows.

#include "readers/documentlimits.h"
#include "support/fuzzcheck.h"

#include <QList>
#include <QString>

inline void CheckDocumentText(const QString& text) {
  FUZZ_CHECK(text.size() * 2 <= documentlimits::kMaxTextBytes + 2 * 1024 * 1024);
  if (text.isEmpty()) return;
  FUZZ_CHECK(text.endsWith(u'\n'));
  for (QStringView line : QStringView(text).chopped(1).split(u'\n')) {    FUZZ_CHECK_MSG(!line.isEmpty(), QStringLiteral("an empty line"));
    FUZZ_CHECK_MSG(!line.contains(u'\r'), fuzzcheck::Units(line.toString()));
    FUZZ_CHECK_MSG(line.back() != u' ' && line.back() != u'\t' && line.back() != QChar(0xA0),
                   fuzzcheck::Units(line.toString()));
  }
}
