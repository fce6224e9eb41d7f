#!/bin/sh
# Writes small test channels told apart by colour, each with sound, for the
# tests of channel changes:
#   red.mp4 green.mp4 blue.mp4   a solid colour, a moving square in the
#                                middle, a sine tone of its own pitch
# Usage: make_colour_channels.sh OUTDIR [SECONDS]
set -eu
out=${1:?usage: make_colour_channels.sh OUTDIR [SECONDS]}
secs=${2:-30}
mkdir -p "$out"

make_channel() {
    name=$1 colour=$2 pitch=$3
    # A key frame a second; the square moves so a frozen picture shows.
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "color=c=$colour:size=320x180:rate=25:duration=$secs" \
        -f lavfi -i "testsrc=size=48x48:rate=25:duration=$secs" \
        -f lavfi -i "sine=frequency=$pitch:sample_rate=44100:duration=$secs" \
        -filter_complex "[0][1]overlay=x='mod(t*120,272)':y=66[v]" -map "[v]" -map 2:a \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -b:a 64k \
        -movflags +faststart "$out/$name.mp4"
}

make_channel red 0xFF0000 440
make_channel green 0x00FF00 550
make_channel blue 0x0000FF 660
