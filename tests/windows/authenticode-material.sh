#!/usr/bin/env bash
# The Windows tests' signed programs, made at test time: authenticode-material.sh DIR BUILD (BUILD: the
# Windows build folder). In DIR/pki the test publishers (scripts/windows-demo-installer.sh), and in
# DIR/variants the demo installer (BUILD/tools/demo-installer/keltrima-demo-installer.exe) as
#   signed.exe    signed by the pinned publisher (publisher.pin), under the test root
#   tampered.exe  signed.exe with one byte of its DOS stub changed (a byte the signature covers)
#   other.exe     signed by another publisher under the same root
#   stranger.exe  signed with the publisher's own key, certified by a root nobody trusts
#   unsigned.exe  as built
# Then the test root joins the trusted roots of the Wine prefix $WINEPREFIX.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DIR BUILD" >&2; exit 2; }
dir=$1 build=$2
scripts="$(cd "$(dirname "$0")/../../scripts" && pwd)"

signed=$(bash "$scripts/windows-demo-installer.sh" installer "$dir" "$build")
variants="$dir/variants"
rm -rf "$variants"
mkdir -p "$variants"
mv "$signed" "$variants/signed.exe"
cp "$build/tools/demo-installer/keltrima-demo-installer.exe" "$variants/unsigned.exe"

# sign_as NAME ROOT: the demo installer signed with pki/NAME.p12, checked against pki/ROOT.pem.
sign_as() {
  cp "$variants/unsigned.exe" "$variants/$1.exe"
  KELTRIMA_SIGN_PKCS12="$dir/pki/$1.p12" KELTRIMA_SIGN_PASS=demo KELTRIMA_SIGN_CAFILE="$dir/pki/$2.pem" \
    bash "$scripts/sign-windows.sh" "$variants/$1.exe" >/dev/null
}
sign_as other root
sign_as stranger stranger-root

cp "$variants/signed.exe" "$variants/tampered.exe"
# 0x4E is inside "This program cannot be run in DOS mode": hashed like every byte but the checksum and the
# signature's own.
printf 'X' | dd of="$variants/tampered.exe" bs=1 seek=$((0x4E)) conv=notrunc status=none
if cmp -s "$variants/signed.exe" "$variants/tampered.exe"; then
  echo "authenticode-material: the tampered copy is unchanged" >&2
  exit 1
fi

# On the session's display, as every Wine process of the tests (wine-on-display.sh says why).
display_file="$(dirname "$WINEPREFIX")/x11-display"
if [ -s "$display_file" ]; then
  DISPLAY="$(head -n1 "$display_file")"
  export DISPLAY
fi
bash "$scripts/windows-demo-installer.sh" trust "$dir" "$build"
echo "test publishers and signed programs in $dir; the test root is trusted in $WINEPREFIX"
