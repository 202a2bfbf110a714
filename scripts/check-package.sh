#!/usr/bin/env bash
# Checks the Debian package without installing it: its name, version and
# dependencies, the files it holds, its AppStream metadata and menu entry
# against their validators, lintian (no error), and the packaged client
# answering --version from an unpacked copy.
#   scripts/check-package.sh [DEB]   (default: the one in build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh lintian appstream desktop-file-utils

fail() {
  echo "check-package.sh: FAILED: $*" >&2
  exit 1
}

if [ $# -gt 0 ]; then
  deb=$1
else
  debs=(build/release/orvik-player_*.deb)
  [ ${#debs[@]} -eq 1 ] || fail "not one package in build/release (${debs[*]}); run scripts/package.sh"
  deb=${debs[0]}
fi
[ -f "$deb" ] || fail "no package $deb; run scripts/package.sh"
echo "Checking $deb ($(du -h "$deb" | cut -f1))"

# The version is the project's, as CMakeLists.txt names it.
version=$(sed -n 's/^project(OrvikPlayer VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project version found in CMakeLists.txt"

dpkg-deb --info "$deb"
[ "$(dpkg-deb --field "$deb" Package)" = orvik-player ] || fail "package name is not orvik-player"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "version is not the project's $version"
[ "$(dpkg-deb --field "$deb" Section)" = education ] || fail "section is not education"
depends=$(dpkg-deb --field "$deb" Depends)
# Named in the build, and three that only dpkg-shlibdeps adds (the linked
# libVLC and Qt, whose libqt6gui6 brings the xcb platform plug-in, and Qt
# DBus for the desktop's services).
for needed in vlc-plugin-base fonts-wqy-microhei xdg-utils libvlc5 libqt6gui6 libqt6dbus6; do
  [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] || fail "Depends lacks $needed: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./||; /^$/d')
expect_file() {
  grep -qx "$1" <<<"$contents" || fail "the package holds no $1"
}
expect_match() {
  grep -qE "^$1\$" <<<"$contents" || fail "the package holds nothing like $1"
}
for program in orvik-player orvik-school orvik-doc orvik-skinview; do
  expect_file "usr/bin/$program"
  expect_file "usr/share/man/man1/$program.1.gz"
done
expect_file usr/share/orvik-school/school.json
expect_match 'usr/share/orvik-school/media/[^/]+\.mp4'
expect_match 'usr/share/orvik-school/media/[^/]+\.jpg'
expect_file usr/share/orvik-player/main.xml
expect_file usr/share/orvik-player/login.xml
expect_file usr/share/orvik-player/img/ui/logo_mark.png
expect_file usr/share/orvik-player/img/ui/logo_mark@2x.png
expect_file usr/share/applications/orvik-player.desktop
expect_file usr/share/icons/hicolor/scalable/apps/orvik-player.svg
expect_file usr/share/icons/hicolor/48x48/apps/orvik-player.png
expect_file usr/share/icons/hicolor/256x256/apps/orvik-player.png
expect_match 'usr/share/metainfo/[^/]+\.metainfo\.xml'
expect_file usr/share/doc/orvik-player/copyright
if grep -qvE '^usr/' <<<"$contents"; then
  fail "files outside /usr: $(grep -vE '^usr/' <<<"$contents" | head -3)"
fi
echo "Contents: $(wc -l <<<"$contents") entries, every expected file present"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

metainfo=("$unpacked"/usr/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] || fail "not one metainfo file: ${metainfo[*]}"
appstreamcli validate --no-net "${metainfo[0]}" || fail "appstreamcli validate reports errors"
grep -q '<launchable type="desktop-id">orvik-player.desktop</launchable>' "${metainfo[0]}" ||
  fail "the metainfo does not launch orvik-player.desktop"
desktop_messages=$(desktop-file-validate "$unpacked/usr/share/applications/orvik-player.desktop" 2>&1) ||
  fail "desktop-file-validate: $desktop_messages"
[ -z "$desktop_messages" ] || fail "desktop-file-validate: $desktop_messages"
echo "Menu entry: valid"

echo "lintian:"
lintian_output=$(lintian --display-info --fail-on error "$deb" 2>&1) && lintian_status=0 || lintian_status=$?
printf '%s\n' "${lintian_output:-(nothing reported)}"
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors (status $lintian_status)"

# The packaged client answers --version without a display.
version_output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$unpacked/usr/bin/orvik-player" --version 2>&1) || fail "orvik-player --version failed: $version_output"
printf '%s\n' "$version_output"
[ "$(head -n 1 <<<"$version_output")" = "orvik-player $version" ] ||
  fail "orvik-player --version does not begin with 'orvik-player $version'"

echo "check-package.sh: $deb is fine"
