/*
 * Runs git, found on the path, as a child process with a fixed environment and its standard output
 * written to a file. It also turns the zero-context output of git diff into side changes keyed by
 * file name. RunGit is the single launcher: GitAvailable probes it with --version, and GitChanges
 * parses the output file that RunGit fills.
 */
#include "gitpeer.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace {

// The environment of the process: no configuration files, and no search for a repository.
std::vector<std::string> GitEnvironment() {
  return {"GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null", "GIT_CEILING_DIRECTORIES=/", "HOME=/nonexistent",
          "LC_ALL=C"};
}

// The program, looked up once: thousands of runs need not search the path each time.
const std::string& GitProgram() {
  // A function-local static is initialised once even when two test threads call this together. An
  // empty result means git was not found, and RunGit then returns Status -1.
  static const std::string program = QStandardPaths::findExecutable(QStringLiteral("git")).toStdString();
  return program;
}

// The argv or envp array for posix_spawn: pointers into the strings' own buffers, ended by a null.
// The strings must outlive the spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool GitAvailable() { return RunGit({"--version"}, "/dev/null").Status == 0; }

TGitResult RunGit(const QStringList& arguments, const QString& outputFile) {
  if (GitProgram().empty()) return {};
  std::vector<std::string> argv{"git"};
  for (const QString& argument : arguments) argv.push_back(argument.toStdString());
  std::vector<std::string> environment = GitEnvironment();
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> environmentPointers = Pointers(environment);
  const std::string output = outputFile.toStdString();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Truncating the file on each run means a reused output file holds only this run's output.
  // Standard error is discarded.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, GitProgram().c_str(), &actions, nullptr, argvPointers.data(), environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  TGitResult result;
  if (failed != 0) return result;
  int status = 0;
  // A failed wait or a child ended by a signal leaves Status at -1 and Out empty.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return result;
  result.Status = WEXITSTATUS(status);
  QFile file(outputFile);
  if (file.open(QIODevice::ReadOnly)) result.Out = file.readAll();
  return result;
}

std::map<QString, std::vector<TSideChange>> GitChanges(const QString& bases, const QString& sides,
                                                       const QString& outputFile) {
  const TGitResult diff = RunGit(
      {"diff", "--no-index", "--no-indent-heuristic", "--no-color", "--no-ext-diff", "--no-renames", "-U0", bases, sides},
      outputFile);
  // Matches either a +++ header, capturing the name after its last slash, or a hunk header with
  // base start and count followed by side start and count. A missing count means 1.
  const QRegularExpression line(
      QStringLiteral(R"(^(?:\+\+\+ b?/?.*/([^/\n]+)|@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@).*$)"),
      QRegularExpression::MultilineOption);
  std::map<QString, std::vector<TSideChange>> changes;
  std::vector<TSideChange>* file = nullptr;
  for (auto it = line.globalMatch(QString::fromLatin1(diff.Out)); it.hasNext();) {
    const auto m = it.next();
    if (!m.captured(1).isEmpty()) {
      file = &changes[m.captured(1)];
      continue;
    }
    // Hunks that come before any file header are skipped.
    if (!file) continue;
    // A range of no lines names the line before it; any other its first line, counted from 1.
    const auto range = [&m](int startGroup, int countGroup, qint32& start, qint32& end) {
      const qint32 count = m.captured(countGroup).isEmpty() ? 1 : m.captured(countGroup).toInt();
      start = m.captured(startGroup).toInt() - (count > 0 ? 1 : 0);
      end = start + count;
    };
    TSideChange change;
    range(2, 3, change.BaseStart, change.BaseEnd);
    range(4, 5, change.SideStart, change.SideEnd);
    file->push_back(change);
  }
  return changes;
}
