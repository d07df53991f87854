# Sourced by tests/support/wine.sh and by the tests that drive Wine themselves: Wine as the tests run it.
# The prefix is $WINEPREFIX, by default build/wineprefix of this repository, made whole on its first use
# (a 64-bit prefix runs 32-bit programs too). No Mono or Gecko installer to ask about, no debugger that
# would catch a crash and exit 0, no messages of Wine's own, and Qt's own platform for Windows whatever
# the tests around it run on. Without a display and in the C locale, whose code page (1252) the suites
# expect, unless the caller names them: XSCALE_WINE_DISPLAY, an X display; XSCALE_WINE_LOCALE, a locale.
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/wineprefix}
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export LC_ALL=${XSCALE_WINE_LOCALE:-C}
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
if [ -n "${XSCALE_WINE_DISPLAY:-}" ]; then
    export DISPLAY=$XSCALE_WINE_DISPLAY
else
    unset DISPLAY
fi

# A new prefix is made whole before any program runs in it: Wine would otherwise finish making it in the
# background, under the first programs. wineboot ends while the server it started still holds the new
# registry, so what tells is the prefix once that server has ended, whatever wineboot's status. What Wine
# said is kept in $WINEPREFIX.log and, for a prefix that is not whole, written to stderr; sourcing this
# then fails.
if [ ! -e "$WINEPREFIX/.xscale-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -e "$WINEPREFIX/.xscale-ready" ]; then
            booted=0
            wineboot -i >"$WINEPREFIX.log" 2>&1 || booted=$?
            wineserver -w || :
            if [ -s "$WINEPREFIX/system.reg" ] && [ -s "$WINEPREFIX/.update-timestamp" ] &&
                [ -e "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
                touch "$WINEPREFIX/.xscale-ready"
            else
                echo "wine-environment: the Wine prefix $WINEPREFIX was not made (wineboot -i ended with status" \
                    "$booted); Wine said:" >&2
                cat "$WINEPREFIX.log" >&2
                exit 1
            fi
        fi
    ) 9>"$WINEPREFIX.lock"
fi
