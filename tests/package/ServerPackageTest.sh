#!/usr/bin/env bash
# The server's Debian package made from this build, installed on this machine
# beside the game's as an operator would: its files and control fields, its
# manual page and lintian; the user, the enabled service, the unit's checks
# and hardening score; the unit's command run as systemd would run it, ready
# and storing an upload in a private file; the nginx example; then removal,
# which keeps the scores, and purge, which deletes them. It needs root.
set -euo pipefail
build=$1
user=blokkari-server
state=/var/lib/blokkari-server
unit=/lib/systemd/system/blokkari-server.service
defaults=/etc/default/blokkari-server
examples=/usr/share/doc/blokkari-server/examples
# The upload of the server's HTTP tests (KnownExample in ServerHttpTest.cpp).
upload='/cgi-brenmoor/HighScore?5?Chess%20Club?%31%39%39%39?%35?%33%31?%31%34?%35?%39?%31%32%33%34?%32?Bo%20Ek?none?%2D%31%31%32%39%31%36%35%31%37'

[ "$(id -u)" = 0 ] || { echo "needs root: it installs the packages with dpkg"; echo "0 passed, 1 failed"; exit 1; }
# One run at a time on this machine: they share dpkg and the system's folders.
mkdir -p /run/lock
exec 9>/run/lock/blokkari-server-package-test
flock -w 600 9
for package in blokkari blokkari-server; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -qv not-installed; then
    echo "$package is installed on this machine; this test would purge it: dpkg -P $package first"
    echo "0 passed, 1 failed"
    exit 1
  fi
done
had_user=$(getent passwd "$user" >/dev/null && echo yes || echo no)

out=$(mktemp -d)
failed=0
server=
listener=
fail() { echo "$*"; failed=1; }
# dpkg, waiting while another installation holds its lock.
run_dpkg() {
  for _ in $(seq 300); do
    dpkg "$@" >"$out/dpkg" 2>&1 && return 0
    grep -q 'locked by another process' "$out/dpkg" || break
    sleep 1
  done
  cat "$out/dpkg"
  return 1
}
finish() {
  local status=$?
  [ -z "$server" ] || kill -KILL "$server" 2>/dev/null || true
  [ -z "$listener" ] || kill -KILL "$listener" 2>/dev/null || true
  run_dpkg -P blokkari-server blokkari >/dev/null || true
  [ "$had_user" = yes ] || userdel "$user" 2>/dev/null || true
  rm -rf "$out"
  [ "$status" = 0 ] && [ "$failed" = 0 ] || { echo "0 passed, 1 failed"; exit 1; }
  echo "1 passed, 0 failed"
}
trap finish EXIT

# The value of a key in a unit file, its continued lines joined.
unit_value() {
  sed -e ':join' -e '/\\$/{N;s/\\\n[[:space:]]*/ /;b join' -e '}' "$1" | sed -n "s/^$2=//p"
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/staging" -D CPACK_OUTPUT_FILE_PREFIX="$out" >/dev/null
game=$(echo "$out"/blokkari_*.deb)
deb=$(echo "$out"/blokkari-server_*.deb)

# The server's package: these files and no others, none of the game's.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$out/contents"
sort >"$out/expected" <<EOF
./etc/default/blokkari-server
.$unit
./usr/lib/sysusers.d/blokkari-server.conf
./usr/sbin/blokkari-server
./usr/share/doc/blokkari-server/changelog.gz
./usr/share/doc/blokkari-server/copyright
.$examples/blokkari-server@.service
.$examples/nginx-blokkari.conf
./usr/share/man/man8/blokkari-server.8.gz
EOF
diff -u "$out/expected" "$out/contents" || fail "the server's package holds other files than these"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libpq5 libsqlite3-0 libsystemd0; do
  [[ "$depends" == *"$library"* ]] || fail "the server's package does not depend on $library: $depends"
done
[[ "$depends" != *qt* && "$depends" != *blokkari* && "$depends" != *fonts* ]] || fail "the server's package depends on the game's: $depends"
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = /etc/default/blokkari-server ] || fail "the settings are not a conffile"

lintian --fail-on error,warning "$deb" >"$out/lintian" 2>&1 || { grep -v 'root privileges' "$out/lintian"; fail "lintian on the server's package"; }

run_dpkg -i "$game" "$deb" || { fail "dpkg -i"; exit 1; }
IFS=: read -r _ _ _ _ _ home shell < <(getent passwd "$user") || fail "no user $user"
[ "$home:$shell" = "$state:/usr/sbin/nologin" ] || fail "the user's home and shell: $home:$shell"
getent group "$user" >/dev/null || fail "no group $user"
[ -x /usr/sbin/blokkari-server ] && [ -x /usr/games/blokkari ] || fail "a program is missing"
[ "$(readlink /etc/systemd/system/multi-user.target.wants/blokkari-server.service)" = "$unit" ] || fail "the service is not enabled"
[ "$(/usr/sbin/blokkari-server --version)" = "blokkari-server 1.0" ] || fail "--version: $(/usr/sbin/blokkari-server --version)"

warnings=$(MANWIDTH=80 man --warnings blokkari-server 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "manual page: $warnings"
MANWIDTH=200 man blokkari-server 2>/dev/null >"$out/manual"
for option in $(/usr/sbin/blokkari-server --help | grep -o -- '--[a-z-]*' | sort -u); do
  grep -q -- "^ *$option" "$out/manual" || fail "the manual page does not describe $option"
done

# Both units clean and hardened; the template's hardening the packaged unit's.
cp "$examples/blokkari-server@.service" "$out/blokkari-server@8081.service"
for file in "$unit" "$out/blokkari-server@8081.service"; do
  if ! report=$(systemd-analyze verify "$file" 2>&1) || [ -n "$report" ]; then fail "systemd-analyze verify $file: $report"; fi
  score=$(systemd-analyze security --offline=true "$file" | sed -n 's/.*Overall exposure level for .*: \([0-9.]*\) .*/\1/p')
  echo "$(basename "$file"): exposure $score"
  awk -v score="$score" 'BEGIN { exit !(score != "" && score <= 2.0) }' || fail "$file is exposed $score, above 2.0"
done
diff <(sed -n '/^NoNewPrivileges/,$p' "$unit") <(sed -n '/^NoNewPrivileges/,$p' "$examples/blokkari-server@.service") ||
  fail "the template's hardening differs from the packaged unit's"

# The unit's command as systemd runs it: its state folder, user, umask,
# working folder and environment (the unit's, then the settings file), with
# READY=1 told to a socket of the test's; a free port in place of 8080.
notify=$(mktemp -d -p "$out")
chmod 0755 "$out" "$notify"
python3 -c '
import os, socket, sys
listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
listener.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o666)
listener.settimeout(60)
with open(sys.argv[2], "w") as said:
    while True:
        message = listener.recv(4096).decode()
        said.write(message.replace("\n", " ") + "\n")
        said.flush()
        if "STOPPING=1" in message:
            break
' "$notify/socket" "$out/notified" &
listener=$!
for _ in $(seq 100); do
  if [ -S "$notify/socket" ]; then break; fi
  sleep 0.05
done
install -d -m "$(unit_value "$unit" StateDirectoryMode)" -o "$(unit_value "$unit" User)" -g "$(unit_value "$unit" Group)" \
  "/var/lib/$(unit_value "$unit" StateDirectory)"
(
  eval "$(unit_value "$unit" Environment | sed 's/^/export /')"
  set -a
  . "$(unit_value "$unit" EnvironmentFile | sed 's/^-//')"
  set +a
  export LISTEN=127.0.0.1:0 NOTIFY_SOCKET=$notify/socket HOME=$home
  cd "$(unit_value "$unit" WorkingDirectory)"
  # Without UMask= systemd's own, 0022.
  umask "$(unit_value "$unit" UMask | grep . || echo 0022)"
  eval "exec setpriv --reuid=$(unit_value "$unit" User) --regid=$(unit_value "$unit" Group) --clear-groups -- $(unit_value "$unit" ExecStart)"
) 2>"$out/server.log" &
server=$!
for _ in $(seq 200); do
  if grep -q READY=1 "$out/notified" 2>/dev/null || ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.1
done
port=$(sed -n 's|.*READY=1 STATUS=serving http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$out/notified" 2>/dev/null)
if [ -z "$port" ]; then
  cat "$out/server.log"
  fail "the server did not report READY=1 with where it serves"
else
  answer=$(curl --silent --path-as-is --output "$out/answer" --write-out '%{http_code}' "http://127.0.0.1:$port$upload")
  [ "$answer $(cat "$out/answer")" = "200 Stored" ] || fail "the upload was answered $answer $(cat "$out/answer")"
  [ "$(stat -c '%a %U %G' "$state/scores.sqlite")" = "600 $user $user" ] ||
    fail "the database file: $(stat -c '%a %U %G' "$state/scores.sqlite")"
  [ "$(stat -c '%a %U' "$state")" = "700 $user" ] || fail "the state folder: $(stat -c '%a %U' "$state")"
  # The manual page's backup, while the service runs.
  (cd "$state" && runuser -u "$user" -- /usr/sbin/blokkari-server --backup backup.sqlite --database scores.sqlite 2>"$out/backup.log") ||
    fail "the backup: $(cat "$out/backup.log")"
  [ "$(stat -c '%a %U' "$state/backup.sqlite")" = "600 $user" ] && [ -s "$state/backup.sqlite" ] || fail "the backup's file"
  kill -TERM "$server"
  wait "$server" || fail "the server stopped with $?: $(cat "$out/server.log")"
  server=
  wait "$listener" || true
  listener=
  grep -q STOPPING=1 "$out/notified" || fail "the server did not report STOPPING=1"
fi

# The nginx example as it ships, with a throwaway certificate in place of its own.
proxy=$out/nginx
mkdir "$proxy"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=scores.example.org \
  -keyout "$proxy/key.pem" -out "$proxy/cert.pem" 2>/dev/null
sed -e "s|/etc/ssl/certs/scores.example.org.pem|$proxy/cert.pem|" -e "s|/etc/ssl/private/scores.example.org.key|$proxy/key.pem|" \
  "$examples/nginx-blokkari.conf" >"$proxy/blokkari.conf"
[ "$(grep -c "$proxy/" "$proxy/blokkari.conf")" = 2 ] || fail "the nginx example names no certificate of its own"
printf 'pid %s/nginx.pid;\nerror_log stderr;\nevents {}\nhttp {\n    include %s/blokkari.conf;\n}\n' "$proxy" "$proxy" >"$proxy/nginx.conf"
nginx -t -q -e stderr -p "$proxy" -c "$proxy/nginx.conf" || fail "nginx -t on the example"

# Removal keeps the scores and the settings; purge deletes both. Debian keeps
# the system user, as files it owns may remain.
run_dpkg -r blokkari-server blokkari || fail "dpkg -r"
[ ! -e /usr/sbin/blokkari-server ] || fail "the program stayed after dpkg -r"
[ -f "$state/scores.sqlite" ] || fail "dpkg -r deleted the scores"
[ -f "$defaults" ] || fail "dpkg -r deleted the settings"
[ "$(readlink /etc/systemd/system/blokkari-server.service)" = /dev/null ] || fail "dpkg -r left the service unmasked"
run_dpkg -P blokkari-server blokkari || fail "dpkg -P"
[ ! -e "$state" ] || fail "dpkg -P kept $state"
[ ! -e "$defaults" ] || fail "dpkg -P kept the settings"
[ ! -e /etc/systemd/system/multi-user.target.wants/blokkari-server.service ] || fail "dpkg -P kept the service enabled"
[ ! -e /etc/systemd/system/blokkari-server.service ] || fail "dpkg -P kept the service masked"
getent passwd "$user" >/dev/null || fail "dpkg -P deleted the user"
