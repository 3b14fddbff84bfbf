#!/usr/bin/env bash
# Signs Windows programs in place with an Authenticode signature (osslsigncode, SHA-256) and checks each
# signature afterwards (osslsigncode verify); scripts/windows-build.sh calls it when KELTRIMA_SIGN_PKCS12 is
# set.
#   KELTRIMA_SIGN_PKCS12=maker.p12 [KELTRIMA_SIGN_PASS=...] bash scripts/sign-windows.sh FILE.exe...
#
#   KELTRIMA_SIGN_PKCS12     the PKCS#12 file with the signing certificate, its private key and the
#                            certificates of its chain (required)
#   KELTRIMA_SIGN_PASS       its password (none when unset); handed to osslsigncode on standard input, never
#                            on a command line
#   KELTRIMA_SIGN_CAFILE     the root certificate(s) the check trusts (PEM); the system's CAs when unset
#   KELTRIMA_SIGN_TIMESTAMP  an RFC 3161 time-stamping service's address: the signature is time-stamped, so
#                            that it stays valid after the certificate expires (none when unset)
set -euo pipefail

: "${KELTRIMA_SIGN_PKCS12:?set KELTRIMA_SIGN_PKCS12 to the PKCS#12 file to sign with}"
if [ $# -eq 0 ]; then
  sed -n '2,13s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
[ -f "$KELTRIMA_SIGN_PKCS12" ] || { echo "sign-windows: no such file: $KELTRIMA_SIGN_PKCS12" >&2; exit 1; }

timestamp=()
if [ -n "${KELTRIMA_SIGN_TIMESTAMP:-}" ]; then timestamp=(-ts "$KELTRIMA_SIGN_TIMESTAMP"); fi
cafile=()
if [ -n "${KELTRIMA_SIGN_CAFILE:-}" ]; then cafile=(-CAfile "$KELTRIMA_SIGN_CAFILE"); fi

for file in "$@"; do
  signed="$file.signed"
  rm -f "$signed"
  printf '%s' "${KELTRIMA_SIGN_PASS:-}" |
    osslsigncode sign -pkcs12 "$KELTRIMA_SIGN_PKCS12" -readpass - -h sha256 "${timestamp[@]}" \
      -in "$file" -out "$signed" >/dev/null
  if ! report=$(osslsigncode verify "${cafile[@]}" -in "$signed" 2>&1); then
    rm -f "$signed"
    printf '%s\n' "$report" >&2
    echo "sign-windows: the signature of $file does not verify" >&2
    exit 1
  fi
  mv "$signed" "$file"
  echo "signed: $file"
done
