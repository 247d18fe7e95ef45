#!/usr/bin/env bash
# Draws the program's icon (assets/vornic.svg) as PNG files of every size the tray and the desktop use.
# Run once after changing the picture; the PNG files are committed. Needs Debian's chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 22 24 32 48 64 128 256; do
  cat > "$tmp/icon.html" <<HTML
<!doctype html><html><body style="margin:0;background:transparent">
<img src="file://$here/vornic.svg" width="$size" height="$size" style="display:block">
</body></html>
HTML
  chromium --headless=new --no-sandbox --disable-gpu --hide-scrollbars --default-background-color=00000000 \
    --window-size="$size,$size" --screenshot="$here/icons/vornic-$size.png" "file://$tmp/icon.html" >/dev/null 2>&1
  echo "icons/vornic-$size.png"
done
# The Windows icon (the resource of every Windows executable): the Windows sizes in one .ico, the large
# one PNG-compressed (icotool from icoutils).
icotool -c -o "$here/icons/vornic.ico" "$here"/icons/vornic-{16,24,32,48,64}.png -r "$here/icons/vornic-256.png"
echo "icons/vornic.ico"
