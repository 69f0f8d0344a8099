#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch
# folder (nothing on the machine changes) and checks that a user gets the
# program, its desktop integration and the udev rules, with the right
# dependencies and nothing from the simulators or the tests.
#
# usage: package_layout.sh <build dir> <source dir> <version>
set -uo pipefail

build="$1"
src="$2"
version="$3"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tachra2-package.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

app_id="com.norvane.Tachra2"
icon_sizes=(16 22 24 32 48 64 128 256)
icons=(tachra2 tachra2-updater)
expected=(
  usr/bin/tachra2
  usr/share/applications/tachra2.desktop
  "usr/share/metainfo/$app_id.metainfo.xml"
  usr/lib/udev/rules.d/99-norvane-hid.rules
  usr/share/man/man1/tachra2.1.gz
  usr/share/mime/packages/tachra2.xml
)
for icon in "${icons[@]}"; do
  expected+=("usr/share/icons/hicolor/scalable/apps/$icon.svg")
  for s in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${s}x${s}/apps/$icon.png")
  done
done

# --- build the package ------------------------------------------------------
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
shopt -s nullglob
debs=("$scratch"/out/*.deb)
shopt -u nullglob
if [ ${#debs[@]} -ne 1 ]; then
  ls -l "$scratch/out" >&2
  echo "FAIL: expected exactly one .deb, got ${#debs[@]}" >&2
  exit 1
fi
deb="${debs[0]}"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$scratch/control"

# --- control fields ---------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "tachra2" ] || fail "Package is '$(field Package)', not tachra2"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = "electronics" ] || fail "Section is '$(field Section)', not electronics"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"

# Package names of a relation field, without versions or alternatives.
names_of() { field "$1" | tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/[[:space:]]//g' -e '/^$/d'; }
depends="$(names_of Depends)"
# The toolkit's SVG plugins draw SVG pictures without any link to them, so
# the package has to name them itself.
for pkg in libqt5core5a libqt5widgets5 libqt5svg5; do
  grep -qx -- "$pkg" <<<"$depends" || fail "Depends lacks $pkg (Depends: $(field Depends))"
done
names_of Recommends | grep -qx qttranslations5-l10n ||
  fail "Recommends lacks qttranslations5-l10n (Recommends: $(field Recommends))"

# --- files ------------------------------------------------------------------
(cd "$root" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$scratch/files"
printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
missing="$(comm -13 "$scratch/files" "$scratch/expected")"
extra="$(comm -23 "$scratch/files" "$scratch/expected")"
[ -z "$missing" ] || fail "missing from the package: $(echo $missing)"
# Anything else (simulators, the fake USB library, test programs, static
# libraries, headers) has no business in the user package.
[ -z "$extra" ] || fail "not meant for users, yet packaged: $(echo $extra)"

elves="$(cd "$root" && find . -type f -exec sh -c 'head -c4 "$1" | grep -q "^.ELF"' _ {} \; -print | sed 's|^\./||')"
[ "$elves" = "usr/bin/tachra2" ] || fail "executables in the package: $(echo $elves)"

bin="$root/usr/bin/tachra2"
if [ -f "$bin" ]; then
  [ -x "$bin" ] || fail "usr/bin/tachra2 is not executable"
  file -b "$bin" | grep -q 'not stripped' && fail "usr/bin/tachra2 is not stripped"
  # Every shared library the program links must come with a package that
  # Depends names (the Qt 5 modules, hidapi, libusb as far as they are used).
  ldd "$bin" >"$scratch/ldd" 2>&1 || fail "ldd cannot read usr/bin/tachra2: $(cat "$scratch/ldd")"
  for lib in $(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path="$(awk -v l="$lib" '$1 == l && $2 == "=>" { print $3 }' "$scratch/ldd")"
    if [ -z "$path" ] || [ "$path" = "not" ]; then
      fail "usr/bin/tachra2 needs $lib, which this machine cannot resolve"
      continue
    fi
    owner=""
    for p in "$path" "$(readlink -f "$path")" "/usr$path"; do
      owner="$(dpkg -S "$p" 2>/dev/null | head -1 | cut -d: -f1)"
      [ -n "$owner" ] && break
    done
    if [ -z "$owner" ]; then
      fail "no Debian package provides $path, which usr/bin/tachra2 needs"
    elif ! grep -qx -- "$owner" <<<"$depends"; then
      fail "usr/bin/tachra2 needs $lib from $owner, but Depends lacks it (Depends: $(field Depends))"
    fi
  done
fi

dpkg-deb -c "$deb" >"$scratch/listing"
awk '$2 != "root/root" { print $6 }' "$scratch/listing" | grep . >"$scratch/owners" &&
  fail "not owned by root: $(tr '\n' ' ' <"$scratch/owners")"
awk 'substr($1, 9, 1) == "w" { print $6 }' "$scratch/listing" | grep . >"$scratch/writable" &&
  fail "writable by every user: $(tr '\n' ' ' <"$scratch/writable")"

rules="$root/usr/lib/udev/rules.d/99-norvane-hid.rules"
if [ -f "$rules" ]; then
  cmp -s "$rules" "$src/resources/unix/99-norvane-hid.rules" ||
    fail "the installed udev rules differ from resources/unix/99-norvane-hid.rules"
fi

# Icons: the drawing and one pixmap of each theme size, each really that size.
for icon in "${icons[@]}"; do
  svg="$root/usr/share/icons/hicolor/scalable/apps/$icon.svg"
  if [ -f "$svg" ]; then
    file -b "$svg" | grep -qi 'SVG' || fail "$icon.svg is not an SVG drawing: $(file -b "$svg")"
  fi
  for s in "${icon_sizes[@]}"; do
    png="$root/usr/share/icons/hicolor/${s}x${s}/apps/$icon.png"
    [ -f "$png" ] || continue
    file -b "$png" | grep -q "^PNG image data, $s x $s," ||
      fail "${s}x${s}/apps/$icon.png is $(file -b "$png")"
  done
done

# --- desktop entry and metainfo -----------------------------------------------
desktop="$root/usr/share/applications/tachra2.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects tachra2.desktop"
  key() { sed -n "/^\[$1\]/,/^\[/p" "$desktop" | sed -n "s/^$2=//p" | head -1; }
  [ "$(key 'Desktop Entry' Name)" = "Tachra2" ] || fail "the menu entry is named '$(key 'Desktop Entry' Name)'"
  exec_prog="$(key 'Desktop Entry' Exec | cut -d' ' -f1)"
  [ -x "$root/usr/bin/$exec_prog" ] || fail "Exec=$exec_prog names no packaged program"
  icon="$(key 'Desktop Entry' Icon)"
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "Icon=$icon names no packaged icon"
  key 'Desktop Entry' Actions | tr ';' '\n' | grep -qx Updater || fail "no Updater action"
  [ "$(key 'Desktop Action Updater' Exec)" = "tachra2 --dfu" ] ||
    fail "the Updater action runs '$(key 'Desktop Action Updater' Exec)'"
  icon="$(key 'Desktop Action Updater' Icon)"
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "the Updater action's Icon=$icon names no packaged icon"
fi
# --- preset file type -----------------------------------------------------------
mime="$root/usr/share/mime/packages/tachra2.xml"
if [ -f "$mime" ] && [ -f "$desktop" ]; then
  xmllint --noout "$mime" 2>/dev/null || ! command -v xmllint >/dev/null || fail "tachra2.xml is not well-formed"
  grep -q '<glob pattern="\*.fancfg"/>' "$mime" || fail "tachra2.xml does not claim *.fancfg"
  type="$(sed -n 's|.*<mime-type type="\([^"]*\)".*|\1|p' "$mime")"
  key 'Desktop Entry' MimeType | tr ';' '\n' | grep -qx "$type" || fail "the menu entry does not open $type"
  key 'Desktop Entry' Exec | grep -q ' %f$' || fail "the menu entry does not take the file it opens"
fi
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
  launchable="$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")"
  [ -f "$root/usr/share/applications/$launchable" ] ||
    fail "the metainfo launches '$launchable', which is not packaged"
fi
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the installed tree"

# --- maintainer script ----------------------------------------------------------
if [ -f "$scratch/control/postinst" ]; then
  [ -x "$scratch/control/postinst" ] || fail "postinst is not executable"
  sh -n "$scratch/control/postinst" || fail "postinst is not valid shell"
else
  fail "no postinst to apply the udev rules to plugged-in bootloaders"
fi

# --- the program as packaged ----------------------------------------------------
if [ -x "$bin" ]; then
  export XDG_CONFIG_HOME="$scratch/config" HOME="$scratch/home" QT_QPA_PLATFORM=offscreen
  mkdir -p "$HOME"
  help="$(timeout 20 "$bin" --help 2>&1)" || fail "tachra2 --help failed: $help"
  grep -q -- '--dfu' <<<"$help" || fail "tachra2 --help offers no --dfu, which the Updater action runs"
  ver="$(timeout 20 "$bin" --version 2>&1)" || fail "tachra2 --version failed: $ver"
  grep -qF -- "$version" <<<"$ver" || fail "tachra2 --version says '$ver', the package is $version"

  # The manual page documents every option the program accepts, and nothing
  # in it trips the formatter.
  man="$root/usr/share/man/man1/tachra2.1.gz"
  if [ -f "$man" ]; then
    zcat "$man" | groff -man -Tascii -ww -z 2>"$scratch/man.warnings" || fail "groff cannot format the manual page"
    [ -s "$scratch/man.warnings" ] && fail "the manual page draws warnings: $(cat "$scratch/man.warnings")"
    manual="$(zcat "$man" | groff -man -Tascii -P-cbou 2>/dev/null)"
    grep -qF "Tachra2 $version" <<<"$manual" || fail "the manual page is not for version $version"
    for opt in $(grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | tr -d ' ,' | sort -u); do
      grep -qE -- "(^|[^a-z-])$opt([^a-z-]|\$)" <<<"$manual" || fail "the manual page does not describe $opt"
    done
  fi
fi

# --- a plain install matches the package ------------------------------------------
if ! cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  fail "cmake --install failed"
fi
(cd "$scratch/prefix" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$scratch/installed"
sed 's|^usr/||' "$scratch/files" | sort >"$scratch/packaged"
diff -u "$scratch/packaged" "$scratch/installed" >"$scratch/install.diff" ||
  fail "cmake --install puts other files than the package holds:
$(cat "$scratch/install.diff")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed on $(basename "$deb")" >&2
  exit 1
fi
echo "$(basename "$deb"): layout, dependencies and metadata as expected"
