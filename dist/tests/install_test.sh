#!/bin/bash
# cmake --install into a staging folder (DESTDIR, prefix /usr): every part in its FHS place,
# the desktop entry and AppStream data valid, and the installed program runs: `gavwis2
# --help` without a display, then the window offscreen on a fresh per-user folder, which
# start-up seeds from share/gavelwise.
#   install_test.sh <build dir> <source dir>
set -eu
build=$1
src=$2
stage=$(mktemp -d /tmp/gw-install-XXXXXX)
trap 'rm -rf "$stage"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR=$stage cmake --install "$build" --prefix /usr > "$stage/install.log" 2>&1 \
    || { cat "$stage/install.log"; fail "cmake --install failed"; }
arch=$(gcc -dumpmachine 2>/dev/null || echo x86_64-linux-gnu)
usr=$stage/usr
id=example.ravenmoor.Gavelwise
for f in bin/gavwis2 \
         share/gavelwise/gw2.mdb share/gavelwise/standard.adt share/gavelwise/logormsm.gif \
         share/gavelwise/GWHeritage.html share/gavelwise/Backgr/stars.png share/gavelwise/Images/seal.png \
         share/gavelwise/Sounds/chime.wav \
         lib/$arch/gavelwise/libcvstretch.so lib/$arch/gavelwise/libcvtally.so \
         lib/$arch/odbc/libquillnet.so lib/$arch/odbc/libquillnetw.so lib/$arch/odbc/libquillnetsetup.so \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png \
         share/doc/gavelwise/copyright share/doc/quillnet-odbc/changelog.gz; do
    [ -f "$usr/$f" ] || fail "missing /usr/$f"
done
if [ -e "$build/bin/quillnet-server" ]; then
    for f in usr/bin/quillnet-server usr/lib/systemd/system/quillnet-server.service \
             etc/quillnet/server.conf.example usr/share/doc/quillnet-server/README.md; do
        [ -f "$stage/$f" ] || fail "missing /$f"
    done
    grep -qx "ExecStart=/usr/bin/quillnet-server --config /etc/quillnet/server.conf" \
        "$usr/lib/systemd/system/quillnet-server.service" || fail "the unit does not name /usr and /etc"
fi
# Nothing of ours outside its place: no program folder in bin, no working copies.
[ -z "$(ls "$usr/bin" | grep -v -x -e gavwis2 -e quillnet-server -e quillnet-ping)" ] \
    || fail "unexpected files in /usr/bin: $(ls "$usr/bin")"
# Installed binaries carry no search path into the build.
for f in "$usr/bin/gavwis2" "$usr/lib/$arch/odbc/libquillnet.so"; do
    ! readelf -d "$f" | grep -q -E 'RPATH|RUNPATH' || fail "$f keeps a library search path"
done
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop entry is not valid"
fi
if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" > "$stage/as.log" 2>&1 \
        || { cat "$stage/as.log"; fail "AppStream metadata is not valid"; }
fi

# The command line, with no display and no per-user folder yet.
home=$stage/home
mkdir -p "$home/.config/gavelwise"
# The daily upgrade check asks a closed local port, never an outside host.
printf '[Gavelwise|Options]\nUpgradeServer=http://127.0.0.1:9\n' > "$home/.config/gavelwise/settings.ini"
run() {
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$stage/run" LANG=C.UTF-8 "$@"
}
mkdir -p "$stage/run" && chmod 700 "$stage/run"
out=$(run "$usr/bin/gavwis2" --help 2>&1) || fail "gavwis2 --help failed: $out"
echo "$out" | grep -q "Commands:" || fail "gavwis2 --help printed: $out"

# The window, offscreen; it closes itself once shown.
set +e
out=$(run QT_QPA_PLATFORM=offscreen GW_SKIP_SPLASH_PAUSE=1 GW_CLOSE_WHEN_SHOWN=1 GW_PROMPT_STDERR=1 \
      timeout 60 "$usr/bin/gavwis2" 2>&1)
status=$?
set -e
[ $status -eq 0 ] || fail "the installed program exited $status: $out"
echo "$out" | grep -q "shown frmItems" || fail "the main window was not shown: $out"
echo "$out" | grep -q -e "^message" -e "not registered" && fail "the program reported a problem: $out"
data=$home/.local/share/gavelwise
for f in gw2.mdb standard.adt logormsm.gif Backgr/stars.png; do
    [ -f "$data/$f" ] || fail "the per-user folder lacks $f"
done
cmp -s "$data/standard.adt" "$src/app/listing/data/standard.adt" || fail "seeded themeset differs"
echo "install layout ok; seeded $(find "$data" -type f | wc -l) files into the per-user folder"
