#pragma once
// Access keys for the captions of one menu or one row of buttons, in whatever language they are
// shown: Alt and the underlined letter choose the entry. Captions are plain texts: an ampersand
// in them stays a character.

#include <QStringList>

// Each caption with an "&" before the letter that chooses it: the first letter of a word that no
// caption before it took, else any such letter. A caption whose letters are all taken gets one
// that an earlier caption gives up for another of its own; none when no such move exists.
// Ampersands of the captions become "&&". The letters of `taken` are kept by other controls.
QStringList WithAccessKeys(const QStringList& captions, const QString& taken = {});

// A caption with access keys as shown: "&&" is an ampersand, a lone "&" marks the key.
QString ShownCaption(const QString& caption);
// The letter a caption with access keys is chosen by; none when it has none.
QChar AccessKeyOf(const QString& caption);
