#!/usr/bin/env bash
# The maker's libraries to PWG Raster against mutool on the same document, timed in the same
# run, and the peak memory of 600 dpi jobs of growing length.
#
#   bench/maker_pwg_bench.sh [BUILD_DIR] [ROUNDS]
#
# The documents: 200 A4 pages of shapes, colour blocks, gradients and text drawn as paths
# (tests/maker/xps_documents.py bench), and 50 A4 pages with a 1200 x 900 pixel PNG image each,
# every page its own image part (xps_documents.py images). kxmakerprint feeds it to the maker's libraries as the
# rip filter does (it stands in for kxprint until the rip filter lands); mutool draws the same
# file with `mutool draw -F pwg -r 300`. Rounds alternate the two programs; the figures are the
# medians of the wall-clock times. Peak memory is the maximum resident set size.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 tests/maker/xps_documents.py bench 200 "$work/doc.xps"

seconds() {  # the wall-clock seconds of a command, its output discarded
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  python3 -c "print(round($end - $start, 3))"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# race TITLE DOCUMENT [kxmakerprint options]: both programs at 300 dpi, alternating.
race() {
  local title=$1 document=$2
  shift 2
  local ours=() theirs=() ours_median theirs_median
  for ((i = 0; i < rounds; i++)); do
    ours+=("$(seconds "$build/bin/kxmakerprint" -r 300 "$@" "$document" "$work/ours.pwg")")
    theirs+=("$(seconds mutool draw -F pwg -r 300 -o "$work/mutool.pwg" "$document")")
  done
  ours_median=$(printf '%s\n' "${ours[@]}" | median)
  theirs_median=$(printf '%s\n' "${theirs[@]}" | median)
  echo "$title at 300 dpi, $rounds rounds"
  echo "  kxmakerprint: ${ours[*]} s (median $ours_median s)"
  echo "  mutool draw:  ${theirs[*]} s (median $theirs_median s)"
  echo "  ratio mutool / kxmakerprint: $(python3 -c "print(round($theirs_median / $ours_median, 2))")"
}

race "200 A4 pages" "$work/doc.xps"

for pages in 10 50; do
  python3 tests/maker/xps_documents.py bench "$pages" "$work/mem.xps"
  peak=$(/usr/bin/time -f %M "$build/bin/kxmakerprint" -r 600 "$work/mem.xps" "$work/mem.pwg" 2>&1 >/dev/null | tail -1)
  echo "  600 dpi, $pages pages: peak memory $((peak / 1024)) MB"
done

# Text pages: a real document of Glyphs with embedded (obfuscated) fonts, 10 Letter pages, when
# the shared fixtures are beside the repository.
text=../shared/fixtures/xps/mxdc-oxps-win10-10p.oxps
if [[ -f $text ]]; then
  race "10 Letter text pages (Glyphs)" "$text" --media 215900,279400
else
  echo "text pages: $text not here, skipped"
fi

# Image pages: every page decodes its own image and draws it scaled to 2400 x 1800 pixels.
python3 tests/maker/xps_documents.py images 50 "$work/images.xps"
race "50 A4 pages with an image each" "$work/images.xps"
