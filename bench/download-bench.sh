#!/usr/bin/env bash
# Benchmark, not a test: keltrima-get against the curl command line on one generated file served by
# nginx on loopback. keltrima-get's file is on the disk when it ends (flushed before its rename); plain curl
# leaves its file to the system's write-back, so curl is measured twice: "curl -s -o F" and
# "curl -s -o F && sync F", the fair comparison. Beside them the two limits of a durable download on this
# machine: "network" (curl -s -o /dev/null: the transfer alone) and "disk" (dd of the file, from the page
# cache, in blocks of 8 MiB straight to the disk, oflag=direct conv=fdatasync: the durable write alone). keltrima-get runs with its default connections (4)
# and with --connections 1 and 16. Runs them all RUNS times, alternating, and prints per tool the median wall
# time, throughput, user+system CPU and peak RSS, keltrima-get's throughput ratio to each curl (above 1:
# keltrima-get is faster), and its time over the slower of network and disk (the durable ratio).
#
# Then the capped mirror: a second file (64 MiB by default) from an nginx server that caps every connection
# at 8 MiB/s (limit_rate), fetched by keltrima-get with its defaults, by curl, and by aria2c over 4
# connections (-x4 -s4 -k1M; installed from Debian when missing), interleaved; and keltrima-get with its
# defaults against --connections 1 on small files of the same mirror without its first burst (2 to 16 MiB),
# where the threshold of its parallel transfer (4 MiB) lies.
#
# The file is also signed (tools/sign-installer, a key made for the run): "keltrima-get+key" is the same
# download with the signature check (--key), and keltrima_signature_bench then prints the time of the check
# alone on the file and the memory it takes.
#
#   bench/download-bench.sh [--size MiB] [--capped-size MiB] [--runs N] [--keltrima-get PATH]
#
# Defaults: 1024 MiB, 64 MiB, 5 runs, build/cli/keltrima-get (and build/tests/core/keltrima_signature_bench
# beside it). The files are generated into a temporary folder, which is removed at the end. Run it on a
# quiet machine: `uptime` tells.
set -euo pipefail

size_mib=1024
capped_mib=64
runs=5
root="$(cd "$(dirname "$0")/.." && pwd)"
kget="$root/build/cli/keltrima-get"
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size_mib="$2"; shift 2 ;;
    --capped-size) capped_mib="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --keltrima-get) kget="$2"; shift 2 ;;
    -h|--help) sed -n '2,28p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ -x "$kget" ] || { echo "no keltrima-get at $kget (build first)" >&2; exit 2; }
verify_bench="$(dirname "$kget")/../tests/core/keltrima_signature_bench"
[ -x "$verify_bench" ] || { echo "no keltrima_signature_bench at $verify_bench (build it)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time is needed (package time)" >&2; exit 2; }
if ! command -v aria2c >/dev/null; then
  echo "installing aria2 (the 4-connection downloader of the capped comparison) ..." >&2
  apt-get install -y -qq aria2 >/dev/null || { echo "could not install aria2" >&2; exit 2; }
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/keltrima-bench.XXXXXX")"
nginx_pid=""
cleanup() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/www" "$work/tmp" "$work/out"
echo "generating ${size_mib} MiB ..." >&2
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/www/file.bin"
bytes=$(stat -c %s "$work/www/file.bin")
head -c "$((capped_mib * 1024 * 1024))" /dev/urandom >"$work/www/capped.bin"
for small in 2 4 8 16; do head -c "$((small * 1024 * 1024))" /dev/urandom >"$work/www/small$small.bin"; done
echo "signing it ..." >&2
public_key=$(bash "$root/tools/sign-installer" keygen "$work/key.pem")
bash "$root/tools/sign-installer" sign "$work/key.pem" "$work/www/file.bin" >/dev/null

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port)
capped_port=$(free_port)
strict_port=$(free_port)
cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log warn;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $work/tmp/body;
  proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi;
  uwsgi_temp_path $work/tmp/uwsgi;
  scgi_temp_path $work/tmp/scgi;
  default_type application/octet-stream;
  sendfile on;
  server { listen 127.0.0.1:$port; root $work/www; }
  # A busy mirror: every connection capped at 8 MiB/s.
  server { listen 127.0.0.1:$capped_port; root $work/www; limit_rate 8m; }
  # The same, sending in pieces of 64 KiB, so that no connection starts with a burst of 2 MiB (nginx's
  # sendfile_max_chunk): the small files' comparison measures the cap, not the burst.
  server { listen 127.0.0.1:$strict_port; root $work/www; limit_rate 8m; sendfile_max_chunk 64k; }
}
CONF
nginx -p "$work" -e "$work/error.log" -c "$work/nginx.conf" &
nginx_pid=$!
for p in "$port" "$capped_port" "$strict_port"; do
  for _ in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then break; fi
    sleep 0.05
  done
done

# One timed run of a tool on a file of a server: wall seconds, user seconds, system seconds, peak RSS in KiB.
measure() {
  local tool="$1" name="$2" server_port="$3" want="$4" out="$work/out/$2"
  local url="http://127.0.0.1:$server_port/$name"
  local timed=(/usr/bin/time -f "%e %U %S %M" -o "$work/time.txt")
  rm -f "$out" "$out.tmp" "$out.sdc" "$out.aria2"
  sync
  case "$tool" in
    keltrima-get) "${timed[@]}" "$kget" "$url" "$out" 2>"$work/tool.err" >/dev/null ;;
    keltrima-get-c1) "${timed[@]}" "$kget" "$url" "$out" --connections 1 2>"$work/tool.err" >/dev/null ;;
    keltrima-get-c16) "${timed[@]}" "$kget" "$url" "$out" --connections 16 2>"$work/tool.err" >/dev/null ;;
    keltrima-get+key) "${timed[@]}" "$kget" "$url" "$out" --key "$public_key" 2>"$work/tool.err" >/dev/null ;;
    curl) "${timed[@]}" curl -s -o "$out" "$url" 2>"$work/tool.err" ;;
    curl+sync) "${timed[@]}" sh -c 'curl -s -o "$1" "$2" && sync "$1"' sh "$out" "$url" 2>"$work/tool.err" ;;
    network)
      "${timed[@]}" curl -s -o /dev/null -w '%{size_download}' "$url" >"$work/network.txt" 2>"$work/tool.err"
      [ "$(cat "$work/network.txt")" = "$want" ] || { echo "network: $(cat "$work/network.txt") bytes" >&2; exit 1; }
      tail -n 1 "$work/time.txt"
      return ;;
    disk)
      cat "$work/www/$name" >/dev/null # from the page cache, as the network's bytes come from memory
      "${timed[@]}" dd if="$work/www/$name" of="$out" bs=8M oflag=direct conv=fdatasync status=none \
        2>"$work/tool.err" ;;
    aria2c-x4)
      "${timed[@]}" aria2c -q -x4 -s4 -k1M --file-allocation=none --allow-overwrite=true -d "$work/out" \
        -o "$name" "$url" 2>"$work/tool.err" >/dev/null ;;
  esac
  local got
  got=$(stat -c %s "$out")
  [ "$got" = "$want" ] || { echo "$tool wrote $got bytes, expected $want" >&2; cat "$work/tool.err" >&2; exit 1; }
  tail -n 1 "$work/time.txt"
}

# Runs the tools RUNS times, alternating, on one file: "TOOL WALL USER SYSTEM RSS" lines into RESULTS. The
# download right after the durable write of "disk" is often slower whatever the tool (the device is still
# busy with that write; an unmeasured download after "disk" takes most of it): "disk" ends every round, and
# each round starts one tool later, so that no tool always comes first.
run_set() {
  local results="$1" name="$2" server_port="$3" want tool
  shift 3
  want=$(stat -c %s "$work/www/$name")
  : >"$results"
  local tools=() last=()
  for tool in "$@"; do
    if [ "$tool" = disk ]; then last=(disk); else tools+=("$tool"); fi
  done
  local count=${#tools[@]}
  for i in $(seq 1 "$runs"); do
    local order=()
    for k in $(seq 0 $((count - 1))); do order+=("${tools[$(((i - 1 + k) % count))]}"); done
    for tool in "${order[@]}" "${last[@]}"; do
      line=$(measure "$tool" "$name" "$server_port" "$want")
      echo "$tool $line" >>"$results"
      echo "run $i $name $tool: $line" >&2
      if [ "$tool" = disk ]; then
        rm -f "$work/out/$name"
        sync
        curl -s -o "$work/out/$name" "http://127.0.0.1:$server_port/$name"
        sync
      fi
    done
  done
}

# The medians of a result file as a table; with "ratios", keltrima-get's ratios to the others as well.
report() {
  python3 - "$@" <<'PY'
import statistics, sys
path, size, title = sys.argv[1], int(sys.argv[2]), sys.argv[3]
extra = sys.argv[4:]
rows, order = {}, []
for line in open(path):
    tool, wall, user, system, rss = line.split()
    if tool not in rows:
        order.append(tool)
    rows.setdefault(tool, []).append((float(wall), float(user) + float(system), int(rss)))
# The best run beside the median: on a machine whose disk and memory are shared with others (a virtual
# machine), single runs can take twice as long whatever the tool, and the best shows what the tool can do.
med, best = {}, {}
for tool, r in rows.items():
    wall = statistics.median(x[0] for x in r)
    cpu = statistics.median(x[1] for x in r)
    rss = max(x[2] for x in r)
    med[tool] = (wall, size / wall / 2**20 if wall > 0 else float("inf"), cpu, rss / 1024)
    best[tool] = min(x[0] for x in r)
print(title)
print(f"{'tool':<18}{'wall s':>9}{'best s':>9}{'MiB/s':>10}{'CPU s':>9}{'RSS MiB':>10}")
for tool in order:
    w, t, c, m = med[tool]
    print(f"{tool:<18}{w:>9.3f}{best[tool]:>9.3f}{t:>10.1f}{c:>9.3f}{m:>10.1f}")
k = med["keltrima-get"]
if "curl" in extra:
    for other in ("curl", "curl+sync"):
        o = med[other]
        print(f"keltrima-get throughput / {other} throughput: {k[1] / o[1]:.2f}")
if "durable" in extra:
    limit = max(med["network"][0], med["disk"][0])
    print(f"keltrima-get time / slower of network and disk ({limit:.3f} s): {k[0] / limit:.2f} (goal: at most 1.15)")
    best_limit = max(best["network"], best["disk"])
    print(f"the same of the best runs ({best_limit:.3f} s): {best['keltrima-get'] / best_limit:.2f}")
if "aria2c" in extra:
    print(f"keltrima-get time / aria2c -x4 time: {k[0] / med['aria2c-x4'][0]:.2f} (goal: at most 1.10); "
          f"/ curl time: {k[0] / med['curl'][0]:.2f}; best runs: {best['keltrima-get'] / best['aria2c-x4']:.2f}")
if "small" in extra:
    print(f"keltrima-get (4 connections) time / --connections 1 time: {k[0] / med['keltrima-get-c1'][0]:.2f}")
print()
PY
}

run_set "$work/results.txt" file.bin "$port" keltrima-get keltrima-get-c1 keltrima-get-c16 keltrima-get+key \
  curl curl+sync network disk
report "$work/results.txt" "$bytes" "file $size_mib MiB, uncapped, $runs runs per tool, medians (peak RSS: the largest of the runs)" curl durable

run_set "$work/capped.txt" capped.bin "$capped_port" keltrima-get curl aria2c-x4
report "$work/capped.txt" "$((capped_mib * 1024 * 1024))" "file $capped_mib MiB from a mirror capping each connection at 8 MiB/s, $runs runs per tool, medians" aria2c

for small in 2 4 8 16; do
  run_set "$work/small.txt" "small$small.bin" "$strict_port" keltrima-get keltrima-get-c1
  report "$work/small.txt" "$((small * 1024 * 1024))" "file $small MiB from the capped mirror, no bursts" small
done

echo
echo "the signature check alone, on the same file:"
"$verify_bench" "$work/www/file.bin" "$public_key" "$runs"
