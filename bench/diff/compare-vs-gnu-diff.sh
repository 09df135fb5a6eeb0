#!/usr/bin/env bash
# Times the whole `varnoque --compare` process against GNU diff on the diff workloads, with the
# peak memory of each program.
#   bench/diff/compare-vs-gnu-diff.sh [VARNOQUE] [RUNS] [FORMAT]
# VARNOQUE defaults to build/bin/varnoque; the workload generator diff_workloads is taken from the
# same folder. The three programs run in turn, RUNS times each (default 5), and each figure is the
# median of the runs: wall-clock seconds from the shell's own clock, and the peak resident memory
# that /usr/bin/time -v reports for a further run of each. FORMAT is varnoque's output format
# (default tsv). WORKLOADS (a pattern, default *) picks workloads by name. Prints figures only.
set -eu

varnoque=${1:-build/bin/varnoque}
runs=${2:-5}
format=${3:-tsv}
generator=$(dirname "$varnoque")/diff_workloads
. "$(dirname "$0")/../timing.sh"
require_executables "build the targets varnoque and diff_workloads; GNU time is in the package time" \
  "$varnoque" "$generator" /usr/bin/time
command -v diff >/dev/null || { echo "GNU diff is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" "$work" >/dev/null

printf '%-20s %9s %9s %9s %8s %8s %9s %9s %9s\n' workload varnoque diff minimal "/diff" "/minimal" "MB ours" "MB diff" "MB min"
for left in "$work"/${WORKLOADS:-*}-left.txt; do
  name=$(basename "$left" -left.txt)
  right="$work/$name-right.txt"
  ours=(--compare "$left" "$right" --format "$format")
  : >"$work/ours" && : >"$work/plain" && : >"$work/minimal"
  for ((i = 0; i < runs; i++)); do
    seconds "$varnoque" "${ours[@]}" >>"$work/ours"
    seconds diff "$left" "$right" >>"$work/plain"
    seconds diff --minimal "$left" "$right" >>"$work/minimal"
  done
  echo "$name $(median <"$work/ours") $(median <"$work/plain") $(median <"$work/minimal")" \
    "$(peak_mb "$varnoque" "${ours[@]}") $(peak_mb diff "$left" "$right") $(peak_mb diff --minimal "$left" "$right")" |
    awk '{ printf "%-20s %8.3fs %8.3fs %8.3fs %7.2fx %7.2fx %9.1f %9.1f %9.1f\n", $1, $2, $3, $4, $2 / $3, $2 / $4, $5, $6, $7 }'
done
echo "(medians of $runs runs; ratios: varnoque time divided by diff time, below 1 means varnoque is faster;"
echo " MB: peak resident memory of the whole process)"
