#pragma once
// The headless comparison: `varnoque --compare LEFT RIGHT [options]`, for scripts. Loads and
// compares exactly as the window does and prints the rows; exit status as GNU diff's.

#include <QStringList>

#include <optional>

enum TExitStatus {
  esNoDifferences = 0,
  esDifferences = 1,
  esTrouble = 2,
};

// The arguments after the program name, as the command and the window read them.
QStringList ProgramArguments(int argc, char** argv);

// The merge window's command line: `--merge LOCAL BASE REMOTE [--output MERGED]`, without
// --compare; none for any other.
struct TMergeWindowArguments {
  QStringList Paths;  // LOCAL, BASE, REMOTE
  QString Output;
};
std::optional<TMergeWindowArguments> MergeWindowArguments(const QStringList& arguments);

// True when the command line is the window's: no option, only paths (or "--" and paths), or the
// merge window's. Any other (the headless command, its help, the version, a mistake) runs
// without a display.
bool IsWindowCommand(const QStringList& arguments);
// The paths of the window's command line.
QStringList WindowPaths(QStringList arguments);

// Runs the command; the arguments follow the program name. Writes to stdout and stderr.
int RunCompareCommand(const QStringList& arguments);
