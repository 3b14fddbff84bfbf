#!/usr/bin/env bash
# Cross-builds for 64-bit Windows with MinGW-w64, statically linked (the .exe files need only the system's own
# DLLs): the program keltrima.exe (winforms/ and winui/, its pictures, icon and font in its resources,
# stripped), keltrima-get.exe, the demo installer, and the core's, appcore's and the window chrome's tests
# with the chrome's sample window and test driver. The icon is drawn by tools/picturegen built for this
# machine (Qt 6), the font cut with fonttools. The mirrors are build options, as on Linux:
#   bash scripts/windows-build.sh [BUILD_FOLDER] [cmake options...]   (default folder: build-windows)
#   bash scripts/windows-build.sh build-windows -DKELTRIMA_MIRROR_DX=http://dx.example.com \
#        -DKELTRIMA_MIRROR_LT=http://lt.example.com:8080
# With KELTRIMA_SIGN_PKCS12 naming a PKCS#12 file (its password in KELTRIMA_SIGN_PASS), keltrima-get.exe and
# keltrima.exe (where built) are then signed with Authenticode and their signatures checked
# (scripts/sign-windows.sh, which also reads KELTRIMA_SIGN_CAFILE and KELTRIMA_SIGN_TIMESTAMP).
set -euo pipefail
cd "$(dirname "$0")/.."

dir="${1:-build-windows}"
shift || true

werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKELTRIMA_WERROR=$werror "$@"
cmake --build "$dir" -j"${KELTRIMA_JOBS:-2}"
for exe in app/keltrima.exe cli/keltrima-get.exe tools/demo-installer/keltrima-demo-installer.exe \
  tests/core/keltrima_core_tests.exe tests/appcore/keltrima_appcore_tests.exe tests/winui/winui_sample.exe \
  tests/winui/windriver.exe; do
  if [ -f "$dir/$exe" ]; then echo "built: $dir/$exe ($(stat -c %s "$dir/$exe") bytes)"; fi
done

if [ -n "${KELTRIMA_SIGN_PKCS12:-}" ]; then
  # Signing a signed file again replaces its signature.
  to_sign=()
  for exe in app/keltrima.exe cli/keltrima-get.exe; do
    if [ -f "$dir/$exe" ]; then to_sign+=("$dir/$exe"); fi
  done
  bash scripts/sign-windows.sh "${to_sign[@]}"
fi
