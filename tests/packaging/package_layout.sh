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
# 0 when the build being packaged was made without the hardening flags (a
# sanitizer build): then there is nothing for hardening-check to find.
hardened="${4:-1}"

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
  usr/lib/udev/rules.d/70-norvane-dfu.rules
  usr/share/man/man1/tachra2.1.gz
  usr/share/doc/tachra2/copyright
  usr/share/doc/tachra2/changelog.gz
  usr/share/mime/packages/tachra2.xml
)
for icon in "${icons[@]}"; do
  expected+=("usr/share/icons/hicolor/scalable/apps/$icon.svg")
  for s in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${s}x${s}/apps/$icon.png")
  done
done
# The command-line companion, its manual page and its completion.
expected+=(
  usr/bin/tachra2-cli
  usr/share/man/man1/tachra2-cli.1.gz
  usr/share/bash-completion/completions/tachra2-cli
)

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
dups="$(sort <<<"$depends" | uniq -d)"
[ -z "$dups" ] || fail "Depends names $(echo $dups) more than once (Depends: $(field Depends))"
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

# --- the README's install table ----------------------------------------------
# Every path the README says the package puts must be in it, and every file
# of the package must be in the table (a row may name several with {a,b}
# and *).
readme_rows=()
in_table=0
while IFS= read -r line; do
  if [ "$in_table" = 0 ]; then
    [[ "$line" == *"The package puts"* ]] && in_table=1
    continue
  fi
  if [[ "$line" != '|'* ]]; then
    [ ${#readme_rows[@]} -gt 0 ] && break
    continue
  fi
  row="$(sed -n 's/^| `\(\/[^`]*\)`.*/\1/p' <<<"$line")"
  [ -n "$row" ] && readme_rows+=("$row")
done <"$src/README.md"
[ ${#readme_rows[@]} -gt 0 ] || fail "README.md has no install table after \"The package puts\""
: >"$scratch/readme-files"
shopt -s nullglob
for row in "${readme_rows[@]}"; do
  # The rows are the README's own text: paths with {a,b} and *, no blanks.
  eval "matches=($root$row)"
  found=0
  for m in "${matches[@]}"; do
    # A path without wildcards stays as written even when it is not there.
    [ -e "$m" ] || continue
    printf '%s\n' "${m#"$root"/}" >>"$scratch/readme-files"
    found=1
  done
  [ "$found" = 1 ] || fail "README.md lists $row, which the package does not contain"
done
shopt -u nullglob
unlisted="$(sort -u "$scratch/readme-files" | comm -23 "$scratch/files" -)"
[ -z "$unlisted" ] || fail "README.md's install table leaves out: $(echo $unlisted)"

elves="$(cd "$root" && find . -type f -exec sh -c 'head -c4 "$1" | grep -q "^.ELF"' _ {} \; -print | sed 's|^\./||' | sort | tr '\n' ' ')"
[ "$elves" = "usr/bin/tachra2 usr/bin/tachra2-cli " ] || fail "executables in the package: $elves"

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

# --- udev rules -------------------------------------------------------------
# systemd hands the uaccess tag to the user at the seat in 73-seat-late.rules;
# rules files run in the C collation order of their names, so a tag set by a
# file that sorts after it never takes effect.
bootloader_ids=(5750 5751 5752)
for f in "$root"/usr/lib/udev/rules.d/*.rules; do
  [ -f "$f" ] || continue
  name="$(basename "$f")"
  first="$(printf '%s\n' "$name" 73-seat-late.rules | LC_ALL=C sort | head -1)"
  [ "$first" = "$name" ] && [ "$name" != 73-seat-late.rules ] ||
    fail "udev rules $name run after 73-seat-late.rules, too late for uaccess"
  rule_lines="$(grep -v '^[[:space:]]*#' "$f")"
  for pid in "${bootloader_ids[@]}"; do
    ids="ATTRS\{idVendor\}==\"0483\", ATTRS\{idProduct\}==\"$pid\""
    grep -E "^KERNEL==\"hidraw\*\", $ids, TAG\+=\"uaccess\"$" <<<"$rule_lines" >/dev/null ||
      fail "$name has no uaccess rule for the hidraw node of 0483:$pid"
    grep -E "^SUBSYSTEM==\"usb\", .*${ids//ATTRS/ATTR}, TAG\+=\"uaccess\"$" <<<"$rule_lines" >/dev/null ||
      fail "$name has no uaccess rule for the USB device node of 0483:$pid"
  done
  # MODE with any right for others opens the node to every account.
  open_modes="$(grep -oE 'MODE:?="[0-7]*"' <<<"$rule_lines" | grep -vE '0"$')"
  [ -z "$open_modes" ] || fail "$name opens nodes to every user: $open_modes"
done
rules="$root/usr/lib/udev/rules.d/70-norvane-dfu.rules"
if [ -f "$rules" ]; then
  cmp -s "$rules" "$src/resources/unix/70-norvane-dfu.rules" ||
    fail "the installed udev rules differ from resources/unix/70-norvane-dfu.rules"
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
# The type a file manager gives *.fancfg, and the desktop entry that opens it
# with the file in hand.
mime_type="application/x-tachra2-preset"
mime="$root/usr/share/mime/packages/tachra2.xml"
if [ -f "$mime" ]; then
  xmllint --noout "$mime" 2>"$scratch/mime.err" || fail "tachra2.xml is not well-formed XML: $(cat "$scratch/mime.err")"
  # What the database that dpkg's trigger builds makes of the file, built
  # here in a scratch folder.
  mimedb="$scratch/mimedb"
  mkdir -p "$mimedb/packages"
  cp "$mime" "$mimedb/packages/"
  if update-mime-database "$mimedb" >/dev/null 2>"$scratch/mime.err"; then
    grep -qxF "50:$mime_type:*.fancfg" "$mimedb/globs2" ||
      fail "the MIME database gives *.fancfg no $mime_type: $(grep -F fancfg "$mimedb/globs2")"
    grep -qxF "$mime_type text/plain" "$mimedb/subclasses" ||
      fail "$mime_type is not a kind of text/plain, so no text editor is offered for presets"
  else
    fail "update-mime-database rejects tachra2.xml: $(cat "$scratch/mime.err")"
  fi
  if [ -f "$desktop" ]; then
    key 'Desktop Entry' MimeType | tr ';' '\n' | grep -qxF "$mime_type" ||
      fail "the desktop entry does not open $mime_type (MimeType=$(key 'Desktop Entry' MimeType))"
    key 'Desktop Entry' Exec | grep -qE ' %[fF]( |$)' ||
      fail "the desktop entry's Exec=$(key 'Desktop Entry' Exec) is not handed the file"
  fi
  if [ -f "$metainfo" ]; then
    grep -qF "<mediatype>$mime_type</mediatype>" "$metainfo" || fail "the metainfo does not provide $mime_type"
  fi
fi
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
  grep -q '<url type="homepage">https://' "$metainfo" || fail "the metainfo has no homepage <url>"
  grep -q '<project_license>[^<]' "$metainfo" || fail "the metainfo has no <project_license>"
  for b in tachra2 tachra2-cli; do
    grep -qF "<binary>$b</binary>" "$metainfo" || fail "the metainfo does not provide the binary $b"
  done
  # The software centre shows the README's pictures, in the same order.
  readme_shots="$(grep -o 'docs/screenshots/[^)]*\.png' "$src/README.md" | sed -n '1,6p' | sed 's|.*/||')"
  meta_shots="$(sed -n 's|.*<image>.*/\([^/<]*\.png\)</image>.*|\1|p' "$metainfo")"
  [ -n "$meta_shots" ] && [ "$meta_shots" = "$readme_shots" ] ||
    fail "the metainfo's screenshots ($(echo $meta_shots)) are not the README's ($(echo $readme_shots))"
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

# What the postinst does on a machine: it runs in a private mount namespace
# over a made-up USB bus (a bootloader of each kind beside foreign devices),
# with a udevadm that only writes down what it is asked. The machine's own
# /sys and /run stay untouched.
namespace=""
if unshare -m true 2>/dev/null; then
  namespace="unshare -m"
elif unshare -rm true 2>/dev/null; then
  namespace="unshare -rm"
fi
if [ -f "$scratch/control/postinst" ] && [ -n "$namespace" ]; then
  fake="$scratch/postinst-run"
  mkdir -p "$fake/bin" "$fake/sys/bus/usb/devices"
  printf '#!/bin/sh\necho "$*" >>"%s/calls"\n' "$fake" >"$fake/bin/udevadm"
  chmod +x "$fake/bin/udevadm"
  usb_device() { # name vendor product [manufacturer]
    mkdir -p "$fake/sys/devices/usb/$1"
    [ -n "$2" ] && echo "$2" >"$fake/sys/devices/usb/$1/idVendor" && echo "$3" >"$fake/sys/devices/usb/$1/idProduct"
    [ -n "${4:-}" ] && echo "$4" >"$fake/sys/devices/usb/$1/manufacturer"
    ln -s "../../../devices/usb/$1" "$fake/sys/bus/usb/devices/$1"
  }
  usb_device 1-1 0483 5750
  usb_device 1-1:1.0 "" ""
  usb_device 1-2 0483 3748
  usb_device 1-3 0483 5740 Norvane
  usb_device 1-4 0403 6001 FTDI
  usb_device 2-1 1d6b 0002 "Linux Foundation"
  usb_device 3-4 0483 5752
  run_postinst() { # with_udev
    rm -f "$fake/calls"
    $namespace sh -c 'mount -t tmpfs none /run && { [ "$4" = no ] || mkdir /run/udev; } &&
      mount --bind "$1/sys" /sys && PATH="$1/bin:$PATH" "$2" "$3"' \
      _ "$fake" "$scratch/control/postinst" configure "$1" >"$fake/out" 2>&1 ||
      fail "postinst configure failed: $(cat "$fake/out")"
    cat "$fake/calls" 2>/dev/null
  }
  want="control --reload-rules
trigger --action=change --parent-match=/sys/devices/usb/1-1 --subsystem-match=usb --subsystem-match=hidraw
trigger --action=change --parent-match=/sys/devices/usb/1-3 --subsystem-match=tty
trigger --action=change --parent-match=/sys/devices/usb/3-4 --subsystem-match=usb --subsystem-match=hidraw"
  got="$(run_postinst yes)"
  [ "$got" = "$want" ] || fail "postinst asked udevadm for
$got
instead of
$want"
  # No running udev (a chroot, an image build): nothing to reload or replay.
  got="$(run_postinst no)"
  [ -z "$got" ] || fail "postinst called udevadm without a running udev: $got"
else
  echo "note: no mount namespace here; the postinst was not run" >&2
fi

# --- Debian policy -------------------------------------------------------------
changelog="$root/usr/share/doc/tachra2/changelog.gz"
if [ -f "$changelog" ]; then
  top="$(zcat "$changelog" | sed -n '1s/^tachra2 (\([^)]*\)).*/\1/p')"
  [ "$top" = "$version" ] || fail "the changelog's latest entry is '$top', the package is $version"
fi
if command -v lintian >/dev/null 2>&1; then
  # lintian ends with status 2 both for errors it finds and when it cannot
  # run; the tags it prints tell the two apart.
  lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$scratch/lintian" 2>"$scratch/lintian.err"
  status=$?
  if grep -E '^[EW]: ' "$scratch/lintian" >"$scratch/lintian.bad"; then
    fail "lintian finds errors or warnings:
$(cat "$scratch/lintian.bad")"
  elif [ "$status" -ne 0 ]; then
    fail "lintian could not check the package: $(cat "$scratch/lintian.err")"
  fi
else
  echo "note: lintian is not installed (scripts/install-deps --test installs it); not run" >&2
fi
if [ "$hardened" != 1 ]; then
  echo "note: this build is made without the hardening flags; hardening-check not run" >&2
elif command -v hardening-check >/dev/null 2>&1 && [ -f "$bin" ]; then
  # Control flow integrity needs IBT/SHSTK notes on every object of the link,
  # the C library's start files included, which Debian 12 does not build
  # with; no program made there passes that line.
  hardening-check --nocfprotection --nofortify "$bin" >"$scratch/hardening" 2>&1 ||
    fail "hardening-check rejects usr/bin/tachra2:
$(cat "$scratch/hardening")"
  # The fortify line can only tell that fortified calls are present; where
  # the compiler proved every call safe or the sizes are unknown (the
  # program's buffers live on the heap) it says "only unprotected functions"
  # although the flag was there. Then the compile commands have the last word.
  fortify="$(hardening-check "$bin" | sed -n 's/^ *Fortify Source functions: //p')"
  case "$fortify" in
  yes* | unknown*) ;;
  "no, only unprotected functions found!")
    unfortified="$(python3 - "$build/compile_commands.json" "$src" <<'PY'
import json, sys
src = sys.argv[2].rstrip('/') + '/'
for entry in json.load(open(sys.argv[1])):
    path = entry['file']
    if not path.startswith(src):
        continue
    rel = path[len(src):]
    if rel.split('/')[0] in ('tests', 'sim', 'bench'):
        continue
    command = entry.get('command') or ' '.join(entry.get('arguments', []))
    if '-D_FORTIFY_SOURCE=2' not in command or '-fstack-protector-strong' not in command:
        print(rel)
PY
)" || fail "cannot read $build/compile_commands.json"
    [ -z "$unfortified" ] || fail "compiled without _FORTIFY_SOURCE=2: $(echo $unfortified)"
    ;;
  *) fail "hardening-check on fortify: $fortify" ;;
  esac
else
  echo "note: hardening-check is not installed (devscripts; scripts/install-deps --test installs it); not run" >&2
fi

# --- the program as packaged ----------------------------------------------------
if [ -x "$bin" ]; then
  export XDG_CONFIG_HOME="$scratch/config" HOME="$scratch/home"
  mkdir -p "$HOME"
  # Without any display (over SSH, in a package build) the two informational
  # options still answer.
  ver="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$bin" --version 2>&1)" ||
    fail "tachra2 --version without a display failed: $ver"
  [ "$ver" = "Tachra2 $version" ] || fail "tachra2 --version without a display says '$ver'"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$bin" --help >"$scratch/help" 2>&1 ||
    fail "tachra2 --help without a display failed: $(cat "$scratch/help")"
  export QT_QPA_PLATFORM=offscreen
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
