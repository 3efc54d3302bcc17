#!/usr/bin/env bash
# Creates a test CA and a server certificate for 127.0.0.1 with the openssl CLI.
#   make-ca.sh FOLDER   ->  FOLDER/ca.crt, ca.key, server.crt, server.key
# An existing CA in the folder is kept (bundles that hold it stay valid); the server
# certificate is made again when it is missing.
set -euo pipefail
dir=${1:?usage: make-ca.sh FOLDER}
mkdir -p "$dir"
cd "$dir"
umask 077
if [ ! -s ca.crt ] || [ ! -s ca.key ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
    -subj "/CN=Zelo Client Test CA" -keyout ca.key -out ca.crt \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  rm -f server.crt server.key
fi
if [ ! -s server.crt ] || [ ! -s server.key ]; then
  cat > server.ext <<'EXT'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
EXT
  openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=127.0.0.1" \
    -keyout server.key -out server.csr 2>/dev/null
  openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -sha256 -days 825 \
    -extfile server.ext -out server.crt 2>/dev/null
  rm -f server.csr server.ext ca.srl
fi
chmod 644 ca.crt server.crt
echo "$dir/ca.crt"
