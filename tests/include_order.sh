#!/usr/bin/env bash
# Checks that every include in the plug-in runs down its layers: a file under src/ may include
# headers of its own folder and of the layers below its own, never of a layer above it nor of
# another folder of the same layer. The layers are the table in docs/ARCHITECTURE.md, read
# from there, so the written order and the check cannot disagree.
#
#   tests/include_order.sh [ROOT]      ROOT holds docs/ARCHITECTURE.md and src/ (default: this tree)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"
doc=docs/ARCHITECTURE.md
[ -f "$doc" ] || { echo "FAIL: $root/$doc is missing: it holds the layer table" >&2; exit 1; }
[ -d src ] || { echo "FAIL: $root/src is missing" >&2; exit 1; }
mapfile -t files < <(find src \( -name '*.h' -o -name '*.cpp' \) -type f | LC_ALL=C sort)
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no sources under $root/src" >&2; exit 1; }

# The table's rows lie between its two marker comments: "| N | `folder`, `folder` | owns |".
awk '
FNR == 1 { inDoc = (FILENAME == ARGV[1]) }
inDoc && /<!-- layer table -->/ { inTable = 1; next }
inDoc && /<!-- end of layer table -->/ { inTable = 0; next }
inDoc && inTable && /^\| *[0-9]+ *\|/ {
    split($0, cell, "|")
    rank = cell[2] + 0
    rest = cell[3]
    while (match(rest, /`[a-z0-9_]+`/)) {
        folder = substr(rest, RSTART + 1, RLENGTH - 2)
        if (folder in layer) {
            printf "FAIL: %s: folder %s is in the layer table twice\n", ARGV[1], folder
            bad = 1
        }
        layer[folder] = rank
        ++folders
        rest = substr(rest, RSTART + RLENGTH)
    }
    next
}
inDoc { next }
FNR == 1 {
    if (folders == 0) {
        printf "FAIL: %s: no layer table between <!-- layer table --> and <!-- end of layer table -->\n", ARGV[1]
        bad = 1
        exit
    }
    split(FILENAME, part, "/")
    own = part[2]
    if (!(own in layer)) {
        printf "FAIL: %s: folder %s is not in the layer table of %s\n", FILENAME, own, ARGV[1]
        bad = 1
    }
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
    target = $0
    sub(/^[^"]*"/, "", target)
    sub(/".*$/, "", target)
    slash = index(target, "/")
    if (slash == 0) {
        printf "FAIL: %s:%d: includes \"%s\", which names no folder\n", FILENAME, FNR, target
        bad = 1
        next
    }
    folder = substr(target, 1, slash - 1)
    if (!(folder in layer)) {
        printf "FAIL: %s:%d: includes \"%s\": folder %s is not in the layer table\n", FILENAME, FNR, target, folder
        bad = 1
    } else if (own in layer && folder != own && layer[folder] <= layer[own]) {
        printf "FAIL: %s:%d: includes \"%s\": %s (layer %d) may include only its own folder and the layers below it, and %s is layer %d\n", FILENAME, FNR, target, own, layer[own], folder, layer[folder]
        bad = 1
    }
}
END { exit bad }
' "$doc" "${files[@]}"
echo "include order: ${#files[@]} files follow the layers of docs/ARCHITECTURE.md"
