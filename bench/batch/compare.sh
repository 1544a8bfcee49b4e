#!/bin/sh
# compare.sh BUILD_DIR [RUNS]
# quernix-batch against ImageMagick, GraphicsMagick, vips and the bare libjpeg-turbo codec on the
# shared comparison corpus, in one hyperfine run per job, all at two cores with two workers and
# the same output settings (JPEG q90 4:2:0, the translators' defaults). Prints time ratios
# (quernix-batch / tool; below 1 is faster) and the peak memory of each quernix-batch job.
# Job Av is job A again with quernix-batch at vips' PNG settings (no row filter, zlib level 6),
# against vips only, set for the run with --set (--no-settings ignores settings files).
#
# Jobs P and V time quernix-batch alone on eight cores (taskset -c 0-7, where the machine has
# them): two workers against eight, JPEG -> PNG (P) and JPEG -> AVIF on the first eight pictures
# (V), one run of each in turn RUNS times; the ratio is the median of the pairs'. At the end the aims are checked: D at 0.6x GraphicsMagick's mogrify or better, A at
# 0.33x ImageMagick or better, and two workers within 1.3x of eight on P and V.
#
# Env: BENCH_WORK (default BUILD_DIR/bench-batch) holds the corpus, outputs and JSON;
# BENCH_JOBS (default "A Av B C D P V") picks the jobs; BENCH_PEERS the folder of peers.sh.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
CHECKOUT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:?usage: compare.sh BUILD_DIR [RUNS]}" && pwd)
RUNS=${2:-5}
PEERS=${BENCH_PEERS:-$CHECKOUT/../shared/bench}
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

qx_args() {  # JOB -> the quernix-batch command line
  out="$WORK/out_qx_$1"
  common="--no-settings -j 2 --flat --overwrite -o $out"
  case $1 in
    A) echo "$QB $common -f 'PNG image' --extension png $CORPUS/jpg" ;;
    Av) echo "$QB $common --set png/compression=6 --set png/filter=1" \
        "-f 'PNG image' --extension png $CORPUS/jpg" ;;
    B) echo "$QB $common -f 'JPEG image' -F mirror --extension jpg $CORPUS/jpg" ;;
    C) echo "$QB $common -f 'JPEG image' -F edgelift --extension jpg $CORPUS/jpg" ;;
    D) echo "$QB $common -f 'JPEG image' --extension jpg $CORPUS/png" ;;
  esac
}

# Jobs P and V: two and eight workers on eight cores. -> the two command lines
scaling_args() {  # JOB WORKERS
  out="$WORK/out_qx_$1$2"
  common="--no-settings -j $2 --flat --overwrite -o $out"
  case $1 in
    P) echo "taskset -c 0-7 $QB $common -f 'PNG image' --extension png $CORPUS/jpg" ;;
    V) echo "taskset -c 0-7 $QB $common -f 'AVIF image' --extension avif $WORK/jpg8" ;;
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

CORES=$(nproc)
mkdir -p "$WORK/jpg8"
for n in 01 02 03 04 05 06 07 08; do
  [ -f "$WORK/jpg8/img_$n.jpg" ] || cp "$CORPUS/jpg/img_$n.jpg" "$WORK/jpg8/"
done

for job in ${BENCH_JOBS:-A Av B C D P V}; do
  case $job in
    P|V)
      [ "$CORES" -ge 8 ] || { echo "compare.sh: job $job needs eight cores" >&2; continue; }
      # One run of each in turn, the first of the pair alternating, so that a machine whose
      # speed drifts (a shared host) slows both alike; the ratio is the median of the pairs'.
      rm -f "$WORK/hf_${job}_"*.json
      warmup=1
      for run in $(seq "$RUNS"); do
        [ $((run % 2)) -eq 1 ] && order="two eight" || order="eight two"
        set --
        for workers in $order; do
          [ "$workers" = two ] && set -- "$@" --command-name qx2 "$(scaling_args $job 2)" \
                               || set -- "$@" --command-name qx8 "$(scaling_args $job 8)"
        done
        hyperfine --shell=none --runs 1 --warmup "$warmup" --style basic \
          --prepare "rm -rf $WORK/out_qx_${job}2 $WORK/out_qx_${job}8" \
          --export-json "$WORK/hf_${job}_$run.json" "$@" >/dev/null
        warmup=0
      done
      continue ;;
  esac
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

python3 - "$WORK" "${BENCH_JOBS:-A Av B C D P V}" "$CORES" <<'PY'
import json, os, re, statistics, sys
work, jobs, cores = sys.argv[1], sys.argv[2].split(), sys.argv[3]
names = {"A": "JPEG->PNG", "Av": "JPEG->PNG vips-set",
         "B": "JPEG->JPEG mirror", "C": "JPEG->JPEG 3x3", "D": "PNG->JPEG",
         "P": "JPEG->PNG", "V": "JPEG->AVIF"}
medians = {}
pair_ratios = {}
for job in jobs:
    path = f"{work}/hf_{job}.json"
    if job in ("P", "V"):
        runs = []
        for name in os.listdir(work):
            if re.fullmatch(f"hf_{job}_[0-9]+\\.json", name):
                results = json.load(open(f"{work}/{name}"))["results"]
                runs.append({r["command"]: r["mean"] for r in results})
        if runs:
            medians[job] = {c: statistics.median(r[c] for r in runs) for c in ("qx2", "qx8")}
            pair_ratios[job] = sorted(r["qx2"] / r["qx8"] for r in runs)
    elif os.path.exists(path):
        medians[job] = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
print(f"machine: {cores} cores; jobs A to D at two cores (taskset -c 0,1), P and V at eight")
print("job                   quernix-batch   fastest other tool        floor (bare codec)   peak MB")
for job in jobs:
    if job in ("P", "V") or job not in medians:
        continue
    results = dict(medians[job])
    qx = results.pop("qx")
    floor = results.pop("floor", None)
    best = min(results, key=results.get)
    mem = open(f"{work}/mem_{job}.txt").read()
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", mem).group(1)) / 1024
    floor_text = f"{qx / floor:5.2f}x" if floor else "   -  "
    print(f"{job:2} {names[job]:18} {qx:7.2f} s      {qx / results[best]:5.2f}x of {best:12}  "
          f"{floor_text}               {peak:6.0f}")
print()
print("aim                                               ratio   aim     met")
def aim(text, ratio, target):
    print(f"{text:48} {ratio:6.2f}x  {target:4.2f}x   {'yes' if ratio <= target else 'no'}")
if "D" in medians and "gm-mogrify" in medians["D"]:
    aim("D PNG->JPEG, quernix / GM mogrify", medians["D"]["qx"] / medians["D"]["gm-mogrify"], 0.6)
if "A" in medians and "im" in medians["A"]:
    aim("A JPEG->PNG, quernix / ImageMagick", medians["A"]["qx"] / medians["A"]["im"], 0.33)
for job in ("P", "V"):
    if job in pair_ratios:
        ratios = pair_ratios[job]
        aim(f"{job} {names[job]}, two workers / eight (8 cores)", statistics.median(ratios), 1.3)
        print(f"   {len(ratios)} pairs: two workers {medians[job]['qx2']:.2f} s, eight "
              f"{medians[job]['qx8']:.2f} s (medians); ratios {ratios[0]:.2f} ... {ratios[-1]:.2f}")
PY
