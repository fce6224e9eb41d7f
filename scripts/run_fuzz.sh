#!/bin/bash
# Builds the fuzzers with clang in build-fuzz and runs each for N seconds
# (default 60). Exits non-zero when a fuzzer finds a crash; the input that
# crashed is kept in build-fuzz/artifacts/.
set -uo pipefail
SECONDS_EACH=${1:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
LOCK=/tmp/vistrel-build.lock

if [ ! -f "$BUILD/build.ninja" ]; then
    # fuzz/ configures on its own: only Qt Core, and no g++ build dir involved.
    flock "$LOCK" env CC=clang CXX=clang++ cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja || exit 2
fi
flock "$LOCK" cmake --build "$BUILD" --target fuzz_catalogue fuzz_anigif fuzz_m3u fuzz_xmltv fuzz_gzip fuzz_xtream fuzz_catchup fuzz_hls -j2 || exit 2
for t in fuzz_catalogue fuzz_anigif fuzz_m3u fuzz_xmltv fuzz_gzip fuzz_xtream fuzz_catchup fuzz_hls; do
    [ -x "$BUILD/$t" ] || { echo "$t was not built (clang with -fsanitize=fuzzer needed)"; exit 2; }
done

# Seeds: the shipped animation and the local server's sample catalogue.
mkdir -p "$BUILD/corpus/anigif" "$BUILD/corpus/catalogue" "$BUILD/corpus/m3u" "$BUILD/corpus/xmltv" "$BUILD/corpus/gzip" "$BUILD/corpus/xtream" "$BUILD/corpus/catchup" "$BUILD/corpus/hls" "$BUILD/artifacts"
cp "$ROOT/assets/progress_bar.gif" "$BUILD/corpus/anigif/seed-progress_bar.gif"
python3 -c "import sys; sys.path.insert(0, sys.argv[1]); import catalogue_server as c; \
sys.stdout.buffer.write(c.sample_catalogue('http://127.0.0.1:8000') + b'\r\n')" "$ROOT/scripts" \
    > "$BUILD/corpus/catalogue/seed-sample"
printf '"One, Two;Chile`a``}Three;Peru`b``"\r\n' > "$BUILD/corpus/catalogue/seed-quoted"

printf '#EXTM3U x-tvg-url="http://g/a.xml"\r\n#EXTINF:-1 tvg-id="a" group-title="N;B",One, two\r\n#EXTVLCOPT:http-user-agent=A\r\nrel/one.m3u8|Referer=http://r/&User-Agent="B"\r\n' \
    > "$BUILD/corpus/m3u/seed-list"
cp "$ROOT/tests/guide/fixtures/seed.xml" "$BUILD/corpus/xmltv/seed.xml" 2>/dev/null || true
# The first byte picks the size of the pieces the stream is fed in.
{ printf '\007'; gzip -c "$ROOT/tests/guide/fixtures/seed.xml"; } > "$BUILD/corpus/gzip/seed-gz"

printf '{"user_info":{"auth":"1","status":"Active","exp_date":"1900000000","max_connections":2,"allowed_output_formats":["m3u8","ts"]}}' \
    > "$BUILD/corpus/xtream/seed-login"
printf '[{"num":1,"name":"One","stream_id":"7","category_id":3,"tv_archive":"1","tv_archive_duration":"3","epg_channel_id":null}]' \
    > "$BUILD/corpus/xtream/seed-streams"

# Kind, times, zone and correction bytes, then the stream address and the source.
printf '\001\000\020\000\200\001\001\004http://h/ch/index.m3u8\nhttp://a/{utc:Y-m-d H:M:S}/{offset:60}-${end}?d={duration:60}' \
    > "$BUILD/corpus/catchup/seed-default"
printf '\005\000\020\000\200\001\002\370http://p:80/live/u/p/42.ts\n' > "$BUILD/corpus/catchup/seed-xc"

printf '#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXT-X-MEDIA-SEQUENCE:7\n#EXTINF:6.0,\ns7.ts\n#EXT-X-DISCONTINUITY\n#EXTINF:5.5,\n/a/s8.ts\n' \
    > "$BUILD/corpus/hls/seed-media"
printf '#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,CODECS="a,b"\nlow.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=5000000\nhttps://c/h.m3u8\n' \
    > "$BUILD/corpus/hls/seed-master"

# Two at a time: each fuzzer keeps one core busy.
fuzz_one() {
    local t=$1
    "$BUILD/fuzz_$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -max_len=8192 \
        -artifact_prefix="$BUILD/artifacts/$t-" "$BUILD/corpus/$t" > "$BUILD/fuzz_$t.log" 2>&1
}
report() {
    local t=$1 rc=$2
    echo "== fuzz_$t for ${SECONDS_EACH}s"
    grep -E 'stat::number_of_executed_units|Done [0-9]+ runs|ERROR|SUMMARY' "$BUILD/fuzz_$t.log"
    if [ "$rc" -ne 0 ]; then
        echo "fuzz_$t failed (exit $rc); see $BUILD/fuzz_$t.log"
        status=1
    fi
}
status=0
set -- catalogue anigif m3u xmltv gzip xtream catchup hls
while [ $# -gt 0 ]; do
    a=$1; b=${2:-}
    fuzz_one "$a" & pa=$!
    if [ -n "$b" ]; then fuzz_one "$b" & pb=$!; fi
    wait "$pa"; report "$a" $?
    if [ -n "$b" ]; then wait "$pb"; report "$b" $?; shift; fi
    shift
done
exit $status
