#!/bin/bash
# One real input-method session for the engine's text entry: IBus or Fcitx 5, each with its Anthy (Japanese) engine
# and its own candidate window, the engine in a window, romaji typed with xdotool. Run inside dbus-run-session under
# an X server: input-method-session.sh ibus|fcitx VELMORA GAME_DIR OUT_DIR. It leaves in OUT_DIR: run.log (the
# engine's log), composing.png (the window while "mio" is composed), window.txt and candidates.txt (x y of the game
# window and of the candidate window while it shows) and, with IBus, cursor.txt (every caret rectangle the engine
# gave it, one "x y w h" a line, screen pixels).
set -u
method=$1 velmora=$2 game=$3 out=$4
export HOME=$out/home XDG_CONFIG_HOME=$out/home/.config
# The engines' helpers are programs for the system's python3; the settings file is shared by every process.
export PATH=/usr/bin:/bin GSETTINGS_BACKEND=keyfile
mkdir -p "$HOME/.config/fcitx5"
if [ "$method" = ibus ]; then
    # Anthy starts in Latin mode unless told otherwise: 0 is hiragana.
    gsettings set org.freedesktop.ibus.engine.anthy.common input-mode 0
    ibus-daemon --panel=/usr/libexec/ibus-ui-gtk3 --emoji-extension=disable --config=disable --cache=refresh \
        --daemonize
    # The daemon lists its engines once it answers; Anthy becomes the engine of every input context.
    for _ in $(seq 100); do
        ibus list-engine 2>/dev/null | grep -q anthy && break
        sleep 0.2
    done
    for _ in $(seq 50); do
        ibus engine anthy 2>/dev/null && [ "$(ibus engine 2>/dev/null)" = anthy ] && break
        sleep 0.2
    done
    address=$(ibus address)
    dbus-monitor --address "$address" \
        "type='method_call',interface='org.freedesktop.IBus.InputContext',member='SetCursorLocation'" \
        >"$out/monitor.txt" 2>/dev/null &
    monitor=$!
    trap 'kill $monitor 2>/dev/null; ibus exit >/dev/null 2>&1' EXIT
    activate=true
else
    # One group: the US keyboard, then Anthy, which an input context gets once it is activated.
    printf '%s\n' '[Groups/0]' 'Name=Default' 'Default Layout=us' 'DefaultIM=anthy' '' '[Groups/0/Items/0]' \
        'Name=keyboard-us' 'Layout=' '' '[Groups/0/Items/1]' 'Name=anthy' 'Layout=' '' '[GroupOrder]' '0=Default' \
        >"$HOME/.config/fcitx5/profile"
    fcitx5 -d --disable=wayland,waylandim,notificationitem,kimpanel >"$out/fcitx.log" 2>&1
    for _ in $(seq 100); do
        fcitx5-remote >/dev/null 2>&1 && break
        sleep 0.2
    done
    trap 'fcitx5-remote -e >/dev/null 2>&1' EXIT
    activate="fcitx5-remote -o"
fi

# The composition is photographed at frame 360 (six seconds at full speed); the keys are typed long before.
SDL_IM_MODULE=$method "$velmora" "$game" -frames 3600 -log "$out/run.log" -debugmode 1 -debuglevel 1 \
    -screenshot "360:$out/composing.png" &
engine=$!
window=$(timeout 60 xdotool search --sync --name VelmoraIbus | head -n 1)
xdotool windowfocus --sync "$window"
waitfor() { for _ in $(seq 600); do grep -q "$1" "$out/run.log" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
waitfor first
sleep 1
xdotool windowfocus --sync "$window"
$activate
xdotool type --delay 120 mio
for _ in $(seq 600); do [ -s "$out/composing.png" ] && break; sleep 0.1; done
# Return commits the composition as it is (みお); the second decides the entry.
xdotool key Return
sleep 0.5
xdotool key Return
# The second entry converts: Space twice opens the candidate window; Return takes the candidate and decides.
waitfor second
sleep 1
xdotool windowfocus --sync "$window"
$activate
xdotool type --delay 120 mio
sleep 0.5
xdotool key space
sleep 0.5
xdotool key space
xdotool getwindowgeometry --shell "$window" | sed -n 's/^[XY]=//p' | paste -sd' ' >"$out/window.txt"
# The candidate window is the one other window of some size: not the screen's root, not the game, not the input
# method's 1 x 1 helpers. A loaded machine may take a while to show it; once shown it is given time to settle.
candidates() {
    for candidate in $(xdotool search --onlyvisible --name ''); do
        eval "$(xdotool getwindowgeometry --shell "$candidate")"
        [ "$candidate" != "$window" ] && [ "$WIDTH" -gt 8 ] && [ "$HEIGHT" -gt 8 ] && [ "$WIDTH" -lt 1000 ] &&
            echo "$X $Y"
    done
}
for _ in $(seq 100); do
    [ -n "$(candidates)" ] && break
    sleep 0.1
done
sleep 0.5
candidates >"$out/candidates.txt"
xdotool key Return
sleep 0.5
xdotool key Return
wait $engine
sleep 0.3
[ "$method" = ibus ] && awk '/member=SetCursorLocation/ { n = 0; line = ""; next }
     /int32/ && n < 4 { line = line (n ? " " : "") $2; if (++n == 4) print line }' "$out/monitor.txt" >"$out/cursor.txt"
