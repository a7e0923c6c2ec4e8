#!/usr/bin/env bash
# The soak: the demo played unattended, headless on the fixed clock, with the resident memory of the process
# sampled while it runs. Prints one "seconds rss_kib" line per sample and a summary; exit status is the engine's.
# Usage: scripts/soak.sh [VELMORA_BINARY] [FRAMES] [SAMPLE_SECONDS]   (default: build-asan/velmora 20000 5)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$top/build-asan/velmora}
frames=${2:-20000}
every=${3:-5}
log=$(mktemp /tmp/velmora-soak-XXXXXX.log)
# Leak reports at exit are the sanitizer build's business; the soak watches the memory while it runs.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"$binary" "$top/games/demo" -headless -clock fixed -frames "$frames" -autoclick 30 -log "$log" &
pid=$!
start=$(date +%s)
samples=()
while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    if [ -n "$rss" ]; then
        now=$(($(date +%s) - start))
        echo "$now $rss"
        samples+=("$rss")
    fi
    sleep "$every"
done
status=0
wait "$pid" || status=$?
count=${#samples[@]}
if [ "$count" -gt 0 ]; then
    # The first quarter of the run is the first loop through the demo; after it the memory must stay flat.
    settled=$((count / 4))
    printf '%s\n' "${samples[@]:$settled}" | sort -n | awk -v n="$count" -v s="$settled" \
        'NR==1 {min=$1} {max=$1} END {printf "samples %d, after sample %d: min %d KiB, max %d KiB, growth %d KiB\n", n, s, min, max, max-min}'
fi
echo "status $status, seconds $(($(date +%s) - start)), log $log ($(wc -l <"$log") lines)"
exit "$status"
