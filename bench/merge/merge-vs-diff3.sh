#!/usr/bin/env bash
# Times the headless merge `varnoque --compare --merge` of three 1,000,000-line files (about 1,000
# edits on each side) against GNU `diff3 -m` and `git merge-file -p`, with the peak memory of each.
#   bench/merge/merge-vs-diff3.sh [VARNOQUE] [RUNS]
# VARNOQUE defaults to build/bin/varnoque; the file generator merge_workload is taken from the same
# folder. The programs run in turn, RUNS times each (default 5); each time is the median of the
# runs (wall-clock seconds), each memory figure the peak resident memory of a further run, as
# /usr/bin/time -v reports it (for diff3 that of the largest of its processes, the diffs it runs
# included). Also says whether the three merged alike. Prints figures only.
set -eu

varnoque=${1:-build/bin/varnoque}
runs=${2:-5}
generator=$(dirname "$varnoque")/merge_workload
. "$(dirname "$0")/../timing.sh"
require_executables "build the targets varnoque and merge_workload; GNU time is in the package time" \
  "$varnoque" "$generator" /usr/bin/time
for tool in diff3 git; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" "$work"

stem="$work/m-million-lines"
local_file="$stem-local.txt" base_file="$stem-base.txt" remote_file="$stem-remote.txt"
declare -A commands=(
  [varnoque]="$varnoque --compare --merge $local_file $base_file $remote_file"
  [diff3]="diff3 -m $local_file $base_file $remote_file"
  [git]="git merge-file -p $local_file $base_file $remote_file"
)
declare -A time mb
for name in varnoque diff3 git; do
  max_status=$([ "$name" = git ] && echo 127 || echo 1)
  : >"$work/$name.times"
  for ((i = 0; i < runs; i++)); do
    # shellcheck disable=SC2086  # the command's words
    seconds ${commands[$name]} >>"$work/$name.times"
  done
  time[$name]=$(median <"$work/$name.times")
  # shellcheck disable=SC2086
  mb[$name]=$(peak_mb ${commands[$name]})
  # shellcheck disable=SC2086
  ${commands[$name]} >"$work/$name.out" 2>/dev/null || true
done

printf '%9s %9s %9s %8s %8s %9s %9s %9s %8s %8s\n' varnoque diff3 git "/diff3" "/git" "MB ours" "MB diff3" "MB git" \
  "MB/diff3" "MB/git"
awk -v t="${time[varnoque]} ${time[diff3]} ${time[git]}" -v m="${mb[varnoque]} ${mb[diff3]} ${mb[git]}" 'BEGIN {
  split(t, s); split(m, b)
  printf "%8.3fs %8.3fs %8.3fs %7.2fx %7.2fx %9.1f %9.1f %9.1f %7.2fx %7.2fx\n",
         s[1], s[2], s[3], s[1] / s[2], s[1] / s[3], b[1], b[2], b[3], b[1] / b[2], b[1] / b[3] }'
echo "(medians of $runs runs; ratios: varnoque's figure divided by the other program's, below 1 means"
echo " varnoque is faster or needs less memory; MB: peak resident memory of the whole process)"
for name in diff3 git; do
  if cmp -s "$work/varnoque.out" "$work/$name.out"; then echo "varnoque and $name merged to the same bytes"
  else echo "varnoque and $name merged differently (their conflicts are written differently)"; fi
done
