#!/usr/bin/env bash
# Runs the real program in a real X server (Xvfb) on a demo folder, opens
# its menu "Файл" with the mouse, chooses "Выход", and expects exit code 0.
#   exit_through_menu.sh OSTREVAN MAKE_DEMO
# Every wait is bounded; the program is killed if it outlives the test.
set -euo pipefail

program=$(realpath "$1")
make_demo=$(realpath "$2")

screenWidth=1024

for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/install-packages)"; exit 1; }
done

# Start again inside a fresh X server; a random first display number keeps
# parallel runs on one machine from racing for the same one.
# The server's own messages go to a file that the inner run shows on failure.
if [ -z "${OSTREVAN_SMOKE_IN_XVFB:-}" ]; then
    export OSTREVAN_SMOKE_IN_XVFB=1
    OSTREVAN_SMOKE_XVFB_LOG=$(mktemp)
    export OSTREVAN_SMOKE_XVFB_LOG
    status=0
    xvfb-run -a -n $((100 + RANDOM % 800)) -e "$OSTREVAN_SMOKE_XVFB_LOG" \
        -s "-screen 0 ${screenWidth}x768x24 -nolisten tcp" "$0" "$@" || status=$?
    rm -f "$OSTREVAN_SMOKE_XVFB_LOG"
    exit "$status"
fi

work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Polls `$@` every 0.1 s until it prints something, for at most $timeout s.
poll() {
    local timeout=$1
    shift
    local deadline=$((SECONDS + timeout)) out
    while [ "$SECONDS" -lt "$deadline" ]; do
        out=$("$@" 2>/dev/null || true)
        if [ -n "$out" ]; then
            printf '%s\n' "$out"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

visibleWindowsOfProgram() {
    xdotool search --onlyvisible --pid "$pid" "" 2>/dev/null || true
}

# A visible window of the program other than $1 and other than the root
# window (which xdotool lists too): the menu's pop-up.
popupBesides() {
    local candidate
    for candidate in $(visibleWindowsOfProgram); do
        [ "$candidate" = "$1" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$candidate")"
        if [ "$WIDTH" -lt "$screenWidth" ]; then
            echo "$candidate"
            return
        fi
    done
}

# xvfb-run starts the command once the server says it is ready; on a busy
# machine that word has come before the server answered. Ask it directly.
deadline=$((SECONDS + 20))
until xdotool getdisplaygeometry >/dev/null 2>&1; do
    if [ "$SECONDS" -ge "$deadline" ]; then
        echo "the X server on $DISPLAY did not answer; its messages:"
        cat "$OSTREVAN_SMOKE_XVFB_LOG"
        exit 1
    fi
    sleep 0.1
done

"$make_demo" "$work/demo" >/dev/null
cd "$work/demo"
# A fresh settings folder: the first start, never the user's own settings.
export XDG_CONFIG_HOME="$work/config"
QT_QPA_PLATFORM=xcb "$program" &
pid=$!

window=$(poll 20 xdotool search --onlyvisible --pid "$pid" --name '^Ostrevan Converter v0\.1$' |
         head -n 1) || {
    echo "the window did not appear; the X server's messages:"
    cat "$OSTREVAN_SMOKE_XVFB_LOG"
    exit 1
}

# Opens "Файл" (the first entry of the menu bar, at the window's top left)
# and prints its pop-up window.
openFileMenu() {
    local popup attempt
    for attempt in 1 2 3; do
        xdotool mousemove --window "$window" 16 9 click 1
        if popup=$(poll 3 popupBesides "$window"); then
            echo "$popup"
            return 0
        fi
    done
    return 1
}

# Whether the program ends within $1 seconds.
endsWithin() {
    local deadline=$((SECONDS + $1))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.1
    done
    ! kill -0 "$pid" 2>/dev/null
}

# "Выход" is the last entry of the menu: click just above the pop-up's
# bottom edge, inside that entry (entries are about 20 pixels high). On a
# busy machine a click can come before the pop-up takes input: then the menu
# is opened and the entry chosen again.
ended=false
for attempt in 1 2 3; do
    popup=$(openFileMenu) || { echo "the menu did not open"; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$popup")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 10)) click 1
    if endsWithin 5; then
        ended=true
        break
    fi
    echo "attempt $attempt: still running 5 s after Файл, Выход; trying again"
    xdotool key --window "$window" Escape 2>/dev/null || true
done
if ! $ended; then
    echo "the program did not end after Файл, Выход"
    exit 1
fi
status=0
wait "$pid" || status=$?
pid=""
echo "exit code $status"
[ "$status" -eq 0 ]
# The window remembers itself in the settings folder it was given.
[ -s "$XDG_CONFIG_HOME/ostrevan/ostrevan.conf" ] || {
    echo "no settings written under $XDG_CONFIG_HOME"
    exit 1
}
