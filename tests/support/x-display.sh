# Sourced by the tests that run the real program on an X display.

# start_private_display: starts an Xvfb server on a display that the server itself finds free
# (-displayfd), exports DISPLAY and sets xvfb_pid; the caller ends it. Not xvfb-run -a, which takes the
# first number without a lock file in this /tmp: two runs at once, or a server of another /tmp (a chroot,
# a container) whose socket this machine shares, would then meet on one display.
start_private_display() {
    local file end=$((SECONDS + 30))
    file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$file" 2>/dev/null &
    xvfb_pid=$!
    while [ ! -s "$file" ] && [ "$SECONDS" -lt "$end" ] && kill -0 "$xvfb_pid" 2>/dev/null; do
        sleep 0.1
    done
    DISPLAY=:$(head -n 1 "$file")
    export DISPLAY
    rm -f "$file"
    [ "$DISPLAY" != : ] || { echo "Xvfb did not start" >&2; return 1; }
}

# Answers the program's message boxes ("XScale") with Enter until the process ends.
# answer_box_until_ended PID: sets status to the process's exit status, or to "running" (and ends it)
# if it still runs after deadline_seconds. Call it from the shell that started the process, not from a
# subshell, which could not wait for it.
answer_box_until_ended() {
    local pid=$1 end=$((SECONDS + deadline_seconds)) window
    while [ "$SECONDS" -lt "$end" ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            return
        fi
        # No window manager here: give the box the keyboard focus directly, then press Enter. A press
        # that arrives before the box can take it is simply repeated on the next round.
        for window in $(xdotool search --name '^XScale$' 2>/dev/null); do
            timeout 5 xdotool windowfocus --sync "$window" key Return >/dev/null 2>&1
        done
        sleep 0.5
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=running
}
