#!/usr/bin/env bash
# Lists the C++ sources that differ from what clang-format 14 makes of them with the committed .clang-format, and
# fails when there is one. Exit status 77 (a skipped test) when clang-format 14 is not installed: other versions
# format differently. Run `clang-format-14 -i FILE...` on the files it lists.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
format=${CLANG_FORMAT:-}
for candidate in "$format" clang-format-14 clang-format; do
    [ -n "$candidate" ] && command -v "$candidate" >/dev/null || continue
    if "$candidate" --version | grep -q 'version 14\.'; then
        format=$candidate
        break
    fi
    format=
done
if [ -z "$format" ]; then
    echo "clang-format 14 is not installed; the format is not checked" >&2
    exit 77
fi
cd "$top"
# One clang-format process for the whole tree; each violation names its file first.
mapfile -t unformatted < <(find src tools tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 "$format" --style=file --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' |
    sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "not formatted with clang-format 14 (run clang-format-14 -i on them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
