#!/usr/bin/env bash
# Builds the Debian package from a build folder, checks its contents, unpacks it into a throw-away
# root (or, with --system, installs it on this machine with apt), and starts the installed program
# as an ordinary user in a virtual screen: the subject form must appear, and the user's data folder
# must be made with their own copy of the database and settings. Nothing is left behind.
#
#   scripts/package_test.sh [--system] [build folder]      (default: build/, made by scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
system=no
if [ "${1:-}" = "--system" ]; then
    system=yes
    shift
fi
build=$(cd "${1:-$root/build}" && pwd)
started=$(date +%s)

fail() { echo "package test: FAILED: $*" >&2; exit 1; }
step() { echo "package test: $*"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/soranote-package.XXXXXX")
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    if [ "$system" = yes ] && dpkg-query -W soranote >/dev/null 2>&1; then
        apt-get remove -y soranote >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- the package ---------------------------------------------------------------------------
cmake --build "$build" -j2 --target soranote soranote_bank question_database_template package_docs >/dev/null
(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/soranote_*.deb)
step "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

depends=$(dpkg-deb -f "$deb" Depends)
step "Depends: $depends"
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libsqlcipher0 \
              "fonts-ipafont-gothic | fonts-noto-cjk"; do
    grep -qF "$needed" <<<"$depends" || fail "the package does not depend on $needed"
done
app_id=io.github.soranote.soranote
listing=$(dpkg-deb -c "$deb" | awk '{print $1, $NF}')
for path in ./usr/bin/soranote ./usr/bin/soranote_bank \
            ./usr/share/soranote/kesp2010.dat ./usr/share/soranote/soranote.ini \
            ./usr/share/applications/$app_id.desktop \
            ./usr/share/metainfo/$app_id.metainfo.xml \
            ./usr/share/icons/hicolor/48x48/apps/$app_id.png \
            ./usr/share/icons/hicolor/256x256/apps/$app_id.png \
            ./usr/share/man/man1/soranote.1.gz ./usr/share/man/man1/soranote_bank.1.gz \
            ./usr/share/doc/soranote/changelog.gz ./usr/share/doc/soranote/copyright; do
    grep -q " $path\$" <<<"$listing" || fail "$path is not in the package"
done

# Debian's own checks on the package: no error and no warning.
if command -v lintian >/dev/null; then
    # (lintian's own notes, such as running as root, go to standard error and are left out.)
    lintian_out=$(lintian --fail-on error,warning "$deb" 2>"$work/lintian.err") ||
        fail "lintian: $lintian_out $(cat "$work/lintian.err")"
    step "lintian: ${lintian_out:-no error, no warning}"
else
    fail "lintian is not installed (Debian package lintian)"
fi

# One version everywhere: the project's (CMakeLists.txt), in the package, its changelog, the
# catalogue data and the manual pages; the program's version window shows the same (tested in
# test_shell).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
mkdir -p "$work/look"
dpkg-deb -x "$deb" "$work/look"
changelog_version=$(zcat "$work/look/usr/share/doc/soranote/changelog.gz" | sed -n '1s/^soranote (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] || fail "the changelog says $changelog_version, not $version"
grep -q "<release version=\"$version\"" "$work/look/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the catalogue data does not name version $version"
for page in soranote soranote_bank; do
    zcat "$work/look/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .*\"Soranote $version\"" ||
        fail "the manual page $page(1) does not carry version $version"
done
step "version $version in the package, its changelog, the catalogue data and the manual pages"
# Nothing but /usr, and nothing writable by others.
! grep -v ' \./usr' <<<"$listing" | grep -v ' \./$' | grep -q . || fail "files outside /usr"
! awk '{print $1}' <<<"$listing" | grep -q '^.\{7\}.w' || fail "a file writable by everyone"

# --- installing ---------------------------------------------------------------------------------
if [ "$system" = yes ]; then
    [ "$(id -u)" -eq 0 ] || fail "--system installs with apt and needs root"
    apt-get install -y "$deb" >/dev/null
    prefix=/usr
else
    # The dependencies must be there to install it; apt says so without installing anything.
    apt-get install --simulate "$deb" >/dev/null 2>&1 || fail "apt cannot satisfy the package's dependencies"
    dpkg-deb -x "$deb" "$work/root"
    chmod 755 "$work" "$work/root"
    prefix=$work/root/usr
fi
desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
# Pedantic, and without a single remark; the addresses are not fetched (no network in CI).
appstream_out=$(appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate --pedantic: $appstream_out"
! grep -q '^[EWIP]: ' <<<"$appstream_out" || fail "appstreamcli validate --pedantic: $appstream_out"
before=$(cd "$prefix" && find . -printf '%p %m %s %T@\n' | sort | sha1sum)
tmp_locks_before=$(ls /tmp | grep '^soranote-.*\.lock$' || true)

# --- starting it as an ordinary user ----------------------------------------------------------
home=$work/home
mkdir -p "$home"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$home"
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
data=$home/.local/share/Soranote

# Starts the program in its own virtual screen and waits for the subject form's window; prints the
# seconds it took. The program stays running (its pid is in $work/pid) until stop_program.
start_program() {
    local shot=$1
    "${run_as[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
        xvfb-run -a -s '-screen 0 1280x1024x24' sh -c '
            "$1" & echo $! > "$2/pid"
            t0=$(date +%s.%N)
            timeout 60 xdotool search --sync --onlyvisible --name "科目選択" >/dev/null || exit 1
            t1=$(date +%s.%N)
            echo "$t0 $t1" > "$2/seen"
            sleep 1
            import -window root "$3"
            kill "$(cat "$2/pid")"; wait
        ' sh "$prefix/bin/soranote" "$work/run" "$shot"
}
mkdir -p "$work/run"
chmod 777 "$work/run"
step "first start (copies the template)"
start_program "$work/run/first.png" || fail "the subject form did not appear"
read -r t0 t1 < "$work/run/seen"
step "subject form after $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }') s"
[ -f "$data/kesp2010.dat" ] || fail "no database in the user's data folder $data"
[ "$(stat -c %a "$data/soranote.ini")" = 600 ] || fail "the settings file is readable by others"
[ "$(stat -c %a "$data")" = 700 ] || fail "the data folder is open to others"
[ "$(stat -c %u "$data/kesp2010.dat")" = "$(stat -c %u "$home")" ] || fail "the data is not the user's"
# The user's copy is keyed with a password of its own, kept in the user's settings alone.
user_key=$(sed -n 's/^password=//p' "$data/soranote.ini")
template_key=$(sed -n 's/^password=//p' "$prefix/share/soranote/soranote.ini")
[ -n "$user_key" ] || fail "no password in the user's settings"
[ "$user_key" != "$template_key" ] || fail "the user's copy has the template's password"
# The user's copy is now theirs: the second start must open that very file, not a new copy.
stamp=$(stat -c %i "$data/kesp2010.dat")
step "second start (uses the user's copy)"
rm -f "$work/run/seen"
start_program "$work/run/second.png" || fail "the subject form did not appear on the second start"
[ "$(stat -c %i "$data/kesp2010.dat")" = "$stamp" ] || fail "the second start replaced the user's database"

after=$(cd "$prefix" && find . -printf '%p %m %s %T@\n' | sort | sha1sum)
[ "$before" = "$after" ] || fail "something under the install prefix changed"
[ "$(ls /tmp | grep '^soranote-.*\.lock$' || true)" = "$tmp_locks_before" ] || fail "a lock file in /tmp"

if [ -n "${SORANOTE_PACKAGE_SHOT:-}" ]; then
    cp "$work/run/first.png" "$SORANOTE_PACKAGE_SHOT"
fi
step "passed in $(( $(date +%s) - started )) s"
