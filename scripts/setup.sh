#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and `make run` need.
# Runs apt-get only when something is missing; says exactly what when it cannot.
set -u
need_cmds=(cmake g++ tmux)
pkgs=(cmake g++ ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
      libbenchmark-dev libsdl2-dev libcairo2-dev tmux ghostscript clang-format)
# `scripts/setup.sh fuzz` (make fuzz): also clang with its libFuzzer runtime.
if [ "${1:-}" = fuzz ]; then pkgs+=(clang); fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; elif command -v sudo >/dev/null; then SUDO="sudo"; else SUDO="none"; fi
if [ "$SUDO" = none ]; then
  echo "setup: not root and no sudo; please install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y -q "${missing[@]}" >/tmp/zk-setup.log 2>&1; then
  $SUDO apt-get update -q >>/tmp/zk-setup.log 2>&1
  if ! $SUDO apt-get install -y -q "${missing[@]}" >>/tmp/zk-setup.log 2>&1; then
    echo "setup: apt-get could not install: ${missing[*]} (see /tmp/zk-setup.log)" >&2
    exit 1
  fi
fi
for c in "${need_cmds[@]}"; do
  command -v "$c" >/dev/null || { echo "setup: still missing command $c" >&2; exit 1; }
done
echo "setup: done"
