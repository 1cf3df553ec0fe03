#!/usr/bin/env bash
# Checks that every include runs down its layers, in the plug-in (src/) and in the converter
# (tools/wmfsrc/): a file may include headers of its own folder and of the layers below its
# own, never of a layer above it nor of another folder of the same layer. Each tree's layers are
# its table in docs/ARCHITECTURE.md, read from there, so the written order and the check cannot
# disagree.
#
#   tests/include_order.sh [ROOT]      ROOT holds docs/ARCHITECTURE.md, src/ and tools/wmfsrc/
#                                      (default: this tree)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"
doc=docs/ARCHITECTURE.md
[ -f "$doc" ] || { echo "FAIL: $root/$doc is missing: it holds the layer tables" >&2; exit 1; }

# Reads the named table from the first file (its rows lie between <!-- table --> and
# <!-- end of table -->: "| N | `folder`, `folder` | owns |"), then checks the includes of the
# others, each in the folder that is its first path component under tree.
layers='
FNR == 1 { inDoc = (FILENAME == ARGV[1]) }
inDoc && index($0, "<!-- " table " -->") { inTable = 1; next }
inDoc && index($0, "<!-- end of " table " -->") { inTable = 0; next }
inDoc && inTable && /^\| *[0-9]+ *\|/ {
    split($0, cell, "|")
    rank = cell[2] + 0
    rest = cell[3]
    while (match(rest, /`[a-z0-9_]+`/)) {
        folder = substr(rest, RSTART + 1, RLENGTH - 2)
        if (folder in layer) {
            printf "FAIL: %s: folder %s is in the %s twice\n", ARGV[1], folder, table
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
    if (folders == 0)
        exit
    split(substr(FILENAME, length(tree) + 1), part, "/")
    own = part[1]
    if (!(own in layer)) {
        printf "FAIL: %s: folder %s is not in the %s of %s\n", FILENAME, own, table, ARGV[1]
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
        printf "FAIL: %s:%d: includes \"%s\": folder %s is not in the %s\n", FILENAME, FNR, target, folder, table
        bad = 1
    } else if (own in layer && folder != own && layer[folder] <= layer[own]) {
        printf "FAIL: %s:%d: includes \"%s\": %s (layer %d) may include only its own folder and the layers below it, and %s is layer %d\n", FILENAME, FNR, target, own, layer[own], folder, layer[folder]
        bad = 1
    }
}
# At the end, so that a missing table fails even when no source has a line to read.
END {
    if (folders == 0) {
        printf "FAIL: %s: no %s between <!-- %s --> and <!-- end of %s -->\n", ARGV[1], table, table, table
        bad = 1
    }
    exit bad
}
'

# Checks every source under tree against the named table of the document.
check_tree() {
  local tree=$1 table=$2 files
  [ -d "$tree" ] || { echo "FAIL: $root/$tree is missing" >&2; return 1; }
  mapfile -t files < <(find "$tree" \( -name '*.h' -o -name '*.cpp' \) -type f | LC_ALL=C sort)
  [ ${#files[@]} -gt 0 ] || { echo "FAIL: no sources under $root/$tree" >&2; return 1; }
  awk -v tree="$tree/" -v table="$table" "$layers" "$doc" "${files[@]}" || return 1
  echo "include order: ${#files[@]} files under $tree/ follow the $table of $doc"
}

# Both trees in every run, so that the failures of one do not hide the other's.
status=0
check_tree src "layer table" || status=1
check_tree tools/wmfsrc "converter layer table" || status=1
exit $status
