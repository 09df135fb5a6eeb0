#!/usr/bin/env bash
# Replays the merges of a git repository's history with the headless merge, file by file: for every
# merge commit, each file that both parents changed since their merge base is merged from its three
# versions by `varnoque --compare --merge` and by `git merge-file -p`, and both results are set
# against each other and against the file the merge commit holds.
#   bench/merge/replay-history.sh [VARNOQUE] [REPOSITORY]
# VARNOQUE defaults to build/bin/varnoque, REPOSITORY to the current folder. Prints a line per file
# whose merges differ, and the counts. Exits 0 whatever it finds.
set -eu

varnoque=$(realpath "${1:-build/bin/varnoque}")
repo=${2:-.}
[ -x "$varnoque" ] || { echo "missing $varnoque (build the target varnoque)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git_repo() { git -C "$repo" "$@"; }

files=0 same=0 same_clean=0 same_conflicts=0 other_bytes=0 other_outcome=0 committed=0 clean=0 binary=0
for merge in $(git_repo log --merges --format=%H); do
  parents=($(git_repo log -1 --format=%P "$merge"))
  [ "${#parents[@]}" -eq 2 ] || continue
  base=$(git_repo merge-base "${parents[0]}" "${parents[1]}") || continue
  both=$(comm -12 <(git_repo diff --name-only "$base" "${parents[0]}" | sort) \
                  <(git_repo diff --name-only "$base" "${parents[1]}" | sort))
  for file in $both; do
    # A file added or deleted on a side is not a three-way merge of its lines.
    git_repo cat-file -e "$base:$file" 2>/dev/null && git_repo cat-file -e "${parents[0]}:$file" 2>/dev/null &&
      git_repo cat-file -e "${parents[1]}:$file" 2>/dev/null || continue
    git_repo show "${parents[0]}:$file" >"$work/local"
    git_repo show "$base:$file" >"$work/base"
    git_repo show "${parents[1]}:$file" >"$work/remote"
    if grep -qP '\x00' "$work/local" "$work/base" "$work/remote"; then binary=$((binary + 1)); continue; fi
    files=$((files + 1))
    ours=0 theirs=0
    "$varnoque" --compare --merge -L ours -L base -L theirs "$work/local" "$work/base" "$work/remote" \
      >"$work/varnoque" 2>"$work/error" || ours=$?
    git merge-file -p -L ours -L base -L theirs "$work/local" "$work/base" "$work/remote" >"$work/git" || theirs=$?
    [ "$ours" -le 1 ] || { echo "varnoque failed ($ours) on $file in ${merge:0:10}: $(cat "$work/error")"; continue; }
    if cmp -s "$work/varnoque" "$work/git"; then
      same=$((same + 1))
      if [ "$ours" -eq 0 ]; then same_clean=$((same_clean + 1)); else same_conflicts=$((same_conflicts + 1)); fi
    elif [ "$ours" -eq 0 ] && [ "$theirs" -eq 0 ] || [ "$ours" -ne 0 ] && [ "$theirs" -ne 0 ]; then
      other_bytes=$((other_bytes + 1))
      echo "merged otherwise than git ($([ "$ours" -eq 0 ] && echo clean || echo conflicts)): $file in ${merge:0:10}"
    else
      other_outcome=$((other_outcome + 1))
      echo "git $([ "$theirs" -eq 0 ] && echo merges || echo conflicts) where varnoque $([ "$ours" -eq 0 ] && echo merges || echo conflicts): $file in ${merge:0:10}"
    fi
    if [ "$ours" -eq 0 ]; then
      clean=$((clean + 1))
      git_repo show "$merge:$file" | cmp -s - "$work/varnoque" && committed=$((committed + 1))
    fi
  done
done

echo "files merged on both sides: $files (binary files left out: $binary)"
echo "  the same bytes as git merge-file: $same ($same_clean without conflict, $same_conflicts with conflicts)"
echo "  other bytes, the same outcome: $other_bytes; another outcome: $other_outcome"
echo "  merged without conflict by varnoque: $clean, of which the merge commit holds the same bytes: $committed"
