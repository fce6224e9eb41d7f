#!/bin/sh
# Writes short H.264 test channels into a folder, for tests and benchmarks:
#   a.mp4, a/index.m3u8  testsrc pattern
#   b.mp4, b/index.m3u8  SMPTE colour bars (tells the two channels apart)
#   short.mp4            one second of testsrc, a channel that ends
#   junk.mp4             random bytes, not a video
# Usage: make_test_streams.sh OUTDIR [SECONDS]
set -eu
out=${1:?usage: make_test_streams.sh OUTDIR [SECONDS]}
secs=${2:-10}
mkdir -p "$out/a" "$out/b"

make_channel() {
    name=$1 source=$2
    # One keyframe a second so a switch never waits long for a picture.
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "$source=size=640x360:rate=25:duration=$secs" \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -an \
        -movflags +faststart "$out/$name.mp4"
    ffmpeg -nostdin -loglevel error -y -i "$out/$name.mp4" -c copy \
        -f hls -hls_time 2 -hls_playlist_type vod \
        -hls_segment_filename "$out/$name/seg%03d.ts" "$out/$name/index.m3u8"
}

make_channel a testsrc
make_channel b smptebars
ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc=size=640x360:rate=25:duration=1" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -an -movflags +faststart "$out/short.mp4"
head -c 65536 /dev/urandom > "$out/junk.mp4"
