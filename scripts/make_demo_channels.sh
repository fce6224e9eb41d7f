#!/bin/sh
# Writes the demo channels served by live_hls_server.py into a folder:
#   channels.tsv        id, title, country, favourite mark and colour (RRGGBB),
#                       one channel a line
#   <id>/seg0..2.ts     three 2-second MPEG-TS segments, the channel's loop,
#                       each starting with a key frame
#   <id>/index.m3u8     their durations
#   .complete           written last; a folder without it is remade
# Each channel is a plain colour with its name drawn on it (when the drawtext
# filter is there) and a bar moving along the bottom, 320x180 at 25 frames a
# second, so the whole set takes seconds to make on two cores.
#
# --bench makes the eight channels of the zap benchmark instead: 1280x720,
# the middle of the picture a saturated colour of the channel's own (read
# back from the screen to tell which channel shows), a band of moving noise
# at the bottom so that a segment weighs and decodes like a real channel's
# (3 Mbit/s, constant), and a tone of the channel's own pitch.
# Usage: make_demo_channels.sh [--bench] OUTDIR
set -eu
profile=demo
if [ "${1:-}" = "--bench" ]; then
    profile=bench
    shift
fi
out=${1:?usage: make_demo_channels.sh [--bench] OUTDIR}
mkdir -p "$out"
rm -f "$out/.complete"

# id  colour  title  country  favourite
channels='harbour-news	1f5f8b	Harbour News	Norway	1
fjord-sport	2e8b57	Fjord Sport	Norway
aurora-docs	5b3f8c	Aurora Docs	Norway
nordlys-kids	c05a1a	Nordlys Kids	Norway
bergen-music	8b1f4f	Bergen Music	Norway
andes-uno	a0522d	Andes Uno	Chile	1
pacifico-tv	1e6fa8	Pacifico TV	Chile
valparaiso-live	6b8e23	Valparaiso Live	Chile
atacama-cine	8b6914	Atacama Cine	Chile
sur-deportes	2f4f4f	Sur Deportes	Chile
sakura-music	c71585	Sakura Music	Japan
kanto-kids	ff8c00	Kanto Kids	Japan
hokkaido-nature	228b22	Hokkaido Nature	Japan
osaka-comedy	b8860b	Osaka Comedy	Japan
tokyo-business	483d8b	Tokyo Business	Japan
savanna-one	cd853f	Savanna One	Kenya
rift-valley-tv	556b2f	Rift Valley TV	Kenya
mombasa-coast	008b8b	Mombasa Coast	Kenya
nairobi-sports	b22222	Nairobi Sports	Kenya
maple-news	8b0000	Maple News	Canada
prairie-weather	4682b4	Prairie Weather	Canada
yukon-outdoors	3c7a3c	Yukon Outdoors	Canada
lakeside-cooking	9a5c2e	Lakeside Cooking	Canada
northern-lights	191970	Northern Lights	Canada'
if [ "$profile" = bench ]; then
    # Colours at least 128 apart in some component from each other and far
    # from the black the video surface shows between channels.
    channels='zap-red	ff0000	Zap Red	Bench
zap-green	00ff00	Zap Green	Bench
zap-blue	0000ff	Zap Blue	Bench
zap-yellow	ffff00	Zap Yellow	Bench
zap-magenta	ff00ff	Zap Magenta	Bench
zap-cyan	00ffff	Zap Cyan	Bench
zap-orange	ff8000	Zap Orange	Bench
zap-violet	8000ff	Zap Violet	Bench'
fi

font=""
if ffmpeg -hide_banner -filters 2>/dev/null | grep -q ' drawtext '; then
    font=$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)
    [ -f "$font" ] || font=$(find /usr/share/fonts -name '*.ttf' 2>/dev/null | head -1)
fi

make_channel() {
    id=$1 colour=$2 title=$3 country=$4
    mkdir -p "$out/$id"
    bar="drawbox=x='mod(t*60\,w+48)-48':y=ih-24:w=48:h=10:color=white@0.85:t=fill"
    filters=$bar
    if [ -n "$font" ]; then
        # Titles come from the list above: letters and spaces only.
        filters="$bar,drawtext=fontfile=$font:text='$title':fontcolor=white:fontsize=26:x=(w-tw)/2:y=(h-th)/2-14:box=1:boxcolor=black@0.35:boxborderw=8"
        filters="$filters,drawtext=fontfile=$font:text='$country':fontcolor=white@0.85:fontsize=15:x=(w-tw)/2:y=h/2+22"
    fi
    # A key frame every 2 s and no scene-cut ones, so that each segment
    # starts with one and the loop is exactly three segments of 50 frames.
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=0x$colour:s=320x180:r=25:d=6" \
        -vf "$filters" -c:v libx264 -preset ultrafast -threads 1 -pix_fmt yuv420p \
        -g 50 -keyint_min 50 -sc_threshold 0 -force_key_frames 'expr:gte(t,n_forced*2)' -bf 0 -an \
        -f hls -hls_time 2 -hls_list_size 0 -hls_playlist_type vod \
        -hls_segment_filename "$out/$id/seg%d.ts" "$out/$id/index.m3u8"
}

make_bench_channel() {
    id=$1 colour=$2 title=$3 pitch=$5
    mkdir -p "$out/$id"
    # The colour fills the top 560 rows (the title small in a corner); the
    # noise band and a moving bar below it.
    picture="[1:v]noise=alls=40:allf=t+u,drawbox=x='mod(t*240\,w+160)-160':y=20:w=160:h=30:color=white:t=fill[band];[0:v][band]overlay=0:560"
    if [ -n "$font" ]; then
        picture="$picture,drawtext=fontfile=$font:text='$title':fontcolor=white:fontsize=28:x=24:y=20"
    fi
    # MPEG audio frames are 1152 samples: 6 s at 48 kHz are exactly 250 of
    # them, so the sound loops without a gap or an overlap, as the picture
    # does (AAC's 1024-sample frames and priming would not). Key frames
    # as above.
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "color=c=0x$colour:s=1280x720:r=25:d=6" \
        -f lavfi -i "color=c=0x808080:s=1280x160:r=25:d=6" \
        -f lavfi -i "sine=frequency=$pitch:sample_rate=48000:duration=6" \
        -filter_complex "${picture}[v]" -map "[v]" -map 2:a \
        -c:v libx264 -preset ultrafast -threads 1 -pix_fmt yuv420p \
        -b:v 3000k -minrate 3000k -maxrate 3000k -bufsize 1500k -x264-params nal-hrd=cbr \
        -g 50 -keyint_min 50 -sc_threshold 0 -force_key_frames 'expr:gte(t,n_forced*2)' -bf 0 \
        -c:a mp2 -b:a 128k -ac 2 \
        -f hls -hls_time 2 -hls_list_size 0 -hls_playlist_type vod \
        -hls_segment_filename "$out/$id/seg%d.ts" "$out/$id/index.m3u8"
}

: >"$out/channels.tsv.new"
tab=$(printf '\t')
pids=""
failed=0
pitch=300
while IFS="$tab" read -r id colour title country fav; do
    if [ "$profile" = bench ]; then
        make_bench_channel "$id" "$colour" "$title" "$country" "$pitch" &
        pitch=$((pitch + 60))
    else
        make_channel "$id" "$colour" "$title" "$country" &
    fi
    pids="$pids $!"
    # Two encoders at a time: one per core.
    set -- $pids
    if [ $# -ge 2 ]; then
        for p in $pids; do wait "$p" || failed=1; done
        pids=""
    fi
    printf '%s\t%s\t%s\t%s\t%s\n' "$id" "$title" "$country" "${fav:-}" "$colour" >>"$out/channels.tsv.new"
done <<LIST
$channels
LIST
for p in $pids; do wait "$p" || failed=1; done
[ "$failed" -eq 0 ] || { echo "make_demo_channels.sh: a channel failed to encode" >&2; exit 1; }
mv "$out/channels.tsv.new" "$out/channels.tsv"
date -u +%s >"$out/.complete"
