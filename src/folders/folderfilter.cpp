/*
 * Builds the default list of exclusion patterns that folder comparison filters offer for version
 * control, compiler and desktop leftovers.
 */
#include "folders/folderfilter.h"

QStringList DefaultExcludePatterns() {
  // Each is a .gitignore-style line with no slash, so it matches at any depth; the "*" ones match
  // by extension.
  return {QStringLiteral(".git"),        QStringLiteral(".hg"),     QStringLiteral(".svn"),
          QStringLiteral(".bzr"),        QStringLiteral("CVS"),     QStringLiteral("__pycache__"),
          QStringLiteral("*.pyc"),       QStringLiteral("*.o"),     QStringLiteral("*.obj"),
          QStringLiteral("*.class"),     QStringLiteral(".DS_Store"), QStringLiteral("Thumbs.db")};
}
