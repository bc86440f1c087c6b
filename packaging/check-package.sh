#!/usr/bin/env bash
# Installs the Debian package built in BUILD into this machine with dpkg,
# checks what a user gets from it, then removes it again and checks that
# nothing of it is left in /usr. The package is removed whatever happens.
# Usage: packaging/check-package.sh BUILD   (as root, or with sudo at hand)
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

fail() {
    echo "package check: $*" >&2
    exit 1
}

# What a first start leaves in the user's data folder.
data_folder() { echo "$1/.local/share/Plenzor/Plenzor Software"; }

# Waits up to 60 s for a test to pass; presses Return on whatever window the
# program shows meanwhile (the welcome window's default button is "no
# machine", the messages' is OK).
answer_until() {
    local pid=$1 test=$2
    for _ in $(seq 120); do
        eval "$test" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.5
        eval "$test" && return 0
        xdotool key Return 2>/dev/null || true
    done
    return 1
}

# Runs under xvfb-run: the installed program's first start in a new HOME,
# then a start with a project on its command line, as a double-click does.
if [ "${1:-}" = --windows ]; then
    home=$2 project=$3
    data=$(data_folder "$home")
    export HOME=$home
    unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
    /usr/bin/plenzor >"$home/first-start.log" 2>&1 &
    pid=$!
    trap 'kill $pid 2>/dev/null || true' EXIT
    answer_until $pid '[ -d "$data/Bibliotheque/Mes Decoupes" ]' ||
        fail "the first start made no library in $data (log: $(cat "$home/first-start.log"))"
    grep -q "^Type=Plenzor_v1.2" "$data/Plenzor_Software.ini" ||
        fail "no machine type in $data/Plenzor_Software.ini"
    kill $pid && wait $pid 2>/dev/null || true

    /usr/bin/plenzor "$project" >"$home/second-start.log" 2>&1 &
    pid=$!
    answer_until $pid 'xdotool search --name "$(basename "$project")" >/dev/null 2>&1' ||
        fail "the program did not open $project (log: $(cat "$home/second-start.log"))"
    kill $pid && wait $pid 2>/dev/null || true
    exit 0
fi

build=${1:?usage: packaging/check-package.sh BUILD}
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
deb=$(ls -t "$build"/plenzor_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no plenzor_*.deb in $build (make package makes it)"
if dpkg-query -W -f='${Status}' plenzor 2>/dev/null | grep -q "ok installed"; then
    fail "plenzor is installed on this machine already; this check installs and removes its own"
fi

# What the package or the program could leave in /usr: nothing before the check.
leftovers() {
    find /usr -xdev \( -iname '*plenzor*' -o -name 'Plenzor_Software.ini' -o -name 'Bibliotheque' \) 2>/dev/null
}
[ -z "$(leftovers)" ] || fail "/usr holds files of an earlier install: $(leftovers)"

work=$(mktemp -d /tmp/plenzor-package.XXXXXX)
cleanup() {
    if dpkg-query -W plenzor >/dev/null 2>&1; then $sudo dpkg --purge plenzor >/dev/null 2>&1 || true; fi
    leftovers | while read -r path; do $sudo rm -rf "$path"; done
    rm -rf "$work"
}
trap cleanup EXIT

echo "package: $deb, $(du -k "$deb" | cut -f1) KB"
dpkg-deb --field "$deb" Depends Recommends
$sudo dpkg -i "$deb" >/dev/null
dpkg -L plenzor >"$work/files"

echo "-- what is installed"
for path in /usr/bin/plenzor /usr/bin/plenzor-cli /usr/share/applications/plenzor.desktop \
            /usr/share/icons/hicolor/scalable/apps/plenzor.svg /usr/share/mime/packages/plenzor.xml \
            /usr/share/metainfo/fr.plenzor_software.plenzor.metainfo.xml; do
    grep -qx "$path" "$work/files" || fail "the package lacks $path"
done
desktop-file-validate /usr/share/applications/plenzor.desktop
appstreamcli validate --no-net /usr/share/metainfo/fr.plenzor_software.plenzor.metainfo.xml
# The system's caches, rebuilt by dpkg's triggers, know the project type and
# that the program opens it.
grep -q "^application/x-plenzor-project:\*\.plz$" /usr/share/mime/globs ||
    fail "the .plz type is not in the MIME database"
grep -q "^application/x-plenzor-project=.*plenzor.desktop" /usr/share/applications/mimeinfo.cache ||
    fail "no desktop entry opens .plz files"

echo "-- plenzor-cli"
/usr/bin/plenzor-cli --version | grep -q '"version"' || fail "plenzor-cli --version"
/usr/bin/plenzor-cli vectorise "$here/tests/data/images/square.png" | grep -q '"outlines": \[' ||
    fail "plenzor-cli vectorise of a PNG (its picture module)"
home="$work/home"
mkdir -p "$home"
cat >"$work/triangle.plz" <<'EOF'
[ParametresSequences]
NombreSequences=1
[Sequence1]
NombrePoints=4
1=10.000000:10.000000:0
2=60.000000:10.000000:0
3=60.000000:40.000000:0
4=10.000000:10.000000:0
[Bloc]
BlocX=240.000000
BlocY=210.000000
[Decoupe]
TypeEntree=0
TypeSortie=0
EOF

echo "-- plenzor's first start"
xvfb-run -a -s "-screen 0 1280x1024x24" "$here/packaging/check-package.sh" --windows "$home" "$work/triangle.plz"
data=$(data_folder "$home")
# The command line reads the settings file the installed window wrote.
(cd "$work" && HOME=$home XDG_DATA_HOME='' /usr/bin/plenzor-cli --help) |
    grep -qxF "settings file: $data/Plenzor_Software.ini" ||
    fail "plenzor-cli --help does not name $data/Plenzor_Software.ini"
if [ -d /usr/share/plenzor/library ]; then
    starter=$(cd /usr/share/plenzor/library && find . -type f ! -path './LICENSES/*' ! -name SOURCES.md | sort | head -n 1)
    [ -f "$data/Bibliotheque/$starter" ] ||
        fail "the first start did not copy the starter library's $starter into $data/Bibliotheque"
    # The licence texts of the files taken from other projects ship beside them.
    [ -f /usr/share/plenzor/library/SOURCES.md ] && ls /usr/share/plenzor/library/LICENSES/*.txt >/dev/null 2>&1 ||
        fail "the starter library's SOURCES.md and LICENSES are not installed"
    [ ! -e "$data/Bibliotheque/LICENSES" ] || fail "the licence texts were copied into the user's library"
fi
# A library file: the starter library's first airfoil when there is one.
profile=$(find "$data/Bibliotheque" -type f -iname '*.dat' | sort | head -n 1)
[ -n "$profile" ] || profile="$here/tests/data/library/samples/dat/HN-801.dat"
/usr/bin/plenzor-cli preview "$profile" | grep -q '"points": \[\[' || fail "plenzor-cli preview $profile"

echo "-- removal"
$sudo dpkg --purge plenzor >/dev/null
while read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then fail "$path is left after removal"; fi
done <"$work/files"
[ -z "$(leftovers)" ] || fail "left in /usr: $(leftovers)"
if grep -q plenzor /usr/share/mime/globs /usr/share/applications/mimeinfo.cache 2>/dev/null; then
    fail "the MIME caches still name plenzor"
fi
echo "package check passed"
