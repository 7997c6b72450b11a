#!/bin/bash
# A picture of the main window with a few sample items, taken under Xvfb:
#   tools/screenshot.sh [BUILD_DIR] [OUT.png]
set -euo pipefail
build=${1:-build}
out=$(realpath -m "${2:-doc/main-window.png}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/bin/." "$work/"
rm -f "$work/gw2.mdb"
cp "$build/app/items/gw2.mdb" "$work/gw2.mdb"
convert -size 320x240 gradient:'#e8d8b0'-'#8a6a3a' -fill '#3a2a10' -draw 'circle 160,120 160,60' \
    -fill '#f0e6c8' -draw 'rectangle 150,40 170,200' "$work/lamp.jpg"
sqlite3 "$work/gw2.mdb" <<SQL
INSERT INTO Items (EbayID, Category, ShortDescription, Description, Picture1Path, Reserve, MinBid, Cost,
                   DateAuctionStarted, DateAuctionEnds, Active, LastPrice, LastChecked)
VALUES ('1234567890', 'Antiques:Lamps', 'Brass needle lamp, 1920s',
        'A genuine brass needle lamp from the 1920s. Rewired, works well. Small dent at the base, see the pictures.',
        '$work/lamp.jpg', 250000, 100000, 400000, '2026-12-01T10:00:00', '2026-12-08T10:00:00', 1, 175000,
        '2026-12-05T18:30:00'),
       ('', '', 'Oak writing box', 'Small oak writing box with brass corners.', '', 0, 50000, 120000,
        NULL, NULL, 1, 0, NULL),
       ('987654321', 'Collectibles:Postcards', 'Twelve seaside postcards', 'Unused, 1950s.', '', 0, 10000, 20000,
        '2026-11-20T09:00:00', '2026-11-30T09:00:00', 0, 125000, '2026-11-30T09:05:00');
SQL
export XDG_CONFIG_HOME="$work/config" GW_INSTANCE_LOCK="$work/lock" GW_SKIP_SPLASH_PAUSE=1 GW_SCREENSHOT="$out"
mkdir -p "$XDG_CONFIG_HOME/gavelwise"
# GW_SHOT_WIDTH / GW_SHOT_HEIGHT: the window's size in twips (the designed size by default).
printf '[Gavelwise|Maint]\nUpgradeAlways=0\n[Gavelwise|Options]\nMainFormWidth=%s\nMainFormHeight=%s\n' \
    "${GW_SHOT_WIDTH:-11880}" "${GW_SHOT_HEIGHT:-5385}" > "$XDG_CONFIG_HOME/gavelwise/settings.ini"
xvfb-run -a -s "-screen 0 1280x900x24" "$work/gavwis2"
echo "saved $out"
