# Sourced by the tests that run the real program on an X display: answers its message boxes ("XScale")
# with Enter until the process ends.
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
