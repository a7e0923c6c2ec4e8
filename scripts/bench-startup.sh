#!/usr/bin/env bash
# Start-up benchmark: plays a small game (800x600, a PNG background, four message lines with click waits, its own
# font file) under a private Xvfb RUNS times and prints the medians of the time from process start to the first
# frame on screen with the processor time the engine used until then, the peak RSS and the CPU used while the game
# sits in a click wait for 5 s.
# Usage: scripts/bench-startup.sh [RUNS]   (default 5; BUILD_DIR or VELMORA choose the engine to measure)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
velmora=${VELMORA:-${BUILD_DIR:-$top/build}/velmora}
runs=${1:-5}

if [[ -z ${BENCH_STARTUP_INNER:-} ]]; then
    export BENCH_STARTUP_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi
[[ -x $velmora ]] || { echo "bench-startup: no engine at $velmora" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The game. Its text face is a font file of its own, so no installed-font lookup is needed.
mkdir -p "$work/game/image"
cp "$top/games/demo/image/bg_park.png" "$work/game/image/bg.png"
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf # fonts-ipafont-gothic
[[ -f $font ]] || { echo "bench-startup: no font file $font" >&2; exit 1; }
cp "$font" "$work/game/font.ttf"
printf '[WINDOWS]\nWIDTH=800\nHEIGHT=600\nCHARSET=UTF-8\nBOOT=main.iet\nDEBUG_MODE=0\n' >"$work/game/system.ini"
cat >"$work/game/main.iet" <<'GAME'
[lyc id=bg file=image/bg]
[flip]
[fontdefault face=font.ttf size=24 color=0xFFFFFF]
[chgmsg id=message]
[font left=40 top=440 width=720 height=140]
「一行目の文です。」@
[rt]
「クリックのあとの二行目です。」@
[rt]
「三行目です。」@
[rt]
「四行目、最後の行です。」@
[rp]
GAME

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }

: >"$work/first" >"$work/cpu" >"$work/faults" >"$work/rss" >"$work/idle"
for ((run = 1; run <= runs; ++run)); do
    err="$work/err.$run"
    start=${EPOCHREALTIME/[.,]/}
    # No frame count: a run that counts frames keeps every frame, so it would not show how an idle game sleeps. The
    # engine is closed like a window (SIGTERM) once measured.
    VELMORA_STARTUP_TRACE=1 /usr/bin/time -v -o "$work/time.$run" "$velmora" "$work/game" 2>"$err" &
    timer=$!
    engine=""
    for ((wait = 0; wait < 500; ++wait)); do
        engine=$(pgrep -P "$timer" || true)
        grep -q "first frame shown at" "$err" 2>/dev/null && [[ -n $engine ]] && break
        sleep 0.01
    done
    shown=$(sed -n 's/.*first frame shown at \([0-9]*\) us.*/\1/p' "$err" | head -n 1)
    if [[ -z $shown || -z $engine ]]; then
        echo "bench-startup: run $run showed no frame" >&2
        cat "$err" >&2
        wait "$timer" || true
        exit 1
    fi
    echo "$(((shown - start) / 100))" | awk '{ printf "%.1f\n", $1 / 10 }' >>"$work/first"
    sed -n 's/.*first frame shown at [0-9]* us after \([0-9]*\) us of CPU.*/\1/p' "$err" | head -n 1 |
        awk '{ printf "%.1f\n", $1 / 1000 }' >>"$work/cpu"
    sed -n 's/.*first frame shown at .* and \([0-9]*\) page faults.*/\1/p' "$err" | head -n 1 >>"$work/faults"
    sleep 2
    before=$(cpu_ns "$engine")
    sleep 5
    after=$(cpu_ns "$engine")
    awk -v ns=$((after - before)) 'BEGIN { printf "%.2f\n", ns / 5e9 * 100 }' >>"$work/idle"
    kill -TERM "$engine" 2>/dev/null || true
    wait "$timer" || true
    awk -F': ' '/Maximum resident set size/ { printf "%.1f\n", $2 / 1024 }' "$work/time.$run" >>"$work/rss"
done

echo "engine: $velmora ($runs runs, load: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "first frame after start: $(median <"$work/first") ms (each: $(paste -sd' ' "$work/first"))"
if [[ -s $work/cpu ]]; then
    echo "CPU time until then (all threads, user and system): $(median <"$work/cpu") ms (each: $(paste -sd' ' "$work/cpu"))"
else
    echo "CPU time until then: not reported by this engine"
fi
if [[ -s $work/faults ]]; then
    echo "page faults until then: $(median <"$work/faults") (each: $(paste -sd' ' "$work/faults"))"
fi
echo "peak RSS: $(median <"$work/rss") MB (each: $(paste -sd' ' "$work/rss"))"
echo "idle CPU in a click wait: $(median <"$work/idle")% of a core (each: $(paste -sd' ' "$work/idle"))"
