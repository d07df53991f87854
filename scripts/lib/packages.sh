# Sourced by the set-up and test scripts: installs Debian packages, only those that are missing.

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local package missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Lets apt install packages of another architecture, such as i386 for 32-bit Wine.
add_architecture() {
    if ! dpkg --print-foreign-architectures | grep -qx "$1"; then
        as_root dpkg --add-architecture "$1"
        as_root apt-get update -qq
    fi
}

# The Debian archives this machine installs from, one a line: URIs, suites, components and keyring,
# separated by tabs. From its deb822 sources, as Debian 12 installs them, or else the classic list; no
# other archive.
debian_archives() {
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        awk -v OFS='\t' '
            function flush() {
                if (types ~ /(^| )deb( |$)/) print uris, suites, components, keyring
                types = uris = suites = components = keyring = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            { field = $1; value = $0; sub(/^[^:]*:[ \t]*/, "", value) }
            field == "Types:" { types = value }
            field == "URIs:" { uris = value }
            field == "Suites:" { suites = value }
            field == "Components:" { components = value }
            field == "Signed-By:" { keyring = value }
            END { flush() }' /etc/apt/sources.list.d/debian.sources
    else
        # deb [option=value ...] URI suite component...
        awk -v OFS='\t' '$1 == "deb" {
            keyring = ""; first = 2
            if ($2 ~ /^\[/) {
                for (; first <= NF; ++first) {
                    if ($first ~ /signed-by=/) { keyring = $first; sub(/.*signed-by=/, "", keyring); sub(/\]$/, "", keyring) }
                    if ($first ~ /\]$/) break
                }
                ++first
            }
            components = $(first + 2)
            for (i = first + 3; i <= NF; ++i) components = components " " $i
            print $first, $(first + 1), components, keyring
        }' /etc/apt/sources.list
    fi
}

# Lets apt-get source fetch from the archives this machine already installs from: a deb-src entry for
# each of them, in a file of its own.
enable_debian_sources() {
    local uris suites components keyring
    debian_archives | while IFS=$'\t' read -r uris suites components keyring; do
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uris" "$suites" "$components"
        [ -z "$keyring" ] || printf 'Signed-By: %s\n' "$keyring"
        echo
    done | as_root tee /etc/apt/sources.list.d/xscale-deb-src.sources >/dev/null
    as_root apt-get update -qq
}

# For a library cross-built from Debian's source and cached: sets prefix to
# ${XDG_CACHE_HOME:-$HOME/.cache}/xscale/<kind>/<name>-<version>-mingw-i686-gcc<version>-<digest>, the
# digest taken over the options that follow and the toolchain files, and holds a lock on that cache
# until the script ends, so that a second caller waits and then finds the prefix made.
# Usage: cached_windows_prefix KIND NAME VERSION TOOLCHAIN OPTION...
cached_windows_prefix() {
    local kind=$1 name=$2 version=$3 toolchain=$4 compiler digest cache
    shift 4
    compiler=$(i686-w64-mingw32-g++-posix -dumpfullversion)
    digest=$( (printf '%s\n' "$@"; cat "$toolchain" "$(dirname "$toolchain")/mingw-w64.cmake") | sha256sum | cut -c1-12)
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/xscale/$kind
    mkdir -p "$cache"
    exec 9>"$cache/.lock"
    flock 9
    prefix=$cache/$name-${version//[^A-Za-z0-9.]/_}-mingw-i686-gcc$compiler-$digest
}

# Fetches Debian's source of PACKAGE at VERSION, with Debian's patches applied, into folder WORK (made
# anew) and sets source_dir to it. Usage: fetch_debian_source PACKAGE VERSION WORK
fetch_debian_source() {
    local package=$1 version=$2 work=$3
    if ! apt-cache showsrc "$package" 2>/dev/null | grep -qx "Version: $version"; then
        enable_debian_sources
    fi
    rm -rf "$work"
    mkdir -p "$work"
    (cd "$work" && apt-get source -qq "$package=$version" >"$work/source.log" 2>&1) ||
        { cat "$work/source.log" >&2; return 1; }
    source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$package-*")
}

# Builds and installs the configured WORK/build into PREFIX.partial, which then takes the name PREFIX,
# complete, and removes WORK. Usage: install_cached_build WORK PREFIX
install_cached_build() {
    local work=$1 prefix=$2
    cmake --build "$work/build" -j "$(nproc)" >"$work/build.log" 2>&1 ||
        { tail -n 40 "$work/build.log" >&2; return 1; }
    cmake --install "$work/build" >/dev/null
    mv "$prefix.partial" "$prefix"
    rm -rf "$work"
}

# A clean Debian 12 for a test: debootstrap's minbase, from the archive this machine installs from, made
# once into folder CLEAN (kept, never changed, under a lock so that tests running at once share the one
# download) and copied to folder ROOT, made anew, with /proc mounted there; the caller unmounts it
# (leave_clean_system ROOT). Needs root or sudo. Usage: clean_debian_system CLEAN ROOT
clean_debian_system() {
    local clean=$1 root=$2 mirror
    mkdir -p "$(dirname "$clean")"
    (
        flock 8
        if [ ! -x "$clean/usr/bin/apt-get" ]; then
            mirror=$(debian_archives | cut -f1 | tr ' ' '\n' | grep -v security | head -n 1 || true)
            [ -n "$mirror" ] || { echo "no Debian mirror found in this machine's apt sources" >&2; exit 1; }
            as_root rm -rf "$clean"
            as_root debootstrap --variant=minbase bookworm "$clean" "$mirror" >"$clean.log" 2>&1 ||
                { tail -n 40 "$clean.log" >&2; exit 1; }
        fi
    ) 8>"$clean.lock"
    leave_clean_system "$root"
    as_root rm -rf --one-file-system "$root"
    as_root cp -a "$clean" "$root"
    as_root mount -t proc proc "$root/proc"
}

leave_clean_system() {
    as_root umount "$1/proc" 2>/dev/null || true
}
