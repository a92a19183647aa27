#!/usr/bin/env bash
# Runs the whole test command (scripts/test.sh) on another Debian release, in a root of its own:
#
#   sudo bash scripts/test-release.sh trixie [--user]
#
# The root is a minbase debootstrap of CODENAME from the archive this machine's apt uses, kept in
# /var/cache/fibwright/CODENAME-root between runs (made afresh when it is older than
# FIB_ROOT_MAX_DAYS days, 14 by default, cannot run its own shell or was left half installed).
# Into it go the repository's committed tree (HEAD, as a fresh clone would have it: no build
# folders, nothing uncommitted) and the packages, through the project's own install step with
# the network. The installed packages stay in the cached root, so a second run downloads nothing.
# The test command then runs in a private network namespace with only its loopback up, so that
# the X displays its suites pick cannot meet an X server elsewhere on the machine, and on displays
# and ports of its own (FIB_TEST_DISPLAYS, 200-299 unless set; the machine's own run takes
# 100-199), so that it may run beside a run of the test command on the machine. With --user it
# runs as a normal user of the root who may use sudo, as someone who cloned the repository would.
#
# Needs root, debootstrap, unshare and ip (util-linux, iproute2). Exits with the test command's
# status.
set -euo pipefail
# All of it is read before any of it runs, so that a change to this file mid-run does not reach it.
{
cd "$(dirname "$0")/.."
repo=$PWD

codename=${1:?usage: test-release.sh CODENAME [--user]}
as_user=0
[ "${2:-}" = "--user" ] && as_user=1
[ "$(id -u)" -eq 0 ] || { echo "test-release.sh: needs root (debootstrap, chroot, mounts)" >&2; exit 2; }
for tool in debootstrap unshare ip chroot git; do
  command -v "$tool" >/dev/null || { echo "test-release.sh: $tool is missing" >&2; exit 2; }
done

cache=${FIB_ROOT_CACHE:-/var/cache/fibwright}
root=$cache/$codename-root
max_days=${FIB_ROOT_MAX_DAYS:-14}
stamp=$root/.fibwright-root

# The Debian archive this machine's apt uses: the first URI of a deb822 stanza or a one-line
# entry that is not the security archive.
archive_uri() {
  local f uri=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk 'tolower($1)=="uris:" { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk '$1=="deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /=/ && $i !~ /\]$/) { if ($i !~ /security/) print $i; exit } }' "$f" | head -n1)
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  echo "test-release.sh: no Debian archive found in /etc/apt" >&2
  return 1
}

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
}
mount_root() {
  local dir=$1
  mount -t proc proc "$dir/proc" && mounted+=("$dir/proc")
  mount -t sysfs sys "$dir/sys" && mounted+=("$dir/sys")
  mount --bind /dev "$dir/dev" && mounted+=("$dir/dev")
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$dir/dev/pts" && mounted+=("$dir/dev/pts")
  mount -t tmpfs -o mode=1777 shm "$dir/dev/shm" && mounted+=("$dir/dev/shm")
  # A chroot's /dev/ptmx must be the one of its own devpts instance.
  mount --bind "$dir/dev/pts/ptmx" "$dir/dev/ptmx" && mounted+=("$dir/dev/ptmx")
}
trap unmount_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fresh_enough() {
  [ -f "$stamp" ] || return 1
  [ -z "$(find "$stamp" -mtime +"$max_days")" ] || return 1
  chroot "$root" /bin/sh -c 'exit 0' 2>/dev/null || return 1
  # An install that was cut short leaves packages half set up.
  [ -z "$(chroot "$root" dpkg --audit 2>&1)" ] || return 1
}

src=/home/fibwright/src
displays=${FIB_TEST_DISPLAYS:-200-299}

# The mounts are made in a mount namespace of this run's own, so that none of them can reach the
# machine's mount table, and all of them go when the run ends, however it ends.
stage() {
  mount_root "$root"
  user_run=(env HOME=/root)
  if [ $as_user = 1 ]; then
    chroot "$root" /bin/sh -c 'command -v sudo >/dev/null' ||
      chroot "$root" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends sudo >/dev/null
    chroot "$root" /bin/sh -c 'id fibwright >/dev/null 2>&1 || useradd -m -s /bin/bash fibwright
      echo "fibwright ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/fibwright'
    chroot "$root" chown -R fibwright: /home/fibwright
    # A login as that user: its own environment, PATH and umask, as a desktop session gives it.
    user_run=(runuser -l fibwright -c)
  else
    user_run=(env HOME=/root bash -c)
  fi

  echo "== Installing the packages through scripts/install-deps.sh --test"
  local t=$(date +%s)
  chroot "$root" "${user_run[@]}" "cd $src && bash scripts/install-deps.sh --test"
  echo "install_seconds=$(($(date +%s) - t))" >"$root/tmp/fibwright-times"

  echo "== The test command in $codename, in a private network namespace"
  t=$(date +%s)
  local status=0
  unshare --net /bin/sh -c 'ip link set lo up && exec chroot "$0" "$@"' "$root" \
    "${user_run[@]}" "cd $src && FIB_TEST_DISPLAYS=$displays bash scripts/test.sh" || status=$?
  echo "test_seconds=$(($(date +%s) - t))" >>"$root/tmp/fibwright-times"
  unmount_all
  return $status
}
if [ "${FIB_RELEASE_STAGE:-}" = 1 ]; then
  stage
  exit
fi

t0=$(date +%s)
if ! fresh_enough; then
  uri=$(archive_uri)
  echo "== Bootstrapping $codename from $uri into $root"
  tmp=$cache/$codename-root.new
  rm -rf "$tmp" && mkdir -p "$cache"
  debootstrap --variant=minbase "$codename" "$tmp" "$uri" >"$cache/$codename-debootstrap.log" 2>&1 ||
    { tail -n 30 "$cache/$codename-debootstrap.log" >&2; echo "test-release.sh: debootstrap failed" >&2; exit 1; }
  echo "$codename $uri" >"$tmp/.fibwright-root"
  # The packages an earlier root downloaded serve the new one where their versions still hold.
  find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec mv -t "$tmp/var/cache/apt/archives" {} + 2>/dev/null || true
  rm -rf "$root" && mv "$tmp" "$root"
fi
t1=$(date +%s)

# The committed tree, afresh each run: no build folder of an earlier run survives, nor what an
# earlier run's suites left in the root's /tmp (a failed print suite keeps its folder there).
find "$root/tmp" -mindepth 1 -delete
rm -rf "$root$src"
mkdir -p "$root$src"
git -C "$repo" archive HEAD | tar -x -C "$root$src"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

rm -f "$root/tmp/fibwright-times"
status=0
FIB_RELEASE_STAGE=1 unshare --mount --propagation private bash "$repo/scripts/test-release.sh" "$@" || status=$?
install_s=$(sed -n 's/^install_seconds=//p' "$root/tmp/fibwright-times" 2>/dev/null || true)
test_s=$(sed -n 's/^test_seconds=//p' "$root/tmp/fibwright-times" 2>/dev/null || true)
echo "== $codename: bootstrap $((t1 - t0)) s, install ${install_s:-?} s, test ${test_s:-?} s; root $(du -sh --one-file-system "$root" | cut -f1); status $status"
exit $status
}
