#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need (--test), what the quick run of
# the tests needs (--quick), or what building and checking its Debian package needs (--package).
# Safe to run again: it does nothing when everything is already there. Run as a normal user it
# asks for sudo only to install.
#
# Where Debian releases name a package differently, the name is worked out from what the
# release has (the installed packages, else the archive's candidates), never from its codename.
set -euo pipefail

run_pkgs=(qt6-base-dev libqt6svg6 libgl-dev libcups2-dev cmake ninja-build g++ pkg-config
          fonts-dancingscript fontconfig libfontconfig-dev libxcb1-dev libx11-xcb-dev
          qt6-qpa-plugins
          # strfile, which indexes the fortune database of the excuses at build time
          fortune-mod
          # --speak: the speech engine with its English voice, the sound server's client library
          # and D-Bus's, for the screen reader's state (the speech module links them; the program
          # loads it only to speak)
          libespeak-ng-dev espeak-ng-data libpulse-dev libdbus-1-dev)
test_pkgs=(xvfb openbox xdotool x11-utils x11-xserver-utils cups cups-client cups-daemon
           printer-driver-cups-pdf poppler-utils imagemagick at-spi2-core dbus-x11
           python3-pyatspi python3-pil clang desktop-file-utils appstream
           valgrind xclip
           # tests/e2e/test_speech.py: a private sound server with a null sink, its recorder
           # (parec, pactl), sox for the recording, and the engine's own command for comparison
           pulseaudio pulseaudio-utils sox espeak-ng
           # gio launch starts the installed menu entry (tests/install)
           libglib2.0-bin
           # the window managers tests/e2e/test_desktops.py runs the program under, and the
           # desktop window it puts beneath xfwm4
           xfwm4 xfdesktop4 mutter libgl1-mesa-dri metacity icewm fluxbox twm)
# The code checks: the format check (also in the quick run) and clang-tidy; the quick run also reads
# and renders a saved note (pdftotext, pdftoppm).
quick_pkgs=(clang-format-19 poppler-utils)
lint_pkgs=(clang-format-19 clang-tidy-19)
# Keyboard, screen-reader and Wayland users: the screen reader tests/e2e/test_orca.py runs (in a
# process namespace of its own, made by util-linux's unshare), and the compositor, its X server
# and Qt plugin of tests/e2e/test_wayland.py.
test_pkgs+=(orca util-linux weston xwayland qt6-wayland)
# CPack's DEB generator runs dpkg-shlibdeps (dpkg-dev) and file; lintian checks the package.
package_pkgs=(dpkg-dev file lintian)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
APT=(env DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
installed_version() { installed "$1" && dpkg-query -W -f='${Version}' "$1"; }

# The archive's lists are read at most once, and only when a name has to be looked up there.
updated=0
update_lists() {
  [ $updated = 1 ] && return
  "${APT[@]}" update -qq
  updated=1
}
candidate() {
  local v
  v=$(apt-cache policy "$1" 2>/dev/null | awk '$1=="Candidate:" { print $2 }')
  if { [ -z "$v" ] || [ "$v" = "(none)" ]; } && [ $updated = 0 ]; then
    update_lists
    v=$(apt-cache policy "$1" 2>/dev/null | awk '$1=="Candidate:" { print $2 }')
  fi
  [ "$v" = "(none)" ] && v=""
  echo "$v"
}
# Major version without the epoch: 1:14.0-55 gives 14, 2.1.5-1 gives 2.
major() { local v=${1#*:}; echo "${v%%[.~+-]*}"; }

# The Liberation fonts of version 2 (the metrics the windows are laid out in): called
# fonts-liberation2 where fonts-liberation is still the old 1.x, fonts-liberation where that
# package has grown to 2.x (fonts-liberation2 is then only a transitional name for it).
liberation_pkg() {
  local v
  if v=$(installed_version fonts-liberation) && [ "$(major "$v")" -ge 2 ]; then echo fonts-liberation; return; fi
  installed fonts-liberation2 && { echo fonts-liberation2; return; }
  v=$(candidate fonts-liberation)
  if [ -n "$v" ] && [ "$(major "$v")" -ge 2 ]; then echo fonts-liberation; else echo fonts-liberation2; fi
}

# The version of the release's default clang (the package clang depends on clang-N), whose
# sanitizer runtime (libclang-rt-N-dev) and symbolizer (llvm-N, for readable reports and for
# the leak suppressions, which name functions) the sanitizer build needs.
clang_major() {
  local deps
  if installed clang; then
    deps=$(dpkg-query -W -f='${Depends}' clang)
  else
    [ -n "$(candidate clang)" ] || { echo "install-deps.sh: the archive has no clang" >&2; exit 1; }
    deps=$(apt-cache depends clang | awk '$1=="Depends:" { print $2 }')
  fi
  grep -oE '(^|[ ,])clang-[0-9]+' <<<"$deps" | head -n1 | grep -oE '[0-9]+'
}

want=("${run_pkgs[@]}" "$(liberation_pkg)")
# The tests build the package too (tests/package).
if [ "${1:-}" = "--test" ]; then
  want+=("${test_pkgs[@]}" "${package_pkgs[@]}")
  n=$(clang_major)
  want+=("libclang-rt-$n-dev" "llvm-$n")
fi
[ "${1:-}" = "--package" ] && want+=("${package_pkgs[@]}")
[ "${1:-}" = "--quick" ] && want+=("${quick_pkgs[@]}")
[ "${1:-}" = "--test" ] && want+=("${lint_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
update_lists
"${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
