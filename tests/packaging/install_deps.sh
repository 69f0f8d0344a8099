#!/usr/bin/env bash
# scripts/install-deps: every package named once, and the tools only the
# tests use left out of what ./run installs.
#   install_deps.sh <source dir>
set -uo pipefail
script="$1/scripts/install-deps"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

build="$("$script" --list)" || fail "install-deps --list failed"
all="$("$script" --list --test)" || fail "install-deps --list --test failed"
dups="$(sort <<<"$all" | uniq -d)"
[ -z "$dups" ] || fail "named more than once: $(echo $dups)"
missing="$(comm -23 <(sort <<<"$build") <(sort <<<"$all"))"
[ -z "$missing" ] || fail "--test leaves out build packages: $(echo $missing)"
for tool in clang clang-format lintian gnuplot-nox xvfb devscripts appstream; do
  grep -qx -- "$tool" <<<"$build" && fail "$tool is installed for ./run, yet only the tests use it"
  grep -qx -- "$tool" <<<"$all" || fail "$tool is not installed for ./test"
done
for pkg in cmake qtbase5-dev libhidapi-dev libusb-1.0-0-dev qttools5-dev-tools; do
  grep -qx -- "$pkg" <<<"$build" || fail "$pkg is missing from the build packages"
done
"$script" --bogus >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown option is not a usage error"

[ "$failures" -eq 0 ] || exit 1
echo "install-deps: $(wc -l <<<"$build") build packages, $(wc -l <<<"$all") with the tests"
