#pragma once
// Access keys for the captions of one menu or one row of buttons, in whatever language they are
// shown: Alt and the underlined letter choose the entry. Captions are plain texts: an ampersand
// in them stays a character.

#include <QStringList>

// Each caption with an "&" before the letter that chooses it: the first letter of a word that no
// caption before it took, else any such letter; none when every letter is taken. Ampersands of
// the captions become "&&".
QStringList WithAccessKeys(const QStringList& captions);
