#pragma once
// Which entries a folder comparison leaves out. The same filter is applied to both trees while
// they are listed, so a folder left out is never read.

#include <QStringList>

struct TFolderFilter {
  // Patterns in the syntax of .gitignore lines (see ignorerules.h), as if in a .gitignore file in
  // each compared folder: "*.o" leaves out such files at any depth, "/build/" only the folder
  // build at the top.
  QStringList ExcludePatterns;
  // Entries whose names start with '.' are compared; when off they are left out, folders with all
  // they hold.
  bool ShowHidden = true;
  // The rules of the .gitignore files found in either tree leave out what they match, in both trees.
  bool UseGitignore = false;

  friend bool operator==(const TFolderFilter&, const TFolderFilter&) = default;
};

// The patterns that leave out what version control, compilers and desktops put beside the files:
// .git .hg .svn .bzr CVS __pycache__ *.pyc *.o *.obj *.class .DS_Store Thumbs.db
QStringList DefaultExcludePatterns();
