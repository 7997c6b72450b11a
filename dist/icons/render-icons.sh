#!/bin/sh
# Renders the PNG sizes of the program icon from gavelwise.svg with headless Chromium.
# Run from this folder after changing the SVG; the PNGs are kept in the repository.
set -e
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp gavelwise.svg "$tmp/"
for s in 16 24 32 48 64 128 256; do
    printf '<html><body style="margin:0;background:transparent"><img src="gavelwise.svg" width="%s" height="%s" style="display:block"></body></html>' \
        "$s" "$s" > "$tmp/icon.html"
    chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --default-background-color=00000000 \
        --window-size="$s,$s" --screenshot="$PWD/gavelwise-$s.png" "file://$tmp/icon.html" >/dev/null 2>&1
done
