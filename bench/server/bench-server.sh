#!/bin/bash
# blokkari-server under load, measured with wrk, in one go; prints a table.
#
#   bench/server/bench-server.sh BUILD_DIR
#
# BENCH_SECONDS (10) is the length of a run, BENCH_THREADS (4) the I/O threads
# of every server process and of the floor. Everything runs on 127.0.0.1, the
# servers with --uploads-per-minute 0; PostgreSQL is a cluster of its own,
# durable as installed (fsync and synchronous_commit on), started as the user
# postgres when run as root. All files go to one temporary folder, removed at
# the end with the cluster and every process started here.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1/bin/blokkari-server" ]; then
    echo "Usage: bench/server/bench-server.sh BUILD_DIR (with bin/blokkari-server built)" >&2
    exit 2
fi
bin=$(cd "$1/bin" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
seconds=${BENCH_SECONDS:-10}
threads=${BENCH_THREADS:-4}
wrk_threads=8
connections=64
page_rate=2500
page_connections=25
page_rows=10000
slow_clients=5000
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

command -v wrk >/dev/null || { echo "wrk is missing: make bench-server installs it" >&2; exit 1; }
[ -x "$pg_bin/initdb" ] || { echo "PostgreSQL is missing: make bench-server installs it" >&2; exit 1; }

tmp=$(mktemp -d /tmp/blokkari-bench-XXXXXX)
started=()
pg_data=

cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    if [ -n "$pg_data" ] && [ -f "$pg_data/postmaster.pid" ]; then
        as_postgres "$pg_bin/pg_ctl" -D "$pg_data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Runs in the cluster's folder, where the user postgres may be.
as_postgres() {
    if [ "$(id -u)" = 0 ]; then
        (cd "$tmp/pg" && runuser -u postgres -- "$@")
    else
        "$@"
    fi
}

# A loopback port nothing listens on just now, below the range of the
# clients' own ports, where no connection can hold it.
free_port() {
    local port first_client_port
    read -r first_client_port _ </proc/sys/net/ipv4/ip_local_port_range
    while :; do
        port=$((10000 + RANDOM % (first_client_port - 10000)))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
    done
}

# Waits until the process listens on the port; stops the benchmark with its
# log when it ends first or takes longer than 30 s.
await_listening() {
    local pid=$1 port=$2 log=$3 tries=0
    until (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
        if ! kill -0 "$pid" 2>/dev/null || [ $((tries += 1)) -gt 300 ]; then
            echo "the process on port $port did not start:" >&2
            sleep 0.5 # for the log's tail to be written
            cat "$log" >&2
            exit 1
        fi
        sleep 0.1
    done
}

# Starts COUNT blokkari-server processes on the database, each on a port of its
# own (in $ports, the processes in $servers), the tail of their logs kept.
start_servers() {
    local count=$1 database=$2 i port log
    shift 2
    ports=()
    servers=()
    for ((i = 0; i < count; i++)); do
        port=$(free_port)
        log=$tmp/server-$port.log
        "$bin/blokkari-server" --listen "127.0.0.1:$port" --database "$database" --uploads-per-minute 0 \
            --threads "$threads" "$@" 2> >(tail -c 65536 >"$log") &
        started+=($!)
        servers+=($!)
        ports+=("$port")
        await_listening "$!" "$port" "$log"
    done
}

stop_servers() {
    kill "${servers[@]}"
    wait "${servers[@]}" 2>/dev/null || true
}

# Becomes wrk with uploads.lua for the duration, spread over the ports in
# $ports, its output into the file; the environment (UPLOAD_*) says which
# rows. Run it in a subshell or in the background.
exec_wrk_uploads() {
    UPLOAD_PORTS="${ports[*]}" exec wrk -t "$wrk_threads" -c "$connections" -d "$1" --latency \
        -s "$here/uploads.lua" "http://127.0.0.1:${ports[0]}/" >"$2"
}

# wrk_uploads DURATION: prints the result line of a run of uploads.
wrk_uploads() {
    (exec_wrk_uploads "$1" "$tmp/wrk.out")
    result uploads "$tmp/wrk.out"
}

# The result line of report.lua in wrk's output, or wrk's output when none.
result() {
    grep "^$1 requests=" "$2" || { cat "$2" >&2; exit 1; }
}

# A value of a result line: "value KEY LINE".
value() {
    sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"
}

# A row of the table: its label, a result line, and the floor's result line
# when there is one to compare with.
row() {
    awk -v label="$1" -v line="$2" -v floor="${3:-}" '
    # The pairs of a result line into the array; its requests a second.
    function read(text, into,    parts, pair, i) {
        for (i = split(text, parts, " "); i > 1; i--) {
            split(parts[i], pair, "=")
            into[pair[1]] = pair[2]
        }
        return into["requests"] / into["seconds"]
    }
    BEGIN {
        rate = read(line, value)
        share = floor ? sprintf("%.1f%%", 100 * rate / read(floor, base)) : ""
        # From non2xx on, the pairs that are not 0.
        n = split(line, parts, " ")
        for (i = 6; i <= n; i++)
            if (parts[i] !~ /=0$/)
                answers = answers " " parts[i]
        printf "%-52s %9.0f %8.2f %8.2f %9s%s\n", label, rate, value["p50_ms"], value["p99_ms"], share, answers
    }'
}

# Waits up to 60 s for a line of the file to match.
await_line() {
    local tries
    for ((tries = 0; tries < 600; tries++)); do
        ! grep -q "$1" "$2" || return 0
        sleep 0.1
    done
    return 1
}

rss_mb() {
    awk -v key="$2:" '$1 == key { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

start_postgres() {
    mkdir "$tmp/pg"
    chmod 711 "$tmp"
    [ "$(id -u)" != 0 ] || chown postgres: "$tmp/pg"
    pg_data=$tmp/pg/data
    pg_port=$(free_port)
    as_postgres "$pg_bin/initdb" -D "$pg_data" -U blokkari --auth=trust -E UTF8 --locale=C -N >"$tmp/pg/initdb.log" 2>&1 \
        || { cat "$tmp/pg/initdb.log" >&2; exit 1; }
    pg_ctl_start
}

pg_ctl_start() {
    as_postgres "$pg_bin/pg_ctl" -D "$pg_data" -l "$tmp/pg/log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $tmp/pg" start >/dev/null
}

postgres_setting() {
    "$pg_bin/psql" -h 127.0.0.1 -p "$pg_port" -U blokkari -d postgres -Atc "SHOW $1"
}

# A new database of the cluster; its address for --database.
new_postgres_database() {
    "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U blokkari "$1"
    echo "postgresql://blokkari@127.0.0.1:$pg_port/$1"
}

# New uploads, then the same rows again, on one server process.
uploads_and_repeats() {
    local name=$1 database=$2 line
    start_servers 1 "$database"
    line=$(UPLOAD_TAG=$name wrk_uploads "$seconds")
    row "$name: new uploads" "$line" "$floor"
    line=$(UPLOAD_TAG=$name UPLOAD_ROWS=1 wrk_uploads "$seconds")
    row "$name: repeats (already stored)" "$line" "$floor"
    stop_servers
}

# Fills table 5 with exactly $page_rows rows, each wrk thread sending its
# share in turn until all are stored.
fill_page_table() {
    local stored=0 attempt line
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        line=$(UPLOAD_TAG=fill UPLOAD_ROWS=$((page_rows / wrk_threads)) wrk_uploads 2s)
        stored=$((stored + $(value stored "$line")))
        [ "$stored" -lt "$page_rows" ] || return 0
    done
    echo "the page table has $stored rows, not $page_rows" >&2
    exit 1
}

# Upload p99 while page 1 of a table of $page_rows games is fetched at $page_rate a second.
uploads_beside_pages() {
    local name=$1 database=$2 pages uploads reader
    start_servers 1 "$database"
    fill_page_table
    PAGE_RATE=$page_rate wrk -t 1 -c "$page_connections" -d "$seconds" --latency -s "$here/pages.lua" \
        "http://127.0.0.1:${ports[0]}/cgi-brenmoor/HighScore?5" >"$tmp/pages.out" &
    reader=$!
    started+=($reader)
    uploads=$(UPLOAD_TAG=$name-beside-pages UPLOAD_COLOURS=6 wrk_uploads "$seconds")
    wait "$reader"
    pages=$(result pages "$tmp/pages.out")
    row "$name: new uploads (table 6) beside the pages" "$uploads" "$floor"
    row "$name: page 1 of table 5 ($page_rows games)" "$pages"
    stop_servers
}

# Uploads on a new connection each, alone and beside $slow_clients slow clients; the server's memory.
slow_clients() {
    local database=$1 line idle clients
    start_servers 1 "$database" --max-connections 10000
    line=$(UPLOAD_TAG=fresh UPLOAD_CLOSE=1 wrk_uploads "$seconds")
    row "SQLite: new uploads, a new connection each" "$line" "$floor"
    idle=$(rss_mb "${servers[0]}" VmRSS)
    "$bin/blokkari_slow_clients" "${ports[0]}" "$slow_clients" >"$tmp/slow.out" &
    clients=$!
    started+=($clients)
    await_line '^connected' "$tmp/slow.out" || { echo "the $slow_clients slow clients did not all connect" >&2; exit 1; }
    line=$(UPLOAD_TAG=fresh-beside-slow UPLOAD_CLOSE=1 wrk_uploads "$seconds")
    row "SQLite: the same beside $slow_clients slow clients" "$line" "$floor"
    echo "  server memory: VmRSS $idle MB before the slow clients, $(rss_mb "${servers[0]}" VmRSS) MB among" \
        "them (peak VmHWM $(rss_mb "${servers[0]}" VmHWM) MB)"
    kill "$clients"
    wait "$clients" || true
    echo "  $(grep '^slow clients' "$tmp/slow.out")"
    stop_servers
}

# Two servers on PostgreSQL under load: PostgreSQL stopped (fast), started
# 3 s later, and the time from that start until each server stores again.
postgres_restart() {
    local database load probe ready_at start_at line
    database=$(new_postgres_database restart)
    start_servers 2 "$database"
    UPLOAD_TAG=restart exec_wrk_uploads 300s "$tmp/restart.out" &
    load=$!
    started+=($load)
    sleep 2
    as_postgres "$pg_bin/pg_ctl" -D "$pg_data" -m fast -w stop >/dev/null
    sleep 3
    "$bin/blokkari_recovery_probe" 60 "${ports[@]}" >"$tmp/probe.out" &
    probe=$!
    started+=($probe)
    start_at=$(date +%s.%N)
    pg_ctl_start
    ready_at=$(date +%s.%N)
    wait "$probe"
    kill -INT "$load"
    wait "$load" || true
    line=$(result uploads "$tmp/restart.out")
    row "PostgreSQL, 2 servers: uploads across a restart" "$line"
    awk -v a="$start_at" -v b="$ready_at" 'BEGIN { printf "  PostgreSQL stopped (fast) for 3 s, then started:" \
        " accepting connections %.2f s after the start\n", b - a }'
    echo "  from the start, single uploads to each server, a new connection each, 20 ms apart:"
    sed 's/^/  server on port /' "$tmp/probe.out"
    stop_servers
}

ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"
start_postgres

echo "blokkari-server load benchmark: $(nproc) cores; $seconds s a run; every server process and the floor with" \
    "$threads I/O threads; wrk $wrk_threads threads, $connections keep-alive connections unless told"
echo "Each upload is a new valid row unless told; several servers: one wrk, its threads spread evenly over their ports."
echo "PostgreSQL $(postgres_setting server_version): fsync $(postgres_setting fsync)," \
    "synchronous_commit $(postgres_setting synchronous_commit)"
printf "%-52s %9s %8s %8s %9s %s\n" "run" "req/s" "p50 ms" "p99 ms" "of floor" "answers"

port=$(free_port)
"$bin/blokkari_floor_server" "$port" "$threads" 2>"$tmp/floor.log" &
started+=($!)
servers=($!)
ports=("$port")
await_listening "$!" "$port" "$tmp/floor.log"
line=$(UPLOAD_TAG=floor wrk_uploads "$seconds")
floor=$line
row "floor: Beast answering 200 ok, the same uploads" "$line"
stop_servers

uploads_and_repeats SQLite "$tmp/uploads.sqlite"
database=$(new_postgres_database uploads1)
uploads_and_repeats "PostgreSQL, 1 server" "$database"
for count in 2 4 8; do
    database=$(new_postgres_database "uploads$count")
    start_servers "$count" "$database"
    line=$(UPLOAD_TAG=pg$count wrk_uploads "$seconds")
    row "PostgreSQL, $count servers: new uploads" "$line" "$floor"
    stop_servers
done
uploads_beside_pages SQLite "$tmp/pages.sqlite"
database=$(new_postgres_database pages)
uploads_beside_pages PostgreSQL "$database"
slow_clients "$tmp/slow.sqlite"
postgres_restart
