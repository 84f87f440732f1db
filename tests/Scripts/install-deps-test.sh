#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query, apt-get, sudo and id: each group asks
# for its own packages (playing brings in no test tool), the package lists are updated once and
# only when something is missing, sudo is used only by a user who is not root, and an unknown
# group installs nothing.
#
#   install-deps-test.sh PATH/TO/scripts/install-deps
set -euo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# dpkg-query says "install ok installed" for every package but those listed in $work/missing,
# or for all of them when that list is "*".
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
package="${@: -1}"
grep -qx -e '\*' -e "$package" "$STUB_DIR/missing" || printf 'install ok installed'
exit 0
STUB
# apt-get and sudo write their command lines into $work/log; id -u says $STUB_UID.
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STUB_DIR/log"
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
echo "sudo $1" >>"$STUB_DIR/log"
"$@"
STUB
cat >"$work/bin/id" <<'STUB'
#!/usr/bin/env bash
echo "$STUB_UID"
STUB
chmod +x "$work/bin/"*
export STUB_DIR="$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the script with `missing` as what dpkg lacks ("*" for everything), as the user `uid`, with
# the given groups; sets `status`, `log` (the stand-ins' command lines) and `asked` (the packages
# apt-get was asked to install, one a line).
run() {
  local missing="$1" uid="$2"
  shift 2
  printf '%s\n' "$missing" >"$work/missing"
  : >"$work/log"
  status=0
  PATH="$work/bin:$PATH" STUB_UID="$uid" "$script" "$@" >/dev/null 2>"$work/err" || status=$?
  log="$(cat "$work/log")"
  asked="$(grep '^apt-get install' "$work/log" | tr ' ' '\n' | grep -v -e '^-' -e '^apt-get$' \
    -e '^install$' || true)"
}
has() { grep -qx -- "$2" <<<"$1"; }
count() { grep -c -- "$2" <<<"$1" || true; }

tools="libgtest-dev libbenchmark-dev xvfb xdotool xauth chromium python3-selenium"

# Playing: the build's libraries, none of the test tools, the browser's compiler or the
# package's checkers; the lists updated once, as root without sudo.
run "*" 0
[[ $status -eq 0 ]] || fail "no group: status $status"
has "$asked" libsdl2-dev || fail "no group: libsdl2-dev not asked for"
for p in $tools emscripten lintian clang; do
  has "$asked" "$p" && fail "no group: $p asked for"
done
[[ $(count "$log" '^apt-get update') -eq 1 ]] || fail "no group: the lists updated $(count "$log" '^apt-get update') times"
[[ $(count "$log" '^sudo') -eq 0 ]] || fail "no group: sudo used by root"

# The tests: the test tools, the browser build and the package's checkers too, each once even
# when groups overlap; a user who is not root goes through sudo.
run "*" 1000 --web --test
[[ $status -eq 0 ]] || fail "--test: status $status"
for p in libsdl2-dev $tools emscripten lintian appstream; do
  has "$asked" "$p" || fail "--test: $p not asked for"
done
has "$asked" clang && fail "--test: clang asked for"
[[ -z "$(sort <<<"$asked" | uniq -d)" ]] || fail "--test: asked twice for $(sort <<<"$asked" | uniq -d)"
[[ $(count "$log" '^sudo apt-get') -eq 2 ]] || fail "--test: apt-get not run through sudo"

# Each other group brings its own.
for case in "--web emscripten" "--package lintian" "--fuzz clang" "--format clang-format"; do
  set -- $case
  run "*" 0 "$1"
  has "$asked" "$2" || fail "$1: $2 not asked for"
  for p in $tools; do has "$asked" "$p" && fail "$1: $p asked for"; done
done

# Nothing missing: nothing run at all. One missing: the lists updated and that one installed.
for groups in "" "--test --fuzz"; do
  run "" 0 $groups
  [[ $status -eq 0 && -z "$log" ]] || fail "'$groups' all installed: status $status, ran: $log"
  run "libplist-dev" 0 $groups
  [[ "$asked" == "libplist-dev" ]] || fail "'$groups' one missing: asked for: $asked"
  [[ $(count "$log" '^apt-get update') -eq 1 ]] || fail "'$groups' one missing: no single update"
done

# An unknown group: status 2, a message, nothing installed.
run "*" 0 --tests
[[ $status -eq 2 && -z "$log" ]] || fail "unknown group: status $status, ran: $log"
grep -q "unknown group '--tests'" "$work/err" || fail "unknown group: said $(cat "$work/err")"

[[ $failures -eq 0 ]] && echo "install-deps: every group as expected"
exit $((failures > 0))
