# Shared by the end-to-end scripts under Wine: count failures, compare texts.
# Source it, then end with: [ "$failures" -eq 0 ] || exit 1
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect NAME ACTUAL EXPECTED
expect() {
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        fail "$1"
        echo "  expected: $(printf '%s' "$3" | head -c 2000)" >&2
        echo "  actual:   $(printf '%s' "$2" | head -c 2000)" >&2
    fi
}
