#!/bin/bash
# The Debian packages of `make package`: installed with dpkg -i into a throwaway root (an
# overlay of this system in a private mount namespace, so nothing here changes), where the
# driver must be registered with odbcinst, the server unit installed but not enabled, and the
# program must run; purging the driver package unregisters it. Without overlays and mount
# namespaces, the packages' file lists are checked instead. lintian, when present, must
# report no errors.
#   deb_test.sh <build dir>          exit 77 (skipped) when the packages are not built
set -eu
build=$1
fail() { echo "package test: $*" >&2; exit 1; }
shopt -s nullglob
debs=("$build"/gavelwise_*.deb "$build"/quillnet-odbc_*.deb "$build"/quillnet-server_*.deb)
if [ ${#debs[@]} -ne 3 ]; then
    echo "package test: skipped, the packages are not built (run: make package)"
    exit 77
fi
for d in "${debs[@]}"; do
    if [ "$build/bin/gavwis2" -nt "$d" ]; then
        echo "package test: skipped, $d is older than the build (run: make package)"
        exit 77
    fi
done
arch=$(dpkg --print-architecture)
multi=$(gcc -dumpmachine 2>/dev/null || echo x86_64-linux-gnu)

# Every package: a short description, its dependencies, and its files where they belong.
contents() { dpkg-deb --contents "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
expect() { # package-file path...
    local deb=$1; shift
    local list; list=$(contents "$deb")
    for p in "$@"; do
        echo "$list" | grep -qx -- "$p" || fail "$(basename "$deb") lacks $p"
    done
}
for d in "${debs[@]}"; do
    desc=$(dpkg-deb --field "$d" Description | head -1)
    [ -n "$desc" ] && [ ${#desc} -le 80 ] || fail "$(basename "$d"): bad short description \"$desc\""
    [ -n "$(dpkg-deb --field "$d" Depends)" ] || fail "$(basename "$d") has no dependencies"
done
expect "$build"/gavelwise_*.deb /usr/bin/gavwis2 /usr/share/gavelwise/gw2.mdb /usr/share/gavelwise/standard.adt \
    /usr/lib/$multi/gavelwise/libcvstretch.so /usr/lib/$multi/gavelwise/libcvtally.so \
    /usr/share/applications/example.ravenmoor.Gavelwise.desktop \
    /usr/share/metainfo/example.ravenmoor.Gavelwise.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/example.ravenmoor.Gavelwise.svg /usr/share/doc/gavelwise/copyright
expect "$build"/quillnet-odbc_*.deb /usr/lib/$multi/odbc/libquillnet.so /usr/lib/$multi/odbc/libquillnetw.so \
    /usr/lib/$multi/odbc/libquillnetsetup.so /usr/share/doc/quillnet-odbc/copyright
expect "$build"/quillnet-server_*.deb /usr/bin/quillnet-server /etc/quillnet/server.conf.example \
    /usr/lib/systemd/system/quillnet-server.service
dpkg-deb --ctrl-tarfile "$build"/quillnet-odbc_*.deb | tar -t | grep -q postinst || fail "quillnet-odbc has no postinst"

if command -v lintian > /dev/null; then
    out=$(lintian --fail-on error "${debs[@]}" 2>&1) || fail "lintian: $out"
    echo "$out" | grep -q '^E:' && fail "lintian: $out"
    echo "lintian: no errors ($(echo "$out" | grep -c '^W:') warnings)"
fi

# A throwaway root: this system's files under an overlay that takes every write.
tmp=$(mktemp -d /tmp/gw-deb-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/upper" "$tmp/work" "$tmp/root"
cp "${debs[@]}" "$tmp/"
cat > "$tmp/inside.sh" <<'INSIDE'
set -eu
root=$1 tmp=$2
mount -t overlay overlay -o "lowerdir=/,upperdir=$tmp/upper,workdir=$tmp/work" "$root"
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mkdir -p "$root/debs" && cp "$tmp"/*.deb "$root/debs/"
chroot "$root" /bin/sh -eu -c '
    fail() { echo "in the throwaway root: $*" >&2; exit 1; }
    dpkg -i /debs/*.deb > /debs/dpkg.log 2>&1 || { cat /debs/dpkg.log; fail "dpkg -i failed"; }
    odbcinst -q -d -n "Quill Net Internet Driver" | grep -q "^Driver=/usr/lib/.*/odbc/libquillnet.so" \
        || fail "the driver is not registered: $(odbcinst -q -d -n "Quill Net Internet Driver" 2>&1)"
    odbcinst -q -d -n "Quill Net Unicode" > /dev/null || fail "the Unicode driver is not registered"
    [ -f /usr/lib/systemd/system/quillnet-server.service ] || fail "no server unit"
    ! ls /etc/systemd/system/*.wants/quillnet-server.service > /dev/null 2>&1 || fail "the server unit is enabled"
    HOME=/tmp/home XDG_RUNTIME_DIR=/tmp gavwis2 --help | grep -q "Commands:" || fail "gavwis2 --help"
    mkdir -p /tmp/home/.config/gavelwise
    printf "[Gavelwise|Options]\nUpgradeServer=http://127.0.0.1:9\n" > /tmp/home/.config/gavelwise/settings.ini
    out=$(HOME=/tmp/home XDG_RUNTIME_DIR=/tmp QT_QPA_PLATFORM=offscreen GW_SKIP_SPLASH_PAUSE=1 \
          GW_CLOSE_WHEN_SHOWN=1 GW_PROMPT_STDERR=1 timeout 60 gavwis2 2>&1) || fail "the program failed: $out"
    echo "$out" | grep -q "shown frmItems" || fail "the program did not start: $out"
    ! echo "$out" | grep -q "not registered" || fail "the program misses its controls: $out"
    [ -f /tmp/home/.local/share/gavelwise/gw2.mdb ] || fail "no per-user folder"
    dpkg --purge quillnet-odbc > /debs/purge.log 2>&1 || { cat /debs/purge.log; fail "purge failed"; }
    ! odbcinst -q -d -n "Quill Net Internet Driver" > /dev/null 2>&1 || fail "the driver is still registered"
    dpkg --purge gavelwise quillnet-server > /debs/purge.log 2>&1 || { cat /debs/purge.log; fail "purge failed"; }
    [ ! -e /usr/bin/gavwis2 ] || fail "gavwis2 left after purge"
'
INSIDE
if [ "$(id -u)" -eq 0 ] && timeout 10 unshare -m sh -c \
        "mount -t overlay overlay -o lowerdir=/,upperdir=$tmp/upper,workdir=$tmp/work $tmp/root" 2> /dev/null; then
    rm -rf "$tmp/upper" "$tmp/work" && mkdir -p "$tmp/upper" "$tmp/work"
    timeout 240 unshare -m --propagation private bash "$tmp/inside.sh" "$tmp/root" "$tmp" \
        || fail "installing the packages in a throwaway root failed"
    echo "packages installed, ran and purged in a throwaway root"
else
    echo "package test: no throwaway root here (needs root and overlay mounts); checked the file lists only"
fi
