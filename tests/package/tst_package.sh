#!/usr/bin/env bash
# The Debian package end to end: packs the build tree with CPack, checks the package's control fields and file
# list, installs it into this machine with apt-get, runs the installed program on an X server of its own until
# its bar is shown, closes it, and removes the package again. It changes the machine, so it needs root (or sudo
# without a password) and a machine where no Orvane package is installed; it puts everything back, also when a
# check fails.
# Usage: tst_package.sh BUILD_DIR SOURCE_DIR WM_CLOSE
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
wm_close=$3
skip=77

# shellcheck source=../support/x_session.sh
source "$source_dir/tests/support/x_session.sh"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! sudo -n true 2>/dev/null; then
        echo "SKIP: installing a package needs root or sudo without a password"
        exit $skip
    fi
    as_root=(sudo -n)
fi
apt_get() { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=900 "$@"; }
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file apt-get Xvfb xdotool python3 readelf lintian; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh test installs it)"
done
[ -x "$wm_close" ] || fail "the close-box helper '$wm_close' was not built (it needs the xcb headers)"

# One run at a time on this machine: a parallel run from another build tree would install over this one.
exec 9>/tmp/orvane-package-test.lock
flock -w 420 9 || fail "another package test held the lock for 7 minutes"

package_state() { dpkg-query -W -f='${db:Status-Status}' orvane 2>/dev/null || true; }
case "$(package_state)" in
"" | not-installed) ;;
*)
    echo "SKIP: an orvane package is on this machine ($(package_state)); this test would replace and remove it"
    exit $skip
    ;;
esac

installed=
pulled_in=()
put_back() {
    # apt-get waits for the package database, which another installation may hold just then.
    if [ -n "$installed" ]; then
        apt_get purge orvane "${pulled_in[@]}" >/dev/null 2>&1 || echo "could not purge orvane ${pulled_in[*]}" >&2
    fi
    cleanup
}
trap put_back EXIT

echo "Packing the build tree"
cpack --config "$build/CPackConfig.cmake" -B "$work/pack" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
upstream_version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
revision=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_RELEASE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
# The one version is project()'s; the package carries it with the package's own revision.
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$project_version" ] || fail "no CMAKE_PROJECT_VERSION in $build/CMakeCache.txt"
[ "$upstream_version" = "$project_version" ] ||
    fail "CPack packs version '$upstream_version', project() gives $project_version"
[[ "$revision" =~ ^[0-9]+$ ]] || fail "the package's revision is '$revision', not a number"
version=$project_version-$revision
arch=$(dpkg --print-architecture)
deb=$work/pack/orvane_${version}_${arch}.deb
[ -f "$deb" ] || fail "no orvane_${version}_${arch}.deb; cpack wrote: $(ls "$work/pack")"

echo "Control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orvane ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no Maintainer or Description"
depends=$(field Depends)
# Libraries come with the versions dpkg-shlibdeps found; the browser module's Qt WebEngine among them, though
# the program itself never links it.
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libssl3 libqt6webenginewidgets6; do
    echo "$depends" | grep -Eq "(^|, )${library//+/\\+} \(>= [^)]+\)" ||
        fail "Depends lacks $library with a version: $depends"
done
# Qt's own translations too: without them Qt's dialogs stay English in a German program.
for runtime in qt6-qpa-plugins fonts-liberation qt6-translations-l10n; do
    echo "$depends" | grep -Eq "(^|, )$runtime(,|$)" || fail "Depends lacks $runtime: $depends"
done
if echo "$depends" | grep -q -- '-dev'; then fail "Depends names a development package: $depends"; fi
conffiles=$(dpkg-deb -I "$deb" conffiles) || fail "the package has no conffiles"
settings=/etc/orvane/orvane-installation.ini
[ "$conffiles" = "$settings
/etc/pam.d/orvane" ] || fail "conffiles are: $conffiles"
dpkg-deb -I "$deb" md5sums >/dev/null || fail "the package has no md5sums"
# The modules in /usr/lib/orvane are loaded by path: nothing needs ldconfig, so no maintainer script runs it.
dpkg-deb --ctrl-tarfile "$deb" >"$work/control.tar"
control_files=$(tar -tf "$work/control.tar" | sed 's|^\./||' | grep . | sort | tr '\n' ' ')
[ "$control_files" = "conffiles control md5sums " ] || fail "the control area holds: $control_files"

echo "File list"
dpkg-deb -c "$deb" >"$work/contents"
expected="/etc/orvane/orvane-installation.ini
/etc/pam.d/orvane
/usr/bin/orvane
/usr/lib/orvane/liborvane_crypto.so
/usr/lib/orvane/liborvane_pam.so
/usr/lib/orvane/liborvane_webengine.so
/usr/lib/orvane/orvane-lock-guard
/usr/lib/orvane/orvane-watcher
/usr/libexec/orvane-bar
/usr/share/applications/orvane.desktop
/usr/share/doc/orvane/changelog.Debian.gz
/usr/share/doc/orvane/copyright
/usr/share/icons/hicolor/128x128/apps/orvane.png
/usr/share/icons/hicolor/256x256/apps/orvane.png
/usr/share/icons/hicolor/48x48/apps/orvane.png
/usr/share/man/man1/orvane.1.gz
/usr/share/orvane/orvane-installation.ini
/usr/share/orvane/translations/orvane_de.qm"
files=$(awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' "$work/contents" | sort)
[ "$files" = "$expected" ] || fail "the package holds:
$files
expected:
$expected"
awk '$2 != "root/root" {bad = 1} END {exit bad}' "$work/contents" || fail "not every file belongs to root"
grep -Eq '^-rwxr-xr-x .* \./usr/bin/orvane$' "$work/contents" || fail "/usr/bin/orvane is not mode 755"
# The bar itself, which the command starts, lies in libexec.
grep -Eq '^-rwxr-xr-x .* \./usr/libexec/orvane-bar$' "$work/contents" || fail "/usr/libexec/orvane-bar is not mode 755"
# The watcher of started programs and the lock guard are programs of their own, found where the modules are.
for helper in orvane-watcher orvane-lock-guard; do
    grep -Eq "^-rwxr-xr-x .* \./usr/lib/orvane/$helper\$" "$work/contents" ||
        fail "/usr/lib/orvane/$helper is not mode 755"
done
# The program looks for its settings in share/orvane beside its own folder; they live in /etc.
grep -Eq '^l.* \./usr/share/orvane/orvane-installation\.ini -> /etc/orvane/orvane-installation\.ini$' \
    "$work/contents" || fail "/usr/share/orvane/orvane-installation.ini does not point to $settings"
if awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' "$work/contents" | grep -q .; then
    fail "a folder is not mode 755: $(awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' "$work/contents")"
fi

dpkg-deb -x "$deb" "$work/tree"
for binary in usr/bin/orvane usr/libexec/orvane-bar usr/lib/orvane/liborvane_crypto.so usr/lib/orvane/liborvane_pam.so usr/lib/orvane/liborvane_webengine.so \
    usr/lib/orvane/orvane-watcher usr/lib/orvane/orvane-lock-guard; do
    file "$work/tree/$binary" | grep -q 'stripped' && ! file "$work/tree/$binary" | grep -q 'not stripped' ||
        fail "$binary is not stripped"
    if readelf -d "$work/tree/$binary" | grep -Eq 'R(UN)?PATH'; then
        fail "$binary keeps a library search path: $(readelf -d "$work/tree/$binary" | grep -E 'R(UN)?PATH')"
    fi
done
cmp -s "$work/tree/etc/pam.d/orvane" "$source_dir/resources/pam/orvane" ||
    fail "the installed PAM service differs from resources/pam/orvane"
cmp -s "$work/tree$settings" "$source_dir/resources/orvane-installation.ini" ||
    fail "the installed settings differ from resources/orvane-installation.ini"
gzip -t "$work/tree/usr/share/man/man1/orvane.1.gz" || fail "the manual page is no valid gzip file"
zcat "$work/tree/usr/share/man/man1/orvane.1.gz" | grep -q '^\.TH ORVANE 1 .*Orvane '"$project_version" ||
    fail "the manual page has no title line for this version"
# The licence: GPL-3+ in the machine-readable form, pointing to Debian's copy of the text.
copyright=$work/tree/usr/share/doc/orvane/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright file does not say GPL-3+"
grep -q '/usr/share/common-licenses/GPL-3\.' "$copyright" || fail "the copyright file does not name /usr/share/common-licenses/GPL-3"
if grep -qi 'all-rights-reserved' "$copyright"; then fail "the copyright file still reserves all rights"; fi
cmp -s "$source_dir/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the text of the GPL, version 3"
# The changelog: compressed without a name or time stamp, its latest entry for this very version.
changelog=$work/tree/usr/share/doc/orvane/changelog.Debian.gz
gzip -t "$changelog" || fail "changelog.Debian.gz is no valid gzip file"
[ "$(od -An -tx1 -j3 -N5 "$changelog" | tr -d ' ')" = 0000000000 ] ||
    fail "changelog.Debian.gz keeps a name or a time stamp in its gzip header"
changelog_version=$(zcat "$changelog" | dpkg-parsechangelog -l- -SVersion) || fail "dpkg-parsechangelog cannot read the changelog"
[ "$changelog_version" = "$version" ] || fail "the changelog's latest entry is for $changelog_version, the package is $version"

grep -qx 'Exec=orvane' "$work/tree/usr/share/applications/orvane.desktop" &&
    grep -qx 'Icon=orvane' "$work/tree/usr/share/applications/orvane.desktop" ||
    fail "the desktop entry does not start orvane with its icon"

echo "Lintian"
# Every error and warning fails the test, but for these, which the project cannot mend itself:
# - no-manual-page for /usr/libexec/orvane-bar: a program in libexec is started by /usr/bin/orvane only, and
#   Debian asks manual pages for the commands on the user's path;
# - bogus-mail-host, in the Maintainer field and the changelog, while the maintainer is the placeholder of
#   cmake/Packaging.cmake (ORVANE_PACKAGE_MAINTAINER): the project has no maintainer's address yet;
# - initial-upload-closes-no-bugs: Debian's archive wants a first upload to close its request-for-packaging bug,
#   and this package was never filed there, so there is no bug to close.
# The findings are judged here, so lintian's own status says only whether it could check the package at all.
lintian --fail-on none --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian could not check the package: $(cat "$work/lintian.log")"
placeholder='Orvane developers <orvane@localhost>'
accepted=('^W: orvane: no-manual-page \[usr/libexec/orvane-bar\]$'
    '^W: orvane: initial-upload-closes-no-bugs \[usr/share/doc/orvane/changelog\.Debian\.gz:1\]$')
if [ "$(field Maintainer)" = "$placeholder" ]; then
    accepted+=('^E: orvane: bogus-mail-host Maintainer orvane@localhost$'
        '^E: orvane: bogus-mail-host-in-debian-changelog orvane@localhost \(for version [^)]*\) \[usr/share/doc/orvane/changelog\.Debian\.gz:[0-9]+\]$')
fi
unexpected=$(grep -E '^[EWX]: ' "$work/lintian.log" | grep -Ev "$(IFS='|'; echo "${accepted[*]}")" || true)
[ -z "$unexpected" ] || fail "lintian finds:
$unexpected"
sed 's/^/lintian: /' "$work/lintian.log"

echo "Installing with apt-get"
# Whatever apt-get would bring in besides the package is removed again afterwards.
mapfile -t pulled_in < <(apt-get -s install --no-install-recommends "$deb" 2>/dev/null |
    awk '$1 == "Inst" && $2 != "orvane" {print $2}')
installed=yes
apt_get install --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
[ "$(package_state)" = installed ] || fail "after apt-get install the package is '$(package_state)'"
[ "$(command -v orvane)" = /usr/bin/orvane ] || fail "orvane is not found as /usr/bin/orvane"
[ "$(orvane --version)" = "orvane $project_version" ] ||
    fail "the installed orvane --version says '$(orvane --version)', expected orvane $project_version"

echo "Running the installed program"
start_xvfb
mkdir -p "$work/home" "$work/config"
store=$work/config/Orvane/Orvane.ini
wid=
find_bar() {
    wid=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -n1)
    [ -n "$wid" ]
}
HOME="$work/home" XDG_CONFIG_HOME="$work/config" orvane >"$work/orvane.log" 2>&1 &
orvane_pid=$!
wait_for 60 find_bar || fail "the installed program showed no bar"
"$wm_close" "$wid" || fail "the close box could not be pressed"
wait_for 20 ended || fail "closing the bar did not end the program"
status=0
wait "$orvane_pid" || status=$?
orvane_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ -f "$store" ] || fail "the program wrote no settings to $store"
grep -qx 'ind=0' "$store" || fail "the store has no ind=0: $(cat "$store")"
# The stored hash must be of the installed initial password: the installed program found its settings file.
initial=$(sed -n 's/^InitialPassword=//p' /usr/share/orvane/orvane-installation.ini)
stored_pass=$(sed -n 's/^pass=//p' "$store")
python3 - "$stored_pass" "$initial" <<'EOF' || fail "the stored password is not the installation's"
import hashlib, hmac, sys
scheme, rounds, salt, key = sys.argv[1].split("$")
derived = hashlib.pbkdf2_hmac("sha256", sys.argv[2].encode(), bytes.fromhex(salt), int(rounds), len(key) // 2)
sys.exit(0 if scheme == "pbkdf2-sha256" and hmac.compare_digest(derived.hex(), key) else 1)
EOF

echo "Reinstalling over an edited settings file"
echo "; edited by the administrator" | "${as_root[@]}" tee -a "$settings" >/dev/null
apt_get install --reinstall --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install --reinstall failed"; }
[ "$(tail -n1 "$settings")" = "; edited by the administrator" ] || fail "reinstalling lost the edit to $settings"

echo "Removing with apt-get"
apt_get remove orvane >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get remove failed"; }
# Removing keeps the administrator's settings, as for every Debian package; purging takes them too.
[ "$(package_state)" = config-files ] || fail "after apt-get remove the package is '$(package_state)'"
while read -r path; do
    if [ "$path" = "$settings" ] || [ "$path" = /etc/pam.d/orvane ]; then
        [ -f "$path" ] || fail "apt-get remove took $path, a conffile, which dpkg keeps until a purge"
    elif [ -e "$path" ] || [ -L "$path" ]; then
        fail "apt-get remove left $path"
    fi
done <<<"$files"
apt_get purge orvane >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get purge failed"; }
case "$(package_state)" in "" | not-installed) ;; *) fail "after a purge the package is '$(package_state)'" ;; esac
for path in /etc/orvane /usr/share/orvane /usr/lib/orvane /usr/share/doc/orvane; do
    [ ! -e "$path" ] || fail "the purge left $path"
done
installed=
if [ ${#pulled_in[@]} -gt 0 ]; then
    apt_get purge "${pulled_in[@]}" >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log" >&2; fail "could not remove ${pulled_in[*]}"; }
fi
echo "PASS"
