#!/usr/bin/env bash
# Records the text a real browser renders for every page of the HTML corpus:
# for each tests/html/corpus/NAME.htm, headless Chromium's
# document.body.outerText goes to NAME.expected.txt (UTF-8, "\n" line breaks).
# The test suite compares Vornel's text with these files, so it needs no
# browser; run this again after adding or changing a page.
#
# Usage: tools/record-browser-text.sh [PAGE.htm ...]   (default: the whole corpus)
#
# Chromium is a tool for this check only, not something Vornel needs: it is
# installed here with apt-get when it is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
corpus="$(cd "$here/../tests/html/corpus" && pwd)"

if ! command -v chromium >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "chromium is missing; run as root to install it, or install the Debian package chromium" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends chromium
fi

pages=()
if [ $# -gt 0 ]; then
  for page in "$@"; do pages+=("$(cd "$(dirname "$page")" && pwd)/$(basename "$page")"); done
else
  for page in "$corpus"/*.htm; do pages+=("$page"); done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One browser start for all pages: a wrapper page loads each page in turn
# into a frame and writes the body's outerText, base64 of its UTF-8, into
# its own DOM, which --dump-dom prints at the end. A page that declares no
# character set is read as UTF-8 (a frame takes its parent's), which is the
# ANSI code page the comparison test uses.
{
  echo '<!DOCTYPE html><html><head><meta charset="utf-8"><title>recording</title></head><body>'
  echo '<pre id="out"></pre><script>'
  echo 'const pages = ['
  for page in "${pages[@]}"; do
    url="file://$(printf '%s' "$page" | sed 's/%/%25/g; s/ /%20/g; s/#/%23/g; s/?/%3F/g')"
    printf '  "%s",\n' "$url"
  done
  cat <<'JS'
];
const out = [];
function base64(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary);
}
function next(i) {
  if (i >= pages.length) {
    document.getElementById('out').textContent = 'BEGIN\n' + out.join('\n') + '\nDONE\n';
    return;
  }
  const frame = document.createElement('iframe');
  frame.style.width = '1024px';
  frame.style.height = '768px';
  frame.onload = () => {
    let line;
    try {
      const body = frame.contentDocument.body;
      line = 'TEXT ' + i + ' ' + base64(body ? body.outerText : '');
    } catch (e) {
      line = 'FAIL ' + i + ' ' + e;
    }
    out.push(line);
    frame.remove();
    next(i + 1);
  };
  frame.src = pages[i];
  document.body.appendChild(frame);
}
next(0);
JS
  echo '</script></body></html>'
} > "$work/wrapper.html"

chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --allow-file-access-from-files \
  --virtual-time-budget=120000 --dump-dom "file://$work/wrapper.html" \
  > "$work/dom.html" 2> "$work/chromium.log" || true

if ! grep -q '^DONE$' "$work/dom.html"; then
  echo "Chromium did not finish the pages; its log:" >&2
  tail -20 "$work/chromium.log" >&2
  exit 1
fi
if grep -q '^FAIL ' "$work/dom.html"; then
  grep '^FAIL ' "$work/dom.html" >&2
  exit 1
fi

chromium --version > "$corpus/recorded-with.txt" 2>/dev/null || true
while read -r tag index encoded; do
  [ "$tag" = TEXT ] || continue
  page="${pages[$index]}"
  expected="${page%.htm}.expected.txt"
  printf '%s' "$encoded" | base64 -d > "$expected"
  echo "recorded $(basename "$expected")"
done < "$work/dom.html"
