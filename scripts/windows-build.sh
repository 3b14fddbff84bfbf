#!/usr/bin/env bash
# Cross-builds keltrima-get.exe and the core's and appcore's tests for 64-bit Windows with MinGW-w64
# (statically linked: the .exe files need no DLL beside them), and the Win32 window chrome (winui/) with its
# sample window and test driver; their icon is drawn by tools/picturegen built for this machine (Qt 6), their
# font cut with fonttools.
#   bash scripts/windows-build.sh [BUILD_FOLDER] [cmake options...]   (default folder: build-windows)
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
for exe in cli/keltrima-get.exe tests/core/keltrima_core_tests.exe tests/appcore/keltrima_appcore_tests.exe \
  tests/winui/winui_sample.exe tests/winui/windriver.exe; do
  if [ -f "$dir/$exe" ]; then echo "built: $dir/$exe"; fi
done

if [ -n "${KELTRIMA_SIGN_PKCS12:-}" ]; then
  # Wherever the build put them; signing a signed file again replaces its signature.
  mapfile -t to_sign < <(find "$dir" -path "$dir/tests" -prune -o -path '*/CMakeFiles' -prune -o -type f \
    \( -name keltrima-get.exe -o -name keltrima.exe \) -print)
  bash scripts/sign-windows.sh "${to_sign[@]}"
fi
