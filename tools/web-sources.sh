#!/usr/bin/env bash
# Unpacks Debian source packages into a folder of the build tree, for libraries that Debian ships
# without a web build:  tools/web-sources.sh <folder> <package>...
# apt gets its own source list and state under <folder>/apt, so the system's apt configuration is
# neither needed nor changed, and no root is needed. A package already unpacked is left as it is.
set -euo pipefail

dest=$1
shift
mkdir -p "$dest/apt/lists/partial" "$dest/apt/cache/archives/partial"
dest=$(cd "$dest" && pwd)

cat > "$dest/apt/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
LIST
APT=(apt-get -q
  -o Dir::Etc::SourceList="$dest/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$dest/apt/lists" -o Dir::Cache="$dest/apt/cache"
  -o Debug::NoDropPrivs=true -o APT::Sandbox::User=root)

wanted=()
for p in "$@"; do
  [ -f "$dest/$p.unpacked" ] || wanted+=("$p")
done
[ ${#wanted[@]} -eq 0 ] && exit 0

[ -n "$(ls -A "$dest/apt/lists" | grep -v partial || true)" ] || "${APT[@]}" update >/dev/null
cd "$dest"
for p in "${wanted[@]}"; do
  rm -rf "$p"
  "${APT[@]}" source "$p" >/dev/null
  # The unpacked folder is <package>-<upstream version>; a fixed name serves the build.
  dir=$(ls -d "$p"-*/ | head -1)
  mv "$dir" "$p"
  touch "$p.unpacked"
done
