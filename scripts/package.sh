#!/usr/bin/env bash
# Builds the Debian package dist/fibwright_<version>-<revision>_<arch>.deb for the Debian release
# it runs on: installs what building it needs, builds the program in build-package/ with Debian's
# compiler and linker flags (hardening included, as debhelper would), packs it with CPack's DEB
# generator and checks it with lintian. Its Depends are this release's package names: the
# libraries from the binary (dpkg-shlibdeps), libcups and the fonts from the packages that hold
# them here. The same commit gives the same bytes wherever and whenever it is built: every file is
# dated by the Debian change log, and no build folder is named in the program.
#
#   bash scripts/package.sh
#   sudo apt-get install ./dist/fibwright_*.deb
#
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of compile jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package

# As Debian's package builds do: what the package's archives record must not depend on the umask
# of whoever builds it (a normal user's is 0002 on Debian 13).
umask 022
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake takes CXXFLAGS and LDFLAGS from the environment when it first configures a tree; it has
# no CPPFLAGS, so those go with the compiler flags.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

rm -rf build-package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF >/dev/null
cmake --build build-package -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
(cd build-package && cpack -G DEB -B "$PWD/cpack" >cpack.log 2>&1) || { cat build-package/cpack.log >&2; exit 1; }

mkdir -p dist
deb=$(cd build-package/cpack && ls fibwright_*.deb)
rm -f dist/fibwright_*.deb
mv "build-package/cpack/$deb" dist/
echo "Built dist/$deb"
dpkg-deb --field "dist/$deb" Depends | sed 's/^/  Depends: /'
sha256sum "dist/$deb" | sed 's/^/  SHA-256: /'
# Errors and warnings fail; the information lintian gives with --pedantic is shown but does not.
lintian --fail-on error,warning --pedantic --display-info "dist/$deb" 2>/dev/null | sed 's/^/  /' || {
  echo "lintian found errors or warnings in dist/$deb" >&2
  exit 1
}
