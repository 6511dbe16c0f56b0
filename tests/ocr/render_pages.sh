#!/usr/bin/env bash
# Renders the scanned pages that the Windows engine's tests read (with
# ImageMagick, on Linux, before the tests under Wine start): the text of
# each pages/LANGUAGE.txt, set at 300 dots per inch, in the formats and
# variants a scanner writes. Each page is named LANGUAGE-VARIANT.EXT, each
# VARIANT with its format, so that no two texts share a name.
#   render_pages.sh OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$1"
rm -rf "$out"
mkdir -p "$out"

# render TEXT_FILE PAPER INK TARGET [convert's options for the rendered page...]
render() {
  local text="$1" paper="$2" ink="$3" target="$4"
  shift 4
  convert -density 300 -units PixelsPerInch -background "$paper" -fill "$ink" -font DejaVu-Sans \
    -pointsize 12 "label:$(cat "$text")" -bordercolor "$paper" -border 60 -alpha remove -alpha off \
    "$@" "$target"
}

for text in "$here"/pages/*.txt; do
  language="$(basename "$text" .txt)"
  grey=(-type Grayscale -depth 8)
  render "$text" white black "$out/$language-png.png" "${grey[@]}"
  render "$text" white black "$out/$language-tif.tif" "${grey[@]}" -compress LZW
  render "$text" white black "$out/$language-jpg.jpg" "${grey[@]}" -quality 75
  render "$text" white black "$out/$language-bmp.bmp" "${grey[@]}" -compress None
  render "$text" white black "$out/$language-16-bit-tif.tif" -type Grayscale -depth 16 -compress Zip
  render "$text" white black "$out/$language-bit-fields-bmp.bmp" -type TrueColor -define bmp:subtype=RGB565
  render "$text" white black "$out/$language-cmyk-jpg.jpg" -colorspace CMYK -quality 90
  render "$text" "#a0a0a0" "#484848" "$out/$language-speckled-png.png" -type TrueColor -attenuate 0.6 +noise Impulse
done
