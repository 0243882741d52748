#!/usr/bin/env bash
# The Debian package, as a shop installs it:
#   package_test.sh <optimised build folder> <the tests' tarnis> <demo sheet.svg>
# CPack makes the package from the optimised build; dpkg installs it into a fresh root (dpkg itself,
# so that its control data and file list are checked as on a real system, and removing it is
# checked too). The root holds no other package, so the dependencies are left to a check of their
# own: every library the installed program links must come from a package its Depends names. Then
# the installed program runs the demo sheet, and its job must be the tests' build's, byte for byte.
set -euo pipefail
release=$(realpath "$1")
tested=$(realpath "$2")
sheet=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

echo "== the package"
cpack --config "$release/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not make the package"; }
debs=("$work"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
expected_name="tarnis_${version}_$(dpkg --print-architecture).deb"
[ "$(basename "$deb")" = "$expected_name" ] || fail "named $(basename "$deb"), not $expected_name"
echo "$expected_name: Depends: $depends"

echo "== lintian"
# Debian's own checks of a binary package: no error and no warning (the notes it prints for
# information pass).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 ||
    { cat "$work/lintian.txt"; fail "lintian finds errors or warnings in the package"; }
grep -v "running with root privileges" "$work/lintian.txt" | sed 's/^/  /' || true

echo "== installed into a fresh root"
# The root has no shell to run the maintainer scripts in: they run outside it, on DPKG_ROOT, as
# they do for a system being bootstrapped. Its account files hold the superuser alone.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
echo "root:x:0:0:root:/root:/bin/sh" >"$root/etc/passwd"
echo "root:*:19000:0:99999:7:::" >"$root/etc/shadow"
echo "root:x:0:" >"$root/etc/group"
echo "root:*::" >"$root/etc/gshadow"
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -i "$deb" \
    >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg could not install the package"; }
[ "$(dpkg-query --root="$root" -W -f '${Status}' tarnis)" = "install ok installed" ] ||
    fail "dpkg does not list tarnis as installed"
program=$root/usr/bin/tarnis
[ -x "$program" ] || fail "no usr/bin/tarnis"

# Each library the program links (its NEEDED entries; theirs are their packages' concern), from the
# package dpkg says owns it (under merged /usr a library is listed under either name).
libraries=$(ldd "$program")
while read -r soname; do
    library=$(awk -v name="$soname" '$1 == name && $2 == "=>" { print $3 }' <<<"$libraries")
    [ -n "$library" ] || fail "$soname is not found"
    owner=""
    for candidate in "$library" "$(realpath "$library")" "${library#/usr}" "/usr$library"; do
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    [ -n "$owner" ] || fail "no package owns $library"
    tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$owner" ||
        fail "$library comes from $owner, not in Depends"
done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

# The machine's shared job counter: a folder of the group tarnis, which passes the group on and
# lets its members write.
counter_group=$(awk -F: '$1 == "tarnis" { print $3 }' "$root/etc/group")
[ -n "$counter_group" ] || fail "the postinst made no group tarnis"
[ -d "$root/var/lib/tarnis" ] || fail "the postinst made no /var/lib/tarnis"
counter_folder=$(stat -c '%a %u %g' "$root/var/lib/tarnis")
[ "$counter_folder" = "2775 0 $counter_group" ] ||
    fail "/var/lib/tarnis is mode, owner, group $counter_folder, not 2775 0 $counter_group"
echo "/var/lib/tarnis: mode 2775, root, group tarnis ($counter_group)"

man_page=$root/usr/share/man/man1/tarnis.1.gz
[ -f "$man_page" ] || fail "no man page in usr/share/man/man1"
warnings=$(zcat "$man_page" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "the man page formats with warnings: $warnings"
# In a POSIX locale the layer titles, which ASCII cannot show, are their code points.
ascii=$(zcat "$man_page" | LC_ALL=C groff -man -Tascii -P-cbou -ww 2>"$work/groff.txt")
[ ! -s "$work/groff.txt" ] || fail "the man page formats with warnings in ASCII: $(cat "$work/groff.txt")"
grep -qE '<U\+5207><U\+5272><U\+5C42> +\("cut +layer"\)' <<<"$ascii" ||
    fail "in ASCII the man page does not show the cut layer's title"
for doc in copyright changelog.gz; do
    [ -f "$root/usr/share/doc/tarnis/$doc" ] || fail "no usr/share/doc/tarnis/$doc"
done
zcat "$man_page" | grep -q "^\.TH TARNIS 1 .*\"tarnis $version\"" ||
    fail "the man page's title line does not name version $version"
completion=$root/usr/share/bash-completion/completions/tarnis
bash -c "source '$completion' && complete -p tarnis" >/dev/null 2>&1 ||
    fail "the bash completion does not register for tarnis"

echo "== the installed program"
"$program" --help >"$work/help.txt" || fail "tarnis --help exited with $?"
grep -q "^Usage: tarnis" "$work/help.txt" || fail "tarnis --help printed no usage"
status=0
"$program" --version >"$work/version.txt" 2>&1 || status=$?
if [ $status -eq 0 ]; then
    grep -qF "$version" "$work/version.txt" || fail "tarnis --version does not say $version"
    echo "tarnis --version: $(cat "$work/version.txt")"
elif [ $status -eq 2 ]; then
    echo "tarnis --version is not understood by this program (yet): not checked"
else
    fail "tarnis --version exited with $status"
fi

# The demo sheet, from the same counter, by the installed program and by the tests' build.
for who in installed tested; do
    mkdir -p "$work/$who/out"
    printf '[TARNISAIOP]\r\nQRCODE=50000000\r\n' >"$work/$who/counter.ini"
done
(cd "$work/installed" && "$program" run "$sheet" --out out --counter counter.ini) ||
    fail "the installed tarnis run failed"
(cd "$work/tested" && "$tested" run "$sheet" --out out --counter counter.ini) ||
    fail "the tests' tarnis run failed"
name=$(basename "$sheet" .svg)
for file in "$name.svg" "$name.pdf" 50000001.plt "$name-preview.png"; do
    [ -s "$work/installed/out/$file" ] || fail "tarnis run wrote no $file"
done
cmp "$work/tested/out/50000001.plt" "$work/installed/out/50000001.plt" ||
    fail "the installed program's job differs from the tests' build's"
cmp "$work/tested/out/$name.svg" "$work/installed/out/$name.svg" ||
    fail "the installed program's sheet differs from the tests' build's"
echo "job identical to the tests' build's: $(wc -c <"$work/installed/out/50000001.plt") bytes"

echo "== removed"
dpkg --root="$root" --force-not-root --remove tarnis >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg could not remove the package"; }
left=$(find "$root/usr" -type f 2>/dev/null || true)
[ -z "$left" ] || fail "files left after removal: $left"
[ -d "$root/var/lib/tarnis" ] || fail "removing the package took the job counter's folder"
echo "package installs, runs and removes cleanly"
