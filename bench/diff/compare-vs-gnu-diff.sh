#!/bin/sh
# Times the whole `varnoque --compare` process against GNU diff on the diff workloads, with the
# peak memory of each program.
#   bench/diff/compare-vs-gnu-diff.sh [VARNOQUE] [RUNS] [FORMAT]
# VARNOQUE defaults to build/bin/varnoque; the workload generator diff_workloads is taken from the
# same folder. The three programs run in turn, RUNS times each (default 5); each figure is the
# median of the runs: wall-clock seconds, and peak resident memory as /usr/bin/time reports it.
# FORMAT is varnoque's output format (default tsv). WORKLOADS (a pattern, default *) picks
# workloads by name. Prints figures only.
set -eu

varnoque=${1:-build/bin/varnoque}
runs=${2:-5}
format=${3:-tsv}
generator=$(dirname "$varnoque")/diff_workloads
for tool in "$varnoque" "$generator" /usr/bin/time; do
  if [ ! -x "$tool" ]; then
    echo "missing $tool (build the targets varnoque and diff_workloads; GNU time is in the package time)" >&2
    exit 2
  fi
done
command -v diff >/dev/null || { echo "GNU diff is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" "$work" >/dev/null

now() { date +%s.%N; }

# run_once NAME COMMAND...: appends the run's wall-clock seconds and peak memory (kB) to
# $work/NAME.times. Exit status 1 only means "differences" for every program.
run_once() {
  times=$work/$1.times
  shift
  start=$(now)
  status=0
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>&1 || status=$?
  end=$(now)
  if [ "$status" -gt 1 ]; then
    echo "failed ($status): $*" >&2
    exit 2
  fi
  echo "$start $end $(tail -n 1 "$work/peak")" | awk '{ print $2 - $1, $3 }' >>"$times"
}

# median NAME COLUMN: the median of one column of $work/NAME.times.
median() {
  cut -d ' ' -f "$2" "$work/$1.times" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

printf '%-20s %9s %9s %9s %8s %8s %9s %9s %9s\n' workload varnoque diff minimal "/diff" "/minimal" "MB ours" "MB diff" "MB min"
for left in "$work"/${WORKLOADS:-*}-left.txt; do
  name=$(basename "$left" -left.txt)
  right="$work/$name-right.txt"
  rm -f "$work"/*.times
  i=0
  while [ "$i" -lt "$runs" ]; do
    run_once ours "$varnoque" --compare "$left" "$right" --format "$format"
    run_once plain diff "$left" "$right"
    run_once minimal diff --minimal "$left" "$right"
    i=$((i + 1))
  done
  echo "$name $(median ours 1) $(median plain 1) $(median minimal 1) $(median ours 2) $(median plain 2) $(median minimal 2)" |
    awk '{ printf "%-20s %8.3fs %8.3fs %8.3fs %7.2fx %7.2fx %9.1f %9.1f %9.1f\n", $1, $2, $3, $4, $2 / $3, $2 / $4,
           $5 / 1024, $6 / 1024, $7 / 1024 }'
done
echo "(medians of $runs runs; ratios: varnoque time divided by diff time, below 1 means varnoque is faster;"
echo " MB: peak resident memory of the whole process)"
