#!/bin/sh
# compare.sh BUILD_DIR [RUNS] [SIZE]
# quernix-batch --resize against vipsthumbnail on the shared comparison corpus (2048 x 1536 JPEG
# photos), both fitting every picture inside SIZE (default 800x600) and writing JPEG q90 4:2:0,
# both on the same two cores, side by side in one hyperfine run. vipsthumbnail runs as users run
# it (one process for the whole folder, libvips threads on both cores) and as two processes of
# half the files each, as quernix-batch's two workers are. Prints the time ratio
# quernix-batch / vipsthumbnail (below 1 is faster) and how close the pictures are (PSNR).
#
# Env: BENCH_WORK (default BUILD_DIR/bench-resize) holds the corpus, outputs and JSON.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
CHECKOUT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:?usage: compare.sh BUILD_DIR [RUNS] [SIZE]}" && pwd)
RUNS=${2:-5}
SIZE=${3:-800x600}
PEERS=$CHECKOUT/../shared/bench
WORK=${BENCH_WORK:-$BUILD/bench-resize}
QB=$BUILD/Quernix/quernix-batch
[ -x "$QB" ] || { echo "compare.sh: build quernix-batch first ($QB)" >&2; exit 2; }
command -v vipsthumbnail >/dev/null || { echo "compare.sh: vipsthumbnail is missing" >&2; exit 2; }

mkdir -p "$WORK"
CORPUS=$WORK/corpus
[ -d "$CORPUS/jpg" ] || sh "$PEERS/make_corpus.sh" "$CORPUS"
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME"
QX="$QB --no-settings -j 2 --flat --overwrite -f jpg --set jpeg/quality=90 --resize $SIZE"
VIPS_OPTIONS="[Q=90,subsample-mode=on,strip]"
ls "$CORPUS"/jpg/*.jpg >"$WORK/files"
half=$(( ($(wc -l <"$WORK/files") + 1) / 2 ))
split -l "$half" "$WORK/files" "$WORK/half."

# Each command empties its own output folder first; the last outputs stay for the comparison.
fresh() { echo "sh -c 'rm -rf $WORK/$1; mkdir -p $WORK/$1'"; }
hyperfine --shell=none --runs "$RUNS" --warmup 1 --style basic --export-json "$WORK/hf.json" \
  --prepare "$(fresh out_qx)" --prepare "$(fresh out_vips)" --prepare "$(fresh out_vips2)" \
  --command-name qx "taskset -c 0,1 $QX -o $WORK/out_qx $CORPUS/jpg" \
  --command-name vipsthumbnail \
  "taskset -c 0,1 sh -c 'vipsthumbnail --size $SIZE -o $WORK/out_vips/%s.jpg$VIPS_OPTIONS $CORPUS/jpg/*.jpg'" \
  --command-name "vipsthumbnail x2" \
  "taskset -c 0,1 sh -c 'for h in $WORK/half.*; do VIPS_CONCURRENCY=1 xargs vipsthumbnail --size $SIZE -o $WORK/out_vips2/%s.jpg$VIPS_OPTIONS <\$h & done; wait'" \
  >/dev/null

python3 - "$WORK" <<'PY'
import json, subprocess, sys, glob, os
work = sys.argv[1]
results = {r["command"]: r["median"] for r in json.load(open(f"{work}/hf.json"))["results"]}
qx = results["qx"]
for tool in ("vipsthumbnail", "vipsthumbnail x2"):
    print(f"quernix-batch {qx:6.2f} s, {tool} {results[tool]:6.2f} s: {qx / results[tool]:5.2f}x")
psnr = []
for ours in sorted(glob.glob(f"{work}/out_qx/*.jpg"))[:5]:
    theirs = f"{work}/out_vips/{os.path.basename(ours)}"
    out = subprocess.run(["compare", "-metric", "PSNR", ours, theirs, "null:"],
                         capture_output=True, text=True).stderr.split()[0]
    psnr.append(out)
print("PSNR of our pictures against vipsthumbnail's (first five):", " ".join(psnr), "dB")
PY
