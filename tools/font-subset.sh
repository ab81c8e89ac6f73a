#!/usr/bin/env bash
# Cuts Debian's Noto fonts down to the glyphs the shipped texts use, for the web download:
#   tools/font-subset.sh <output folder> <text file>...
# Every character of the text files (the localization table, the game's labels, the sample sentence
# of each script) is kept, with printable ASCII always, and every layout feature, so that shaping
# (Thai marks, Indic conjuncts) still finds the glyphs it substitutes. The CJK collection's
# Simplified Chinese face (which holds the kana) becomes an OpenType file of its own. The fonts keep
# the names the host looks for (host/presentation/AssetLibrary.cpp). Prints each file's size.
set -euo pipefail

out=$1
shift
[ $# -gt 0 ] || { echo "usage: $0 <output folder> <text file>..." >&2; exit 2; }
noto=/usr/share/fonts/truetype/noto
cjk=/usr/share/fonts/opentype/noto
# Debian's python3 with its fonttools (python3-fonttools), whatever python comes first on PATH.
python=/usr/bin/python3
"$python" -c "import fontTools.subset" 2>/dev/null || {
  echo "fonttools is missing: install Debian's python3-fonttools (tools/setup.sh --web)" >&2
  exit 1
}

mkdir -p "$out"
texts=$(mktemp)
trap 'rm -f "$texts"' EXIT
cat "$@" > "$texts"

# source file, face number in it, output name
faces=(
  "$noto/NotoSans-Regular.ttf 0 NotoSans-Regular.ttf"
  "$noto/NotoSans-Bold.ttf 0 NotoSans-Bold.ttf"
  "$noto/NotoSans-Italic.ttf 0 NotoSans-Italic.ttf"
  "$noto/NotoSans-BoldItalic.ttf 0 NotoSans-BoldItalic.ttf"
)
for script in Thai Devanagari Bengali Tamil; do
  for weight in Regular Bold; do
    faces+=("$noto/NotoSans$script-$weight.ttf 0 NotoSans$script-$weight.ttf")
  done
done
faces+=("$cjk/NotoSansCJK-Regular.ttc 2 NotoSansCJKsc-Regular.otf" "$cjk/NotoSansCJK-Bold.ttc 2 NotoSansCJKsc-Bold.otf")

total=0
for entry in "${faces[@]}"; do
  read -r source number name <<< "$entry"
  [ -f "$source" ] || { echo "$source is missing: install fonts-noto-core and fonts-noto-cjk" >&2; exit 1; }
  "$python" -m fontTools.subset "$source" --font-number="$number" --text-file="$texts" \
    --unicodes=U+0020-007E,U+00A0 --layout-features='*' --no-hinting --notdef-outline \
    --name-IDs='*' --output-file="$out/$name.tmp" 2>/dev/null
  mv "$out/$name.tmp" "$out/$name"
  size=$(stat -c %s "$out/$name")
  total=$((total + size))
  printf '%8d  %s (from %s)\n' "$size" "$name" "$(basename "$source")"
done
printf '%8d  in all\n' "$total"
