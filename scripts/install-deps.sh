#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need (--test), or what building and
# checking its Debian package needs (--package). Safe to run again: it does nothing when
# everything is already there.
set -euo pipefail

run_pkgs=(qt6-base-dev libqt6svg6 libgl-dev libcups2-dev cmake ninja-build g++ pkg-config
          fonts-liberation2 fonts-dancingscript fontconfig libfontconfig-dev libxcb1-dev libx11-xcb-dev
          qt6-qpa-plugins)
test_pkgs=(xvfb openbox xdotool x11-utils x11-xserver-utils cups cups-client cups-daemon
           printer-driver-cups-pdf poppler-utils imagemagick at-spi2-core dbus-x11
           python3-pyatspi python3-pil clang libclang-rt-14-dev desktop-file-utils appstream
           valgrind xclip
           # the window managers tests/e2e/test_desktops.py runs the program under
           xfwm4 mutter libgl1-mesa-dri metacity icewm fluxbox twm)
# Keyboard, screen-reader and Wayland users: the screen reader tests/e2e/test_orca.py runs, and the
# compositor and Qt plugin of tests/e2e/test_wayland.py.
test_pkgs+=(orca weston qt6-wayland)
# CPack's DEB generator runs dpkg-shlibdeps (dpkg-dev) and file; lintian checks the package.
package_pkgs=(dpkg-dev file lintian)

want=("${run_pkgs[@]}")
# The tests build the package too (tests/package).
[ "${1:-}" = "--test" ] && want+=("${test_pkgs[@]}" "${package_pkgs[@]}")
[ "${1:-}" = "--package" ] && want+=("${package_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
