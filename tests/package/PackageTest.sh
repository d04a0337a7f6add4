#!/usr/bin/env bash
# The Debian package made from this build: every file an installed game needs,
# desktop files that validate, AppStream data without a single remark, a
# manual page without warnings, the MIT licence in the game's and the server's
# machine-readable copyright files, and no lintian error or warning.
set -euo pipefail
build=$1
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/staging" -D CPACK_OUTPUT_FILE_PREFIX="$out" >/dev/null
deb=$(echo "$out"/blokkari_*.deb)
dpkg-deb --contents "$deb" | awk '{print $6}' >"$out/contents"

expected="./usr/games/blokkari
./usr/share/blokkari/skins/default/blokkari.ini
./usr/share/blokkari/skins/night/blokkari.ini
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
metainfo=$out/tree/usr/share/metainfo/net.example.blokkari.metainfo.xml
if ! remarks=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo") || grep -qE '^[EWIP]: ' <<<"$remarks"; then
  echo "AppStream: $remarks"; failed=1
fi
for license in metadata_license project_license; do
  grep -q "<$license>MIT</$license>" "$metainfo" || { echo "AppStream: no $license MIT"; failed=1; }
done
# AppStream takes a screenshot only from a web address, and the game has none yet.
! grep -q '<screenshot' "$metainfo" || { echo "AppStream: a screenshot at an address that does not exist"; failed=1; }
warnings=$(MANWIDTH=80 man --warnings -l "$out/tree/usr/share/man/man6/blokkari.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "manual page: $warnings"; failed=1; }
lintian --fail-on error,warning "$deb" >"$out/lintian" 2>&1 || { grep -v 'root privileges' "$out/lintian"; failed=1; }

# Each package's copyright file in the machine-readable format: everything
# under the Expat (MIT) licence, whose text is LICENSE's word for word.
licence=$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE")
for package in "$out"/*.deb; do
  name=$(dpkg-deb --field "$package" Package)
  copyright=$(dpkg-deb --fsys-tarfile "$package" | tar -xO "./usr/share/doc/$name/copyright")
  [ "$(head -n 1 <<<"$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    { echo "$name: the copyright file is not machine-readable"; failed=1; }
  grep -Pzq '\nFiles: \*\nCopyright: [^\n]+\nLicense: Expat\n' <<<"$copyright" ||
    { echo "$name: the copyright file does not put every file under Expat"; failed=1; }
  text=$(awk -v RS= '/^License: Expat\n/' <<<"$copyright" | tail -n +2 | sed -e 's/^ //' -e 's/^\.$//')
  [ "$text" = "$licence" ] || { echo "$name: the copyright file's Expat text is not LICENSE's"; failed=1; }
done

if [ "$failed" = 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit "$failed"
