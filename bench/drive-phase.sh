#!/usr/bin/env bash
# Drive-phase benchmark: zentrova-scan's walk (all four categories, content search on)
# against find (listing + one stat per file) and rg -j1 (content search of the small
# text-like files), interleaved on the same warm tree; then peak memory on the largest tree.
#
#   bench/drive-phase.sh [--runs K] BUILD_DIR [FILES...]
#
# FILES: tree sizes (default: 100000 1000000). Trees come from ../shared/bench/make-tree and
# are kept under ${ZENTROVA_BENCH_TREES:-/tmp/zentrova-bench-trees} (never in the repository).
# Goals: <= 0.8x find and <= 1.1x rg -j1 at every size; <= 32 MiB peak RSS on the largest.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shared=${ZENTROVA_SHARED_DIR:-$here/../../shared}
runs=6
if [ "${1:-}" = --runs ]; then runs=$2; shift 2; fi
[ $# -ge 1 ] || { sed -n '2,11p' "$0"; exit 2; }
build=$(cd "$1" && pwd); shift
sizes=("$@"); [ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
scan=$build/cli/zentrova-scan
[ -x "$scan" ] || { echo "no $scan: build first" >&2; exit 2; }
trees=${ZENTROVA_BENCH_TREES:-/tmp/zentrova-bench-trees}
mkdir -p "$trees"

# The 197 patterns' core words for rg -F, as run-anchors.sh builds them.
words=""
while IFS= read -r w; do words="$words -e $(printf '%q' "$w")"; done < <(
  sed -e 's/^\*//' -e 's/\*$//' "$shared/bench/keywords.txt" | awk 'length && !seen[tolower($0)]++')
ext="-g '*.txt' -g '*.doc' -g '*.htm' -g '*.html' -g '*.shtml'"
cats="--category porn --category violence --category gambling --category drugs"

for n in "${sizes[@]}"; do
  t=$trees/t$n
  [ -d "$t" ] || "$shared/bench/make-tree" --files "$n" "$t" > /dev/null
  ours="$scan --no-history --no-cache --no-progress $cats --drive $t --format json > /dev/null"
  find_cmd="find $t -xdev -type f -printf '%s %f\n' > /dev/null"
  rg_cmd="rg -i -F -l -j1 --max-filesize 20K -uu $ext $words $t > /dev/null"
  echo "== $n files: ours / find (goal <= 0.8)"
  "$shared/bench/ratio" --runs "$runs" "$find_cmd" "$ours"
  echo "== $n files: ours / rg -j1 (goal <= 1.1)"
  "$shared/bench/ratio" --runs "$runs" "$rg_cmd" "$ours"
done

last=$trees/t${sizes[-1]}
rss=$(/usr/bin/time -v "$scan" --no-history --no-cache --no-progress $cats --drive "$last" \
        --format json 2>&1 >/dev/null | awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}')
echo "== peak RSS on ${sizes[-1]} files: $((rss / 1024)) MiB ($rss KiB; goal <= 32 MiB)"
