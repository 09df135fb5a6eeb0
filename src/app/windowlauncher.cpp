#include "app/windowlauncher.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* kWindowProgram = "varnoque-window";

// Where argv[0] names this program when the system cannot say: a path, or a name found on the
// PATH as the shell found it.
std::string ProgramFromArgument(const char* argv0) {
  const std::string name = argv0 ? argv0 : "";
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (size_t start = 0; start <= folders.size();) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = (end > start ? folders.substr(start, end - start) : ".") + '/' + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return name;
}

// The folder of this executable, links resolved, so that an installed link to the program still
// finds the window beside the program itself.
std::string ProgramFolder(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
  std::string program;
  if (size > 0) {
    program.assign(path, size_t(size));
  } else {
    program = ProgramFromArgument(argv0);
    if (::realpath(program.c_str(), path)) program = path;
  }
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

}  // namespace

int StartWindow(char** argv) {
  const std::string window = ProgramFolder(argv[0]) + '/' + kWindowProgram;
  ::execv(window.c_str(), argv);
  std::fprintf(stderr, "Varnoque: %s: %s\n", window.c_str(), std::strerror(errno));
  return 1;
}
