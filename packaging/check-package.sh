#!/bin/sh
# Checks a built package as Debian's own tools check one: lintian over the package (any error
# fails), appstreamcli over its AppStream metadata and desktop-file-validate over its desktop entry.
# `./build.sh check-package` installs the three tools and runs this.
#   packaging/check-package.sh [PACKAGE.deb]    (default: the package in build/)
set -eu
cd "$(dirname "$0")/.."

deb=${1:-$(ls build/varnoque_*_amd64.deb)}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"

status=0
echo "--- lintian $deb"
# Every tag is shown, down to the informational ones; only errors fail.
lintian --display-info --fail-on error "$deb" || status=1
echo "--- appstreamcli validate"
# The screenshot lives on the maker's web site, which the check does not fetch.
appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml || status=1
appstreamcli validate-tree --no-net "$tree" || status=1
echo "--- the package's marker"
# The program tells from it that it came from the package: root's, and writable by root alone.
dpkg-deb -c "$deb" | grep -E '^-rw-r--r-- root/root .* \./usr/lib/varnoque/installed-by-package$' > /dev/null ||
  { echo "usr/lib/varnoque/installed-by-package is missing or not root's alone"; status=1; }
echo "--- desktop-file-validate"
desktop-file-validate "$tree"/usr/share/applications/*.desktop || status=1
[ $status -eq 0 ] && echo "package checks passed" || echo "package checks FAILED"
exit $status
