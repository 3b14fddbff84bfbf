#!/usr/bin/env bash
# The Windows demo's signed installer, and the test publishers of the Windows tests (openssl, osslsigncode).
#
#   windows-demo-installer.sh pin DIR              makes the demo publishers in DIR/pki once (kept when there)
#                                                  and prints the demo publisher's pin, the value of
#                                                  -DKELTRIMA_INSTALLER_PUBLISHER for the demo's keltrima.exe
#   windows-demo-installer.sh installer DIR BUILD  signs the demo installer of a Windows build folder
#                                                  (BUILD/tools/demo-installer/keltrima-demo-installer.exe) as
#                                                  the demo publisher into "DIR/Keltrima（山东）（完整安装包）.exe"
#                                                  and prints that path
#   windows-demo-installer.sh trust DIR BUILD      adds the demo root to the trusted roots of the Wine prefix
#                                                  $WINEPREFIX (with BUILD/tools/win32/add-root-cert.exe)
#
# DIR/pki holds, each certificate as .pem, its key as .key and both as .p12 (password "demo"):
#   root        the demo root CA; the only one a prefix is asked to trust (root.der too)
#   publisher   the demo publisher: a code-signing certificate under root; its pin in publisher.pin
#   other       another publisher under the same root (a sound signature of the wrong publisher)
#   stranger    the demo publisher's own key, certified by stranger-root, which nobody trusts (the right
#               key on a chain that ends in no trusted root)
# Test material only: made on the machine that uses it, never committed, never used for a real installer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
readonly installer_name="Keltrima（山东）（完整安装包）.exe"

usage() {
  sed -n '2,12s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

# new_key NAME: an RSA key for NAME in the current folder.
new_key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1.key" 2>/dev/null; }

# self_signed_root NAME SUBJECT
self_signed_root() {
  new_key "$1"
  openssl req -x509 -new -key "$1.key" -subj "$2" -days 3650 -sha256 -out "$1.pem" \
    -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign,cRLSign"
}

# code_signing NAME KEY SUBJECT ISSUER: a code-signing certificate for KEY (a .key file) under ISSUER, and
# NAME.p12 with the issuer's certificate beside it.
code_signing() {
  local name=$1 key=$2 subject=$3 issuer=$4
  openssl req -new -key "$key" -subj "$subject" -out "$name.csr"
  printf '%s\n' "basicConstraints=critical,CA:false" "keyUsage=critical,digitalSignature" \
    "extendedKeyUsage=codeSigning" >"$name.ext"
  openssl x509 -req -in "$name.csr" -CA "$issuer.pem" -CAkey "$issuer.key" -CAcreateserial -days 3650 \
    -sha256 -extfile "$name.ext" -out "$name.pem" 2>/dev/null
  openssl pkcs12 -export -inkey "$key" -in "$name.pem" -certfile "$issuer.pem" -passout pass:demo \
    -out "$name.p12"
  rm -f "$name.csr" "$name.ext"
}

make_pki() {
  local pki=$1
  if [ -f "$pki/publisher.pin" ]; then return; fi
  rm -rf "$pki.new"
  mkdir -p "$pki.new"
  (
    cd "$pki.new"
    umask 077
    self_signed_root root "/O=Keltrima Demo/CN=Keltrima Demo Root"
    openssl x509 -in root.pem -outform DER -out root.der
    new_key publisher
    code_signing publisher publisher.key "/O=Keltrima Demo/CN=Keltrima Demo Publisher" root
    new_key other
    code_signing other other.key "/O=Another Maker/CN=Another Publisher" root
    self_signed_root stranger-root "/O=Nobody Trusted/CN=Stranger Root"
    code_signing stranger publisher.key "/O=Keltrima Demo/CN=Keltrima Demo Publisher" stranger-root
    bash "$here/../tools/sign-installer" publisher publisher.pem >publisher.pin
  )
  rm -rf "$pki"
  mv "$pki.new" "$pki"
}

case "${1:-}" in
pin)
  [ $# -eq 2 ] || usage
  make_pki "$2/pki"
  cat "$2/pki/publisher.pin"
  ;;
installer)
  [ $# -eq 3 ] || usage
  make_pki "$2/pki"
  target="$2/$installer_name"
  cp "$3/tools/demo-installer/keltrima-demo-installer.exe" "$target.new"
  KELTRIMA_SIGN_PKCS12="$2/pki/publisher.p12" KELTRIMA_SIGN_PASS=demo KELTRIMA_SIGN_CAFILE="$2/pki/root.pem" \
    bash "$here/sign-windows.sh" "$target.new" >/dev/null
  mv "$target.new" "$target"
  echo "$target"
  ;;
trust)
  [ $# -eq 3 ] || usage
  : "${WINEPREFIX:?set WINEPREFIX to the Wine prefix that is to trust the demo root}"
  make_pki "$2/pki"
  wine "$3/tools/win32/add-root-cert.exe" "Z:$(cd "$2/pki" && pwd)/root.der"
  ;;
*)
  usage
  ;;
esac
