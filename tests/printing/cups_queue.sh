#!/usr/bin/env bash
# Starts (or stops) two private CUPS schedulers for the printing tests, each on a socket
# of its own: "default.sock" has a PDF printer (cups-pdf) as its default destination,
# writing what it prints into out/; "nodefault.sock" has the same printer but no default
# destination. Nothing of the system's own CUPS is used, but for one cups-pdf
# configuration file in /etc/cups (the backend reads it only from there), named after
# LINK (one queue name a build folder) and removed by "stop".
# The schedulers' folder (configuration, spool, sockets, out/) is a fresh folder under
# /tmp, open to every user to enter: CUPS runs its filters as user lp, which must reach
# the spooled job, the printer's PPD and out/ even when the build folder lies in a
# private home (/root is 0700). LINK, in the build folder, is a symbolic link to it, so
# the tests find everything through the build folder; "stop" removes the folder and the
# link. When CUPS cannot be started here (no root, packages missing), LINK/status says
# why and the tests report themselves skipped.
set -u
action=$1
link=$2
queue=FolvexTest$(printf '%s' "$link" | md5sum | cut -c1-8)
pdfconf=/etc/cups/cups-pdf-$queue.conf
dir=

# Ends the schedulers whose pid files lie in folder $1 and waits (up to 5 s each) until
# they are gone, so that none writes into a folder being removed.
end_schedulers() {
  local file pid
  for file in "$1"/*.pid; do
    [ -f "$file" ] || continue
    pid=$(cat "$file")
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  done
}

# Ends the schedulers of an earlier start and removes their folder, the link and the
# cups-pdf configuration. A folder that is not one of ours is left alone.
stop() {
  if [ -L "$link" ]; then
    local old
    old=$(readlink "$link")
    case $old in
      /tmp/folvex-cups.*)
        end_schedulers "$old"
        rm -rf "$old"
        ;;
    esac
    rm -f "$link"
  elif [ -e "$link" ]; then
    # A build folder set up before the schedulers moved out of it.
    end_schedulers "$link"
    rm -rf "$link"
  fi
  rm -f "$pdfconf"
}

# Starts one scheduler named $1; "default" makes the PDF printer its default.
start_scheduler() {
  local name=$1 root=$dir/$1
  mkdir -p "$root/etc/ppd" "$root/spool/tmp" "$root/log" "$root/cache" "$root/state"
  cat >"$root/etc/cupsd.conf" <<CONF
Listen $dir/$name.sock
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
  cat >"$root/etc/cups-files.conf" <<CONF
ServerRoot $root/etc
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
User lp
Group lp
Sandboxing Relaxed
CONF
  chown -R lp "$root/spool" "$root/cache" "$root/state" "$root/log"
  # The scheduler must not hold the caller's output open: ctest waits for it to close.
  /usr/sbin/cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/$name.pid"
  for _ in $(seq 1 100); do
    [ -S "$dir/$name.sock" ] && break
    sleep 0.1
  done
  CUPS_SERVER=$dir/$name.sock lpadmin -p "$queue" -E -v "cups-pdf:/$queue" \
    -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o pdftops-renderer-default=pdftocairo 2>/dev/null || return 1
  if [ "$name" = default ]; then CUPS_SERVER=$dir/$name.sock lpadmin -d "$queue" || return 1; fi
}

case $action in
  stop) stop; exit 0 ;;
  start) ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

stop
mkdir -p "$(dirname "$link")"
dir=$(mktemp -d /tmp/folvex-cups.XXXXXXXX) || exit 1
ln -s "$dir" "$link"
mkdir -p "$dir/out"
chmod 0755 "$dir" "$dir/out"
if [ "$(id -u)" -ne 0 ]; then
  echo "CUPS is started only as root (the PDF printer's backend runs as root)" >"$dir/status"
  exit 0
fi
for need in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/lib/cups/backend/cups-pdf /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd; do
  if [ ! -e "$need" ]; then
    echo "$need is missing (install cups and printer-driver-cups-pdf)" >"$dir/status"
    exit 0
  fi
done
chown lp "$dir/out"
printf 'Out %s/out\nUserUMask 0022\n' "$dir" >"$pdfconf"
if start_scheduler default && start_scheduler nodefault; then
  echo "$queue" >"$dir/queue"
  echo ok >"$dir/status"
else
  echo "a private CUPS scheduler did not start" >"$dir/status"
  end_schedulers "$dir"
  rm -f "$pdfconf"
fi
exit 0
