#!/usr/bin/env bash
# What starting our programs costs, for two builds side by side (say one of main and one of a
# branch), measured in the same run: rounds alternate the builds, each round `perf stat -r RUNS`
# of the command; the figures are the medians over the rounds of the CPU time (task-clock) and
# the wall-clock time, the page faults, and the dynamic loader's symbol relocations
# (LD_DEBUG=statistics, final count, so the libraries loaded at run time are included).
#
#   bench/startup_bench.sh BUILD_A BUILD_B [ROUNDS] [RUNS]
#
# The commands: kxmakerprint --help, a one-page job at 72 dpi (xps_documents.py bench 1),
# kxprint --help, and mutool drawing the same page to PWG as the yardstick.
set -euo pipefail
cd "$(dirname "$0")/.."
a=$1 b=$2
rounds=${3:-5}
runs=${4:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 tests/maker/xps_documents.py bench 1 "$work/one.xps"

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# stat COMMAND...: "task-clock-ms elapsed-ms page-faults" of RUNS runs.
stat() {
  perf stat -x, -e task-clock,page-faults -r "$runs" "$@" 2>&1 >/dev/null |
    awk -F, '$3 == "task-clock" {t = $1} $3 == "page-faults" {f = $1} END {printf "%.2f %d\n", t, f}'
}
elapsed() {  # wall-clock milliseconds of RUNS runs, averaged
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1 || true; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000))
}
relocations() {
  LD_DEBUG=statistics "$@" 2>&1 >/dev/null | awk '/final number of relocations:/ {n = $NF} END {print n}'
}

# compare TITLE ARGS...: the command as "$build/bin/ARGS" for both builds.
compare() {
  local title=$1
  shift
  local build cpu=() wall=()
  declare -A cpu_of wall_of faults_of
  for ((r = 0; r < rounds; r++)); do
    for build in "$a" "$b"; do
      read -r t f < <(stat "$build/bin/$@")
      cpu_of[$build]+="$t "
      faults_of[$build]=$f
      wall_of[$build]+="$(elapsed "$build/bin/$@") "
    done
  done
  echo "$title"
  for build in "$a" "$b"; do
    printf '  %-28s cpu %6s ms  wall %6s ms  page faults %5s  relocations %6s\n' "$build" \
      "$(tr ' ' '\n' <<<"${cpu_of[$build]}" | grep . | median)" \
      "$(awk "BEGIN {printf \"%.2f\", $(tr ' ' '\n' <<<"${wall_of[$build]}" | grep . | median) / 1000}")" \
      "${faults_of[$build]}" "$(relocations "$build/bin/$@")"
  done
}

compare "kxmakerprint --help" kxmakerprint --help
compare "kxmakerprint -r 72 one.xps one.pwg" kxmakerprint -r 72 "$work/one.xps" "$work/one.pwg"
compare "kxprint --help" kxprint --help
read -r t f < <(stat mutool draw -F pwg -r 72 -o "$work/mutool.pwg" "$work/one.xps")
echo "mutool draw -F pwg -r 72: cpu $t ms  page faults $f"
