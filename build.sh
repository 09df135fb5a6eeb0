#!/bin/sh
# Set-up for a Debian 12 machine, run as root (or through sudo):
#   ./build.sh run    installs what is missing, builds a Release build and starts Varnoque
#   ./build.sh test   installs what is missing, builds and runs the whole test suite
#   ./build.sh sanitize   the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#                         (in build-sanitize/, without the benchmarks); any report fails it
#   ./build.sh fuzz       builds the fuzz targets with clang (in build-fuzz/) and runs each for a
#                         bounded time (fuzz/run-fuzzers.sh; FUZZ_SECONDS sets the time per target)
#   ./build.sh package    builds the Debian package build/varnoque_<version>_amd64.deb with CPack from
#                         the Release build in build/, building only what it installs
#   ./build.sh check-package   checks that package with lintian, appstreamcli and desktop-file-validate
set -eu
cd "$(dirname "$0")"

PACKAGES="g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev \
  libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation qt6-translations-l10n diffutils xauth xvfb qt6-base-private-dev \
  patch git libssl-dev openssl ccache \
  libzip-dev libpoppler-cpp-dev pandoc ghostscript \
  libsource-highlight-dev chromium"
# libFuzzer and the sanitizer runtimes of clang; llvm-14 brings the symbolizer for readable reports.
FUZZ_PACKAGES="clang-14 libclang-rt-14-dev llvm-14"
# dpkg-shlibdeps reads the package's dependencies from the program.
PACKAGE_PACKAGES="dpkg-dev file"
PACKAGE_CHECK_TOOLS="lintian appstream desktop-file-utils"

install_packages() {
  missing=""
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  fi
}

# A compiler cache makes a second build of unchanged files, in any clone of the project, a look-up.
# Paths are hashed relative to the clone, and the tests' precompiled headers are cached too.
use_compiler_cache() {
  command -v ccache >/dev/null || return 0
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="$(pwd)"
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
}

configure() {
  use_compiler_cache
  build_dir=$1; shift
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
}

configure_and_build() {
  configure "$@"
  cmake --build "$1"
}

mode=${1:-run}
case "$mode" in
  run)
    install_packages
    configure_and_build build -DVARNOQUE_BUILD_TESTS=OFF -DVARNOQUE_BUILD_BENCH=OFF
    exec ./build/bin/varnoque
    ;;
  test)
    install_packages
    configure_and_build build
    # Most tests wait on a window, a child process or a server: three at a time per core.
    ctest --test-dir build --output-on-failure --parallel "$(($(nproc) * 3))"
    ;;
  sanitize)
    install_packages
    # A report (leaks included) stops the process, so it fails its test; the options hold for the
    # test executables run while building to list their tests, too. No leak is exempt.
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    configure_and_build build-sanitize -DVARNOQUE_SANITIZE=ON -DVARNOQUE_BUILD_BENCH=OFF
    ctest --test-dir build-sanitize --output-on-failure --parallel "$(nproc)"
    ;;
  fuzz)
    PACKAGES="$PACKAGES $FUZZ_PACKAGES"
    install_packages
    use_compiler_cache
    exec ./fuzz/run-fuzzers.sh
    ;;
  package)
    PACKAGES="$PACKAGES $PACKAGE_PACKAGES"
    install_packages
    # Configured as for the tests, so that a build the tests made is used as it is.
    configure build
    cmake --build build --target varnoque_installed
    rm -f build/varnoque_*.deb
    (cd build && cpack --config CPackConfig.cmake)
    ;;
  check-package)
    PACKAGES=$PACKAGE_CHECK_TOOLS
    install_packages
    exec packaging/check-package.sh
    ;;
  *)
    echo "usage: $0 run|test|sanitize|fuzz|package|check-package" >&2
    exit 2
    ;;
esac
