#!/usr/bin/env bash
# Two builds of the browser libraries started at once: the second waits for the first and takes its
# prefix, never building beside it. The Debian and Emscripten tools are stand-ins that note each call.
#   bash tests/tools/web/build-libs-lock.sh SOURCE_DIR
set -euo pipefail
src="$1"
work="$(mktemp -d)"
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/bin" "$work/cache"
cat >"$work/bin/apt-cache" <<'STUB'
#!/bin/sh
echo "Version: 1.0-1"
STUB
cat >"$work/bin/emcc" <<'STUB'
#!/bin/sh
echo "emcc (stand-in) 3.1.6"
STUB
# Fetching sources is the first thing a build does: every call is noted, and it fails.
cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
echo called >>"$work/sources-fetched"
exit 1
STUB
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" XDG_CACHE_HOME="$work/cache"

fail() { echo "build-libs lock: $*" >&2; exit 1; }

# A first run finds nothing built, fetches (and fails): it leaves the cache folder and its lock.
if bash "$src/tools/web/build-libs" >/dev/null 2>&1; then fail "the stand-in fetch should have failed"; fi
cache="$(find "$work/cache/bubblewake-web" -mindepth 1 -maxdepth 1 -type d | head -1)"
[ -n "$cache" ] && [ -f "$cache/lock" ] || fail "no lock file beside the cache"
rm -f "$work/sources-fetched"

# Another build holds the lock until told to finish; finishing leaves a complete prefix.
mkfifo "$work/go"
flock "$cache/lock" -c "read line <'$work/go'; mkdir -p '$cache/prefix'; touch '$cache/prefix/.complete'" &
holder=$!
# The holder has the lock once a non-blocking try fails.
for _ in $(seq 1 600); do
  flock -n "$cache/lock" true || break
  sleep 0.05
done
flock -n "$cache/lock" true && fail "the holder never took the lock"

bash "$src/tools/web/build-libs" >"$work/out" 2>"$work/err" &
second=$!
for _ in $(seq 1 600); do
  grep -q "waiting for another build" "$work/err" && break
  kill -0 "$second" 2>/dev/null || break
  sleep 0.05
done
grep -q "waiting for another build" "$work/err" || { cat "$work/err" >&2; fail "the second build did not wait"; }
kill -0 "$second" 2>/dev/null || fail "the second build ended while the first held the lock"
[ -e "$work/sources-fetched" ] && fail "the second build fetched sources beside the first"

echo go >"$work/go"
wait "$holder"
holder=""
wait "$second" || { cat "$work/err" >&2; fail "the second build failed after the first finished"; }
[ "$(tail -1 "$work/out")" = "$cache/prefix" ] || fail "the second build printed $(tail -1 "$work/out"), not the prefix"
[ -e "$work/sources-fetched" ] && fail "the second build built again what the first had finished"
echo "build-libs lock: the second build waited and took the first one's prefix"
