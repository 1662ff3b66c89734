#!/usr/bin/env bash
# Builds the Debian package of Vimlo with CPack and, with --check, tries it
# as a family would get it: the package's fields, file list, permissions,
# launcher and AppStream data checked, and lintian's errors, warnings and
# hardening notes; installed with
# apt into a clean Debian 12 root (made once with debootstrap and kept in
# build-deb/root); started under Xvfb from the launcher's command with a
# fresh home folder (the first-start question answered "Nei takk", Avslutt,
# exit status 0); an earlier program folder
# imported in a second home and, from the terminal, in the first, backed up
# and unpacked into a third home as the README says, and the children found
# there; then removed, which must leave
# the family's data alone. The check takes about four minutes once the root is
# made (debootstrap takes five more); it is not part of the test suite.
#
#   tools/package-deb.sh [--check] [--root DIR] [--display :N] [--build DIR | --deb FILE]
#
# --root DIR   a Debian 12 root to install into (made with debootstrap when missing)
# --display :N the X display number for the check's Xvfb (free; random when not given)
# --deb FILE   check that package, made before, instead of making one
# --build DIR  package that build as it is (the program, its module and the
#              test walker built, configured with -DVIMLO_DEBIAN_PACKAGE=ON)
#              instead of making the Release build in build-deb, installed
#              under /usr
# Run as root (debootstrap, chroot and mount need it). The package lands in
# the build folder, named vimlo_<version>_<arch>.deb.
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
check=0
deb=""
chroot_dir="$root_dir/build-deb/root"
build=""
display=""
while [ $# -gt 0 ]; do
    case "$1" in
        --check) check=1 ;;
        --root) chroot_dir=$(realpath -m "$2"); shift ;;
        --build) build=$(realpath "$2"); shift ;;
        --deb) deb=$(realpath "$2"); shift ;;
        --display) display=$2; shift ;;
        *) echo "usage: $0 [--check] [--root DIR] [--display :N] [--build DIR | --deb FILE]" >&2; exit 2 ;;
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
    # Debian's hardening flags, as a package built by Debian's tools gets them.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cmake -S "$root_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
          -DVIMLO_TESTS=ON -DVIMLO_DEBIAN_PACKAGE=ON \
          -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
          -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
          -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
          -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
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
need lintian lintian

fail() { echo "FAIL: $*" >&2; exit 1; }

# The fields: the libraries from Debian (dpkg-shlibdeps, and OpenSSL, which is
# opened rather than linked) and the font, a maintainer.
depends=$(dpkg-deb --field "$deb" Depends)
for want in libqt6widgets6 libqt6multimedia6 libsodium23 libc6 libssl3 libstemmer0d fonts-sil-andika; do
    grep -q "\b$want\b" <<<"$depends" || fail "Depends names no $want: $depends"
done
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ] || fail "the package has no maintainer"

# The file list: the standard places, and no library but our own module.
# A link is listed as "name -> target"; the name is what counts.
contents=$(dpkg-deb --contents "$deb")
listing=$(awk '{ name = ($(NF-1) == "->") ? $(NF-2) : $NF; print name }' <<<"$contents")
for want in /bin/vimlo /share/vimlo/Symbols/ /share/vimlo/Languages/norsk.language \
            /share/vimlo/Sounds/next.wav /share/vimlo/Fonts/Andika-Regular.ttf \
            /share/applications/no.vimlo.Vimlo.desktop /share/metainfo/no.vimlo.Vimlo.metainfo.xml \
            /share/icons/hicolor/16x16/apps/vimlo.png /share/icons/hicolor/256x256/apps/vimlo.png \
            /share/icons/hicolor/scalable/apps/vimlo.svg /share/doc/vimlo/copyright /share/doc/vimlo/changelog.gz \
            /share/man/man1/vimlo.1.gz /libvimlo_sound.so; do
    grep -q -- "$want" <<<"$listing" || { echo "FAIL: the package has no $want" >&2; exit 1; }
done
bundled=$(grep '\.so' <<<"$listing" | grep -v '/vimlo/libvimlo_sound\.so$' || true)
[ -z "$bundled" ] || fail "bundled libraries: $bundled"
# Owned by root; folders 755, the program 755, every other file 644; the
# only links are the font's, into Debian's fonts-sil-andika.
badowner=$(awk '$2 != "root/root"' <<<"$contents")
[ -z "$badowner" ] || fail "files not owned by root: $badowner"
badmode=$(awk '{ want = "-rw-r--r--"; link = "" }
                $1 ~ /^d/ { want = "drwxr-xr-x" }
                $NF ~ /\/bin\/vimlo$/ { want = "-rwxr-xr-x" }
                $1 ~ /^l/ { want = "lrwxrwxrwx"; link = $NF }
                $1 != want || (link != "" && link !~ /^\.\.\/\.\.\/fonts\/truetype\/andika\/Andika-[A-Za-z]+\.ttf$/) { print }' \
          <<<"$contents")
[ -z "$badmode" ] || fail "files with the wrong permissions, or links elsewhere: $badmode"
workdir=$(mktemp -d)
dpkg-deb --extract "$deb" "$workdir/x"
desktop-file-validate "$(find "$workdir/x" -name no.vimlo.Vimlo.desktop)"
appstreamcli validate --no-net "$(find "$workdir/x" -name no.vimlo.Vimlo.metainfo.xml)" >/dev/null
rm -rf "$workdir"
# Lintian's errors and warnings fail the check, and so do its notes that the
# program was built without Debian's hardening; its other notes are printed
# for a person to read.
lintian --display-info --tag-display-limit 0 "$deb" >"$build/lintian.txt" 2>&1 || true
sed 's/^/lintian: /' "$build/lintian.txt"
! grep -q '^[EW]: ' "$build/lintian.txt" || fail "lintian found errors or warnings (above)"
! grep -q ' hardening-no-' "$build/lintian.txt" || fail "the program is built without hardening (above)"

# A clean Debian 12 root.
if [ ! -x "$chroot_dir/usr/bin/apt-get" ]; then
    debootstrap --variant=minbase bookworm "$chroot_dir" http://deb.debian.org/debian >/dev/null
fi
[ -n "$display" ] || display=":$((90 + RANDOM % 9))"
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
for face in Andika-Regular Andika-Bold; do
    in_root test -f "/usr/share/vimlo/Fonts/$face.ttf" || fail "the font $face is not there in the clean root"
done

# The program is walked by the pointer walker (a test plugin built on QtTest,
# which the package does not need) under Xvfb.
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
mount_in /tmp/.X11-unix /tmp/.X11-unix
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libqt6test6 tar gzip >/dev/null
rm -rf "$chroot_dir/tmp/walker" "$chroot_dir/tmp/check"
cp -r "$build/tests/app/walker/plugins" "$chroot_dir/tmp/walker"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.2; done
# Homes and folders with Norwegian letters and spaces, as families name them.
checkdir=/tmp/check
first="$checkdir/familien Ærø"
school="$checkdir/skolen på Ås"
moved="$checkdir/ny maskin Øst"
old="$checkdir/gamle Vimlo"
mkdir -p "$chroot_dir$first" "$chroot_dir$school" "$chroot_dir$moved" "$chroot_dir$old"
# Runs the installed program as user HOME with walk WALK, the rest as its
# command line; its output lands in $chroot_dir$checkdir/out.
run() {
    local home=$1 walk=$2
    shift 2
    set +e
    in_root env HOME="$home" DISPLAY="$display" ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} \
        QT_PLUGIN_PATH=/tmp/walker QT_QPA_GENERIC_PLUGINS=vimlowalker VIMLO_WALK="$walk" \
        timeout 120 "$@" >"$chroot_dir$checkdir/out"
    status=$?
    set -e
    [ "$status" -eq 0 ] || fail "vimlo in $home ended with $status"
}

# 1. Started as the launcher starts it, in a fresh home: asked once whether
# to import (the walker says no), Avslutt, exit 0; the data in the user's
# data folder. The next start does not ask.
launcher=$(in_root dpkg -L vimlo | grep '/applications/no\.vimlo\.Vimlo\.desktop$')
exec_line=$(sed -n 's/^Exec=//p' "$chroot_dir$launcher")
run "$first" quit $exec_line
grep -q "import offered" "$chroot_dir$checkdir/out" || fail "the first start did not offer to import"
data="$chroot_dir$first/.local/share/vimlo"
[ -s "$data/configuration.vimlo" ] || fail "no configuration in $data"
run "$first" quit $exec_line
! grep -q "import offered" "$chroot_dir$checkdir/out" || fail "the second start offered to import again"

# 2. An earlier program folder with two children, imported in another home:
# the walker picks the first child, Next, Back, Avslutt.
cp -r "$root_dir/data/." "$chroot_dir$old/"
python3 "$root_dir/tools/demo/make-demo-users.py" --pair "$chroot_dir$old" >/dev/null
run "$school" "" vimlo --import "$old"
cmp -s "$chroot_dir$old/userlist.vimlo" "$chroot_dir$school/.local/share/vimlo/userlist.vimlo" ||
    fail "the import did not bring the user list"
# The family of the first home, who said "Nei takk" and ran with no users,
# still brings the children in from the terminal.
run "$first" "" vimlo --import "$old"
cmp -s "$chroot_dir$old/userlist.vimlo" "$chroot_dir$first/.local/share/vimlo/userlist.vimlo" ||
    fail "after Nei takk, the import did not bring the user list"

# 3. Backed up and moved to a new home as the README says; the children are
# there and the first-start question does not come.
in_root env HOME="$school" sh -c 'mkdir -p ~/.config/vimlo &&
    tar czf /tmp/check/vimlo-backup.tar.gz -C ~ .local/share/vimlo .config/vimlo'
in_root env HOME="$moved" sh -c 'tar xzf /tmp/check/vimlo-backup.tar.gz -C ~'
run "$moved" "" vimlo
! grep -q "import offered" "$chroot_dir$checkdir/out" || fail "the restored data folder offered to import"
cmp -s "$chroot_dir$school/.local/share/vimlo/userlist.vimlo" "$chroot_dir$moved/.local/share/vimlo/userlist.vimlo" ||
    fail "the restored user list differs"

# 4. Removing the package leaves every family's data.
before=$(cd "$chroot_dir$checkdir" && find . -type f ! -name out -exec md5sum {} + | sort)
in_root dpkg --purge vimlo >/dev/null
! in_root sh -c 'command -v vimlo' >/dev/null || fail "vimlo is still installed"
[ ! -e "$chroot_dir/usr/share/vimlo" ] || fail "/usr/share/vimlo is still there"
after=$(cd "$chroot_dir$checkdir" && find . -type f ! -name out -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "removing the package changed the family's data"
echo "package check: 1 passed, 0 failed"
