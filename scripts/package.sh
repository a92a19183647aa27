#!/usr/bin/env bash
# Builds the Debian package dist/fibwright_<version>-1_<arch>.deb: installs what building it
# needs, builds the program in build-package/ with Debian's compiler and linker flags (hardening
# included, as debhelper would), packs it with CPack's DEB generator (dependencies from the
# binary through dpkg-shlibdeps) and checks it with lintian.
#
#   bash scripts/package.sh
#   sudo apt-get install ./dist/fibwright_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake takes CXXFLAGS and LDFLAGS from the environment when it first configures a tree; it has
# no CPPFLAGS, so those go with the compiler flags.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

rm -rf build-package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF >/dev/null
cmake --build build-package -j "$(nproc)"
(cd build-package && cpack -G DEB -B "$PWD/cpack" >cpack.log 2>&1) || { cat build-package/cpack.log >&2; exit 1; }

mkdir -p dist
deb=$(cd build-package/cpack && ls fibwright_*.deb)
rm -f dist/fibwright_*.deb
mv "build-package/cpack/$deb" dist/
echo "Built dist/$deb"
dpkg-deb --field "dist/$deb" Depends | sed 's/^/  Depends: /'
# Errors and warnings fail; the information lintian gives with --pedantic is shown but does not.
lintian --fail-on error,warning --pedantic --display-info "dist/$deb" 2>/dev/null | sed 's/^/  /' || {
  echo "lintian found errors or warnings in dist/$deb" >&2
  exit 1
}
