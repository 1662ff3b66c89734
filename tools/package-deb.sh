#!/usr/bin/env bash
# Builds the Debian package of Vimlo with CPack and, with --check, tries it
# as a family would get it: installed with apt into a clean Debian 12 root
# (made once with debootstrap and kept in build-deb/root), started under Xvfb
# with a fresh home folder and quit with Avslutt (exit status 0), then
# removed, which must leave the family's data alone.
#
#   tools/package-deb.sh [--check] [--root DIR] [--build DIR | --deb FILE]
#
# --root DIR   a Debian 12 root to install into (made with debootstrap when missing)
# --deb FILE   check that package, made before, instead of making one
# --build DIR  package that build as it is (the program, its module and the
#              test walker built) instead of making the Release build in
#              build-deb, installed under /usr
# Run as root (debootstrap, chroot and mount need it). The package lands in
# the build folder, named vimlo_<version>_<arch>.deb.
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
check=0
deb=""
chroot_dir="$root_dir/build-deb/root"
build=""
while [ $# -gt 0 ]; do
    case "$1" in
        --check) check=1 ;;
        --root) chroot_dir=$(realpath -m "$2"); shift ;;
        --build) build=$(realpath "$2"); shift ;;
        --deb) deb=$(realpath "$2"); shift ;;
        *) echo "usage: $0 [--check] [--root DIR] [--build DIR | --deb FILE]" >&2; exit 2 ;;
    esac
    shift
done

"$root_dir/tools/setup.sh"
if [ -n "$deb" ]; then
    build=$(dirname "$deb")
elif [ -z "$build" ]; then
    build="$root_dir/build-deb"
    # The tests stay on so that the pointer walker (a test plugin) can press
    # Avslutt in the check; only the program, its module and the walker are built.
    cmake -S "$root_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
          -DVIMLO_TESTS=ON >/dev/null
    cmake --build "$build" --target vimlo vimlo_sound vimlo_walker
fi
if [ -z "$deb" ]; then
    rm -f "$build"/vimlo_*.deb
    (cd "$build" && cpack -G DEB >/dev/null)
    deb=$(ls "$build"/vimlo_*.deb)
fi
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends

[ "$check" -eq 1 ] || exit 0

# What the check uses, from Debian.
need() { command -v "$2" >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$1" >/dev/null; }
need desktop-file-utils desktop-file-validate
need appstream appstreamcli
need debootstrap debootstrap
need xvfb Xvfb

# The file list: the standard places, and no library but our own module.
listing=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for want in /bin/vimlo /share/vimlo/Symbols/ /share/vimlo/Languages/norsk.language \
            /share/vimlo/Sounds/next.wav /share/vimlo/Fonts/Andika-Regular.ttf \
            /share/applications/no.vimlo.Vimlo.desktop /share/metainfo/no.vimlo.Vimlo.metainfo.xml \
            /share/icons/hicolor/16x16/apps/vimlo.png /share/icons/hicolor/256x256/apps/vimlo.png \
            /share/icons/hicolor/scalable/apps/vimlo.svg /share/doc/vimlo/copyright /libvimlo_sound.so; do
    grep -q -- "$want" <<<"$listing" || { echo "FAIL: the package has no $want" >&2; exit 1; }
done
bundled=$(grep '\.so' <<<"$listing" | grep -v '/vimlo/libvimlo_sound\.so$' || true)
[ -z "$bundled" ] || { echo "FAIL: bundled libraries: $bundled" >&2; exit 1; }
workdir=$(mktemp -d)
dpkg-deb --extract "$deb" "$workdir/x"
desktop-file-validate "$(find "$workdir/x" -name no.vimlo.Vimlo.desktop)"
appstreamcli validate --no-net "$(find "$workdir/x" -name no.vimlo.Vimlo.metainfo.xml)" >/dev/null
rm -rf "$workdir"

# A clean Debian 12 root.
if [ ! -x "$chroot_dir/usr/bin/apt-get" ]; then
    debootstrap --variant=minbase bookworm "$chroot_dir" http://deb.debian.org/debian >/dev/null
fi
display=":$((90 + RANDOM % 9))"
mounts=()
cleanup() {
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[$i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
mount_in() { mkdir -p "$chroot_dir$2"; mount --bind "$1" "$chroot_dir$2"; mounts+=("$chroot_dir$2"); }
mount -t proc proc "$chroot_dir/proc"; mounts+=("$chroot_dir/proc")
mount_in /dev /dev
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
in_root() { chroot "$chroot_dir" env -i PATH=/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

in_root dpkg --purge vimlo >/dev/null 2>&1 || true
cp "$deb" "$chroot_dir/tmp/vimlo.deb"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/vimlo.deb >/dev/null
in_root dpkg -s vimlo | grep -q "Status: install ok installed"

# Start it as the launcher does, in a fresh home, under Xvfb; the walker
# presses Avslutt.
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
mount_in /tmp/.X11-unix /tmp/.X11-unix
# The walker is a test plugin built on QtTest, which the package does not need.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libqt6test6 >/dev/null
rm -rf "$chroot_dir/tmp/walker" "$chroot_dir/tmp/home"
cp -r "$build/tests/app/walker/plugins" "$chroot_dir/tmp/walker"
mkdir -p "$chroot_dir/tmp/home"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.2; done
launcher=$(in_root dpkg -L vimlo | grep '/applications/no\.vimlo\.Vimlo\.desktop$')
exec_line=$(sed -n 's/^Exec=//p' "$chroot_dir$launcher")
set +e
in_root env HOME=/tmp/home DISPLAY="$display" ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} QT_PLUGIN_PATH=/tmp/walker QT_QPA_GENERIC_PLUGINS=vimlowalker \
    VIMLO_WALK=quit timeout 120 $exec_line
status=$?
set -e
[ "$status" -eq 0 ] || { echo "FAIL: the installed program ended with $status" >&2; exit 1; }
data="$chroot_dir/tmp/home/.local/share/vimlo"
[ -s "$data/configuration.vimlo" ] || { echo "FAIL: no configuration in $data" >&2; exit 1; }

# Removing the package leaves the family's data.
in_root dpkg --purge vimlo >/dev/null
! in_root sh -c 'command -v vimlo' >/dev/null || { echo "FAIL: vimlo is still installed" >&2; exit 1; }
[ -s "$data/configuration.vimlo" ] || { echo "FAIL: removing the package took the data" >&2; exit 1; }
echo "package check: 1 passed, 0 failed"
