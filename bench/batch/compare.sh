#!/bin/sh
# compare.sh BUILD_DIR [RUNS]
# quernix-batch against ImageMagick, GraphicsMagick, vips and the bare libjpeg-turbo codec on the
# shared comparison corpus, in one hyperfine run per job, all at two cores with two workers and
# the same output settings (JPEG q90 4:2:0, the translators' defaults). Prints time ratios
# (quernix-batch / tool; below 1 is faster) and the peak memory of each quernix-batch job.
# Job Av is job A again with quernix-batch at vips' PNG settings (no row filter, zlib level 6),
# against vips only: the PNG translator's settings file of a settings folder of its own.
#
# Env: BENCH_WORK (default BUILD_DIR/bench-batch) holds the corpus, outputs and JSON;
# BENCH_JOBS (default "A Av B C D") picks the jobs.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
CHECKOUT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:?usage: compare.sh BUILD_DIR [RUNS]}" && pwd)
RUNS=${2:-5}
PEERS=$CHECKOUT/../shared/bench
WORK=${BENCH_WORK:-$BUILD/bench-batch}
QB=$BUILD/Quernix/quernix-batch
[ -x "$QB" ] || { echo "compare.sh: build quernix-batch first ($QB)" >&2; exit 2; }
[ -f "$PEERS/peers.sh" ] || { echo "compare.sh: no peers.sh in $PEERS" >&2; exit 2; }

mkdir -p "$WORK"
CORPUS=$WORK/corpus
[ -d "$CORPUS/jpg" ] || sh "$PEERS/make_corpus.sh" "$CORPUS"
[ -d "$CORPUS/ppm" ] || CORPUS=$CORPUS OUTROOT=$WORK sh "$PEERS/peers.sh" prep
export CORPUS OUTROOT="$WORK"
# A settings folder of its own: no settings file, the translators' default settings.
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME"
VIPS_CONFIG=$WORK/config-vips
mkdir -p "$VIPS_CONFIG/Quernix/translators"
printf 'png/compression=6\npng/filter=1\n' >"$VIPS_CONFIG/Quernix/translators/PNG"

qx_args() {  # JOB -> the quernix-batch command line
  out="$WORK/out_qx_$1"
  common="--no-settings -j 2 --flat --overwrite -o $out"
  case $1 in
    A) echo "$QB $common -f 'PNG image' --extension png $CORPUS/jpg" ;;
    Av) echo "env HOME=$VIPS_CONFIG XDG_CONFIG_HOME=$VIPS_CONFIG" \
        "$QB $common -f 'PNG image' --extension png $CORPUS/jpg" ;;
    B) echo "$QB $common -f 'JPEG image' -F mirror --extension jpg $CORPUS/jpg" ;;
    C) echo "$QB $common -f 'JPEG image' -F edgelift --extension jpg $CORPUS/jpg" ;;
    D) echo "$QB $common -f 'JPEG image' --extension jpg $CORPUS/png" ;;
  esac
}

tools() {
  case $1 in
    A) echo im im-mogrify gm gm-mogrify vips floor ;;
    Av) echo vips ;;
    B) echo im im-mogrify gm gm-mogrify vips floor ;;
    C) echo im im-mogrify gm gm-mogrify vips ;;
    D) echo im im-mogrify gm gm-mogrify vips floor ;;
  esac
}

for job in ${BENCH_JOBS:-A Av B C D}; do
  set -- --command-name qx "taskset -c 0,1 $(qx_args $job)"
  for tool in $(tools $job); do
    set -- "$@" --command-name "$tool" "$PEERS/peers.sh run $tool ${job%v} 2"
  done
  hyperfine --shell=none --runs "$RUNS" --warmup 1 --style basic \
    --prepare "rm -rf $WORK/out_qx_$job" --export-json "$WORK/hf_$job.json" "$@" >/dev/null
  # Peak memory of one quernix-batch run.
  rm -rf "$WORK/out_qx_$job"
  eval "/usr/bin/time -v -o $WORK/mem_$job.txt taskset -c 0,1 $(qx_args $job)" >/dev/null
done

python3 - "$WORK" "${BENCH_JOBS:-A Av B C D}" <<'PY'
import json, re, sys
work = sys.argv[1]
names = {"A": "JPEG->PNG", "Av": "JPEG->PNG vips-set",
         "B": "JPEG->JPEG mirror", "C": "JPEG->JPEG 3x3", "D": "PNG->JPEG"}
print("job                   quernix-batch   fastest other tool        floor (bare codec)   peak MB")
for job in sys.argv[2].split():
    results = {r["command"]: r["median"] for r in json.load(open(f"{work}/hf_{job}.json"))["results"]}
    qx = results.pop("qx")
    floor = results.pop("floor", None)
    best = min(results, key=results.get)
    mem = open(f"{work}/mem_{job}.txt").read()
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", mem).group(1)) / 1024
    floor_text = f"{qx / floor:5.2f}x" if floor else "   -  "
    print(f"{job:2} {names[job]:18} {qx:7.2f} s      {qx / results[best]:5.2f}x of {best:12}  "
          f"{floor_text}               {peak:6.0f}")
PY
