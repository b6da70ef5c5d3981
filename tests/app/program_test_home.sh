# Sourced by the tests that run the real program: a temporary home whose station lists
# only the virtual scanner as its default source, a server root with its users' root,
# the day log's path, and check(). The program started last goes in $running, so that
# it is killed if the test ends early.
work=$(mktemp -d)
running=
trap 'if [ -n "$running" ]; then kill -9 $running 2>/dev/null; fi; rm -rf "$work"' EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work/run SANE_CONFIG_DIR=$work/sane QT_QPA_PLATFORM=offscreen
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_DOCUMENTS_DIR
mkdir -p "$HOME/.config/FolvexScan" "$XDG_RUNTIME_DIR" "$SANE_CONFIG_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[Scanners]\nSaneDevices=0\nVirtualScanner=1\nDefaultSource=Folvex Virtual Scanner\n' \
  >"$HOME/.config/FolvexScan/Scanners.ini"
failed=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=$((failed + 1)); fi; }

data=$HOME/.local/share/FolvexTemp
server=$work/server  # the server root, with its users' root
mkdir -p "$data" "$server/FilesToArchive"
printf '%s' "$server" >"$data/serverpath.txt"
log="$data/FolvexScan/Log Files/FolvexScan_$(LC_ALL=C date +%A).log"

# Waits up to 30 s for the start-up of the program to finish.
wait_until_ready() {
  for _ in $(seq 1 300); do
    grep -q "</Form_Load>  End." "$log" 2>/dev/null && return
    sleep 0.1
  done
}
# Sends SIGTERM to the program and waits up to 10 s for it to end.
terminate() {
  kill -TERM "$1"
  for _ in $(seq 1 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
}
