#!/bin/sh
# Signs a release for the update check. The folder holds the files as the maker's web server
# serves them:
#   download/version/varnoque-version.html   its first line is the version line, e.g. 21/20
#   download/version/varnoque-changes.html   the list of changes
#   download/varnoque.exe                    the installer
# Below the version line the script writes the time of signing (issued 2026-12-14T10:00:00Z, in
# UTC; the program refuses a page older than one it has seen, or older than 90 days, so a release
# is signed again at least every 90 days), the SHA-256 digests of the changes page and of the
# installer, and beside the version page its Ed25519 signature (varnoque-version.html.sig), made
# with the private half of the release key. Varnoque believes the version page only with that
# signature, and the two other files only with the digests it names.
#   packaging/sign-release.sh PRIVATE-KEY.pem RELEASE-FOLDER
# The private key never enters the repository; a new key pair is made with
#   openssl genpkey -algorithm ed25519 -out PRIVATE-KEY.pem
# and the hex of its public half printed below belongs in src/update/signature.cpp.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 PRIVATE-KEY.pem RELEASE-FOLDER" >&2
  exit 2
fi
key=$1
folder=$2
version="$folder/download/version/varnoque-version.html"
changes="$folder/download/version/varnoque-changes.html"
installer="$folder/download/varnoque.exe"
for file in "$key" "$version" "$changes" "$installer"; do
  [ -f "$file" ] || { echo "$0: $file: no such file" >&2; exit 2; }
done

digest() { sha256sum "$1" | cut -d ' ' -f 1; }

line=$(head -n 1 "$version" | tr -d '\r')
{
  printf '%s\n' "$line"
  printf 'issued %s\n' "$(date -u +%Y-%m-%dT%H:%M:%SZ)"
  printf 'sha256 /download/version/varnoque-changes.html %s\n' "$(digest "$changes")"
  printf 'sha256 /download/varnoque.exe %s\n' "$(digest "$installer")"
} > "$version.new"
mv "$version.new" "$version"
openssl pkeyutl -sign -rawin -inkey "$key" -in "$version" | base64 -w 0 > "$version.sig"
echo >> "$version.sig"

public=$(openssl pkey -in "$key" -pubout -outform DER | tail -c 32 | od -A n -t x1 | tr -d ' \n')
echo "signed $version ($line) with the key whose public half is $public"
