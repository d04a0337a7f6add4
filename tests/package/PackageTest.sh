#!/usr/bin/env bash
# The Debian package made from this build: every file an installed game needs,
# desktop files that validate, a manual page without warnings, and no lintian error.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/staging" -D CPACK_OUTPUT_FILE_PREFIX="$out" >/dev/null
deb=$(echo "$out"/blokkari_*.deb)
dpkg-deb --contents "$deb" | awk '{print $6}' >"$out/contents"

expected="./usr/games/blokkari
./usr/share/blokkari/skins/default/blokkari.ini
./usr/share/blokkari/skins/night/blokkari.ini
./usr/share/blokkari/screenshot.png
./usr/share/applications/blokkari.desktop
./usr/share/mime/packages/blokkari.xml
./usr/share/metainfo/net.example.blokkari.metainfo.xml
./usr/share/man/man6/blokkari.6.gz
./usr/share/doc/blokkari/copyright
./usr/share/doc/blokkari/changelog.gz"
for size in 16 32 48 64 128 256; do
  expected+="
./usr/share/icons/hicolor/${size}x${size}/apps/blokkari.png
./usr/share/icons/hicolor/${size}x${size}/mimetypes/application-blokkari.png"
done
failed=0
while read -r file; do
  grep -qxF "$file" "$out/contents" || { echo "missing from the package: $file"; failed=1; }
done <<<"$expected"

mkdir "$out/tree"
dpkg-deb -x "$deb" "$out/tree"
desktop-file-validate "$out/tree/usr/share/applications/blokkari.desktop" || failed=1
appstreamcli validate --no-net "$out/tree/usr/share/metainfo/net.example.blokkari.metainfo.xml" >/dev/null || failed=1
warnings=$(MANWIDTH=80 man --warnings -l "$out/tree/usr/share/man/man6/blokkari.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "manual page: $warnings"; failed=1; }
lintian --fail-on error "$deb" >"$out/lintian" 2>&1 || { grep -v 'root privileges' "$out/lintian"; failed=1; }

if [ "$failed" = 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit "$failed"
