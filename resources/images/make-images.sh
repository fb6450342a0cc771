#!/bin/sh
# Redraws the program's pictures with ImageMagick: the excavator logo, the
# window icon, the splash picture, and the desktop icon in the icon theme's
# sizes under packaging/icons/. Run from this folder.
set -e
draw_excavator() { # $1 = background, $2 = output, $3 = scale (1 unless given)
  s=${3:-1}
  convert -size $((160 * s))x$((120 * s)) xc:"$1" -fill '#e0a000' -stroke black -strokewidth 2 \
    -draw "scale $s,$s roundrectangle 20,78 110,96 9,9" \
    -fill '#303030' -draw "scale $s,$s circle 32,87 32,80" -draw "scale $s,$s circle 98,87 98,80" \
    -draw "scale $s,$s circle 65,87 65,81" \
    -fill '#e0a000' -draw "scale $s,$s rectangle 30,52 100,78" \
    -draw "scale $s,$s polygon 34,34 64,34 64,52 34,52" -fill '#9cc8e8' -draw "scale $s,$s rectangle 39,38 60,50" \
    -fill '#e0a000' -draw "scale $s,$s polygon 92,56 100,52 128,22 134,28 106,62" \
    -draw "scale $s,$s polygon 126,22 134,20 150,58 142,62" \
    -fill '#707070' -draw "scale $s,$s polygon 138,58 154,56 150,74 132,70" \
    -stroke none -fill '#8a7a50' -draw "scale $s,$s rectangle 0,100 160,120" "$2"
}
draw_excavator '#f4f0dc' Excavator.png
convert Excavator.png -crop 160x104+0+0 +repage -resize 64x64 -background '#f4f0dc' \
  -gravity center -extent 64x64 WindowIcon.png
draw_excavator none excavator-clear.png
convert -size 340x240 gradient:'#bcd8f0'-'#f4f0dc' \( excavator-clear.png -resize 220x165 \) \
  -gravity southwest -geometry +4+0 -composite -fill '#8a7a50' -draw "rectangle 0,226 340,240" Splash.png
rm excavator-clear.png

# The desktop icon: the excavator drawn large on a rounded tile, scaled down
# to each size of the icon theme.
draw_excavator none excavator-large.png 4
convert excavator-large.png -crop 640x400+0+0 +repage -trim +repage -resize 440x440 excavator-large.png
convert -size 512x512 xc:none -fill '#f4f0dc' -stroke '#8a7a50' -strokewidth 16 \
  -draw "roundrectangle 12,12 500,500 72,72" excavator-large.png -gravity center -geometry +0+10 -composite \
  icon-tile.png
for n in 16 22 24 32 48 64 128 256; do
  mkdir -p "../../packaging/icons/${n}x$n"
  convert icon-tile.png -resize "${n}x$n" -depth 8 -strip "../../packaging/icons/${n}x$n/com.vorsholt.Dorvanel.png"
done
rm excavator-large.png icon-tile.png
