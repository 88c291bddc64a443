#!/usr/bin/env bash
# scripts/install-deps.sh run as a user without root and without sudo, with packages
# missing: it must name the command to run as root and fail, not try to install.
set -u
script="$1"
fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT
# A user that is not root, a system that knows no package, and no sudo anywhere.
printf '#!/bin/sh\necho 1000\n' >"$fake/id"
printf '#!/bin/sh\nexit 1\n' >"$fake/dpkg-query"
printf '#!/bin/sh\necho "apt-get must not run" >&2\nexit 3\n' >"$fake/apt-get"
chmod +x "$fake/id" "$fake/dpkg-query" "$fake/apt-get"
for tool in bash grep; do ln -s "$(command -v "$tool")" "$fake/$tool"; done
out="$(PATH="$fake" "$fake/bash" "$script" 2>&1)"
status=$?
fail() { echo "FAIL: $1"; echo "$out"; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
grep -q "neither root nor sudo" <<<"$out" || fail "no explanation"
grep -q "apt-get update && apt-get install -y --no-install-recommends .*libsdl2-dev" <<<"$out" || fail "no command to run"
grep -q "must not run" <<<"$out" && fail "it tried to install"
echo "ok"
