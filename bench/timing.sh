# Shell functions the benchmark scripts share. The timing ones write into $work, a scratch folder.

# require_executables HINT FILE...: stops unless every file is a program; HINT says how to get them.
require_executables() {
  local hint=$1 tool
  shift
  for tool in "$@"; do
    if [ ! -x "$tool" ]; then
      echo "missing $tool ($hint)" >&2
      exit 2
    fi
  done
}

# An exit status up to $max_status (default 1, "differences" or "conflicts") is no failure; git
# merge-file exits with the number of conflicts, up to 127.
check_status() {
  if [ "$1" -gt "${max_status:-1}" ]; then
    echo "failed ($1): ${*:2}" >&2
    exit 2
  fi
}

# seconds COMMAND...: the wall-clock seconds of one run.
seconds() {
  local start=$EPOCHREALTIME status=0
  "$@" >/dev/null 2>&1 || status=$?
  local end=$EPOCHREALTIME
  check_status "$status" "$@"
  echo "$start $end" | awk '{ print $2 - $1 }'
}

# peak_mb COMMAND...: the peak resident memory of one run, in MB.
peak_mb() {
  local status=0
  /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1 || status=$?
  check_status "$status" "$@"
  awk -F: '/Maximum resident set size/ { print $2 / 1024 }' "$work/time.txt"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
