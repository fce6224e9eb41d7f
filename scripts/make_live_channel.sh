#!/bin/sh
# Writes a test channel for the live television controls into a folder:
#   live/seg000.ts ...   2-second MPEG-TS segments of one continuous stream
#                        whose grey level tells the second it shows
#                        ((second mod 32) * 8), with two audio tracks:
#                        German at 440 Hz and English at 880 Hz
#   subtitled.mkv        the same with a German subtitle track
# A test serves the segments as a live playlist of its own.
# Usage: make_live_channel.sh OUTDIR [SECONDS]
set -eu
out=${1:?usage: make_live_channel.sh OUTDIR [SECONDS]}
secs=${2:-60}
mkdir -p "$out/live"

ffmpeg -nostdin -loglevel error -y \
    -f lavfi -i "color=c=black:size=160x90:rate=25:duration=$secs,geq=lum='mod(floor(T),32)*8':cb=128:cr=128" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$secs" \
    -f lavfi -i "sine=frequency=880:sample_rate=48000:duration=$secs" \
    -map 0:v -map 1:a -map 2:a \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -b:a 48k \
    -metadata:s:a:0 language=deu -metadata:s:a:1 language=eng \
    -f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename "$out/live/seg%03d.ts" "$out/live/vod.m3u8"

# One cue a second for the subtitle track.
i=0
: > "$out/subs.srt"
while [ "$i" -lt "$secs" ]; do
    printf '%d\n00:%02d:%02d,000 --> 00:%02d:%02d,900\nUntertitel %d\n\n' $((i + 1)) $((i / 60)) $((i % 60)) $((i / 60)) $((i % 60)) "$i" >> "$out/subs.srt"
    i=$((i + 1))
done
ffmpeg -nostdin -loglevel error -y -i "$out/live/vod.m3u8" -i "$out/subs.srt" \
    -map 0 -map 1 -c copy -c:s srt -metadata:s:a:0 language=deu -metadata:s:a:1 language=eng \
    -metadata:s:s:0 language=deu "$out/subtitled.mkv"
