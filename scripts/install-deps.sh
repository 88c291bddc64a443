#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only what is missing).
set -euo pipefail
packages=(
  cmake ninja-build g++ ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libcurl4-openssl-dev libssl-dev
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libegl1 libgl1 libglx-mesa0 libstb-dev
  liblua5.1-0-dev libtolua++5.1-dev
  libvorbis-dev libogg-dev libmpg123-dev libcdio-dev libcdio-paranoia-dev libasound2-dev
  libtinyxml2-dev nlohmann-json3-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  libmsgpack-cxx-dev
  libimgui-dev libopengl-dev
  libwebkit2gtk-4.1-dev
  clang libclang-rt-14-dev
  xvfb x11-apps x11-xkb-utils xdotool libx11-dev libxtst-dev libxkbcommon-dev openbox
  libwayland-dev weston xwayland pulseaudio
  locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Root runs the commands itself, anyone else through sudo; with neither, the script
# says what to run as root and stops.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "install-deps.sh: neither root nor sudo is available here; as root, run:" >&2
    echo "  $*" >&2
    echo "install-deps.sh: then run this script again." >&2
    exit 1
  fi
}
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: these Debian packages are missing: ${missing[*]}" >&2
    echo "install-deps.sh: neither root nor sudo is available here; as root, run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    echo "install-deps.sh: then run this script again." >&2
    exit 1
  fi
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The tests of numbers in text under a language that writes a decimal comma need
# that language's locale; it is generated only where it is missing.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  if grep -qx '# *de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)$/\1/' /etc/locale.gen
  elif ! grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen
fi
