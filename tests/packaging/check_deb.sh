#!/usr/bin/env bash
# Builds the Debian package from this build folder into a temporary folder and checks what it holds.
# Usage: check_deb.sh BUILD_DIR. Exits 77 (skipped) where the packaging tools are missing.
set -euo pipefail

build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack could not build the package"; }
deb=$(ls "$work"/tarnvik_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no tarnvik_*.deb in $(ls "$work")"
echo "built $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
for path in \
  /usr/bin/tarnvik \
  /usr/bin/tarnvik-cli \
  /usr/libexec/tarnvik/tarnvik-document-worker \
  /usr/share/applications/com.solvane.Tarnvik.desktop \
  /usr/share/mime/packages/com.solvane.Tarnvik.xml \
  /usr/share/metainfo/com.solvane.Tarnvik.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/com.solvane.Tarnvik.svg \
  /usr/share/icons/hicolor/48x48/apps/com.solvane.Tarnvik.png \
  /usr/share/icons/hicolor/256x256/apps/com.solvane.Tarnvik.png \
  /usr/share/doc/tarnvik/THIRD_PARTY_NOTICES.txt \
  /usr/share/doc/tarnvik/copyright \
  /usr/share/doc/tarnvik/changelog.gz; do
  grep -qxF "$path" "$work/files" || fail "$path is not in the package"
done
if grep -q '^/usr/local\|^/home\|^/root\|^/tmp' "$work/files"; then
  fail "files outside /usr: $(grep '^/usr/local\|^/home\|^/root\|^/tmp' "$work/files" | head -3)"
fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libqt6widgets6 libqt6sql6-sqlite libpoppler-cpp fonts-noto-cjk tesseract-ocr-chi-sim poppler-data; do
  [[ "$depends" == *"$dep"* ]] || fail "Depends lacks $dep"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ "$recommends" == *speech-dispatcher-espeak-ng* ]] || fail "Recommends lacks speech-dispatcher-espeak-ng"

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/com.solvane.Tarnvik.desktop"
grep -qx 'MimeType=application/x-qorvel;' "$desktop" || fail "the desktop file does not open application/x-qorvel"
grep -q '^Exec=tarnvik %[fFuU]' "$desktop" || fail "the desktop file does not pass the opened file"
grep -q 'type="application/x-qorvel"' "$work/root/usr/share/mime/packages/com.solvane.Tarnvik.xml" \
  || fail "the MIME package does not define application/x-qorvel"
grep -q 'pattern="\*.qorvel"' "$work/root/usr/share/mime/packages/com.solvane.Tarnvik.xml" \
  || fail "the MIME package does not match *.qorvel"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/com.solvane.Tarnvik.metainfo.xml" \
  || fail "the metainfo does not validate"
grep -q 'Unicode-DFS-2016' "$work/root/usr/share/doc/tarnvik/THIRD_PARTY_NOTICES.txt" \
  || fail "the notices lack the Unicode licence"
file "$work/root/usr/bin/tarnvik" 2>/dev/null | grep -q 'not stripped' && fail "the app is not stripped"

if command -v lintian >/dev/null; then
  # Errors only: warnings (no manual page, hardening flags of a RelWithDebInfo build) do not fail it.
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  if grep -q '^E:' "$work/lintian.log"; then
    fail "lintian reports errors"
  fi
else
  echo "lintian not installed: its check was left out"
fi
echo "package checked"
