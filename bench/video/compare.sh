#!/bin/sh
# compare.sh BUILD_DIR [RUNS]
# A 1080p Motion JPEG AVI with PCM audio through quernix-batch's mirror against
# `ffmpeg -vf hflip` with the same codec settings (Motion JPEG at quantiser 2, the input's
# chroma, audio copied), in one hyperfine run at two cores. Prints the time ratio
# (quernix-batch / ffmpeg; below 1 is faster), and quernix-batch's peak memory on a short and on
# a four times longer video, which stays flat when no frame is kept.
#
# Env: BENCH_WORK (default BUILD_DIR/bench-video) holds the videos, outputs and JSON;
# BENCH_SECONDS (default 8) is the short video's length.
set -eu
BUILD=$(cd "${1:?usage: compare.sh BUILD_DIR [RUNS]}" && pwd)
RUNS=${2:-5}
WORK=${BENCH_WORK:-$BUILD/bench-video}
SECONDS_SHORT=${BENCH_SECONDS:-8}
SECONDS_LONG=$((SECONDS_SHORT * 4))
QB=$BUILD/Quernix/quernix-batch
[ -x "$QB" ] || { echo "compare.sh: build quernix-batch first ($QB)" >&2; exit 2; }
export QUERNIX_FILTER_DIR="$BUILD/Quernix/filters"
export QUERNIX_TRANSLATOR_DIR="$BUILD/Quernix/translators"
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$WORK/config"

make_video() {  # SECONDS PATH
  [ -f "$2" ] || ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=s=1920x1080:r=25:d=$1" \
    -f lavfi -i "sine=r=48000:d=$1" -c:v mjpeg -q:v 3 -pix_fmt yuvj420p -c:a pcm_s16le "$2"
}
make_video "$SECONDS_SHORT" "$WORK/short.avi"
make_video "$SECONDS_LONG" "$WORK/long.avi"

qx() {  # INPUT -> the quernix-batch command line
  echo "$QB --no-settings -j 2 --flat --overwrite -f 'PNG image' -F mirror -o $WORK/out_qx $1"
}
ff="ffmpeg -nostdin -v error -y -i $WORK/short.avi -vf hflip -c:v mjpeg -q:v 2 -pix_fmt yuvj420p"
ff="$ff -c:a copy $WORK/out_ff.avi"

hyperfine --shell=none --runs "$RUNS" --warmup 1 --style basic \
  --prepare "rm -rf $WORK/out_qx" --export-json "$WORK/hf.json" \
  --command-name qx "taskset -c 0,1 $(qx "$WORK/short.avi")" \
  --command-name ffmpeg "taskset -c 0,1 $ff" >/dev/null
for length in short long; do
  rm -rf "$WORK/out_qx"
  eval "/usr/bin/time -v -o $WORK/mem_$length.txt taskset -c 0,1 $(qx "$WORK/$length.avi")" \
    >/dev/null
done

python3 - "$WORK" "$SECONDS_SHORT" "$SECONDS_LONG" <<'PY'
import json, re, sys
work, short, long = sys.argv[1], sys.argv[2], sys.argv[3]
results = {r["command"]: r["median"] for r in json.load(open(f"{work}/hf.json"))["results"]}
def peak(name):
    text = open(f"{work}/mem_{name}.txt").read()
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1)) / 1024
print("1080p MJPEG AVI, mirror   quernix-batch   ffmpeg -vf hflip   ratio")
print(f"  {short} s of video          {results['qx']:7.2f} s       {results['ffmpeg']:7.2f} s"
      f"        {results['qx'] / results['ffmpeg']:5.2f}x")
print(f"peak memory: {peak('short'):.0f} MB for {short} s, {peak('long'):.0f} MB for {long} s")
PY
