#!/usr/bin/env bash
# Kills the real ferro with SIGKILL at random moments of a hub run, then
# runs it to the end, and checks that nothing was lost or left half done.
#
# Each trial builds a fresh hub node (TICS inbound TICs over four areas,
# one of them a TriBBS area with an index, three downlinks each), starts
# ferro, kills it after a random time, runs it again (killing it again
# sometimes, up to KILLS_PER_TRIAL times), then lets it run to the end and
# counts what the node holds against what an undisturbed run leaves.
#
# Usage: tools/hardening/random_kills.sh [TRIALS] [TICS]
#   KILLS_PER_TRIAL (default 3), KEEP=1 keeps the nodes.
# Prints one line per trial and the totals; exits 1 when anything other
# than an allowed repeat (at most one extra attach pair per kill) is found.
set -euo pipefail
cd "$(dirname "$0")/../.."
trials=${1:-50}
tics=${2:-300}
kills_per_trial=${KILLS_PER_TRIAL:-3}
tools/setup.sh --tests build >/dev/null
work=$(mktemp -d /tmp/ferro-kills-XXXXXX)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
# Copies, so a rebuild during the trials changes nothing.
cp build/bin/ferro build/bin/demo_node "$work/"
ferro=$work/ferro
demo_node=$work/demo_node

tfield() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }

build_node() {  # dir
  local n=$1
  mkdir -p "$n"/{IN,OUT,NET,PASS,TRIBBS/NODE1,TRIBBS/MWORK,TRIBBS/FILES/UTIL}
  (
    cd "$n"
    tfield "$n/TRIBBS/" 256 > TRIBBS/NODE1/SYSDAT2.DAT
    { tfield "Utilities" 41; tfield "$n/TRIBBS/FILES/UTIL" 162
      tfield "$n/TRIBBS/FILES/UTIL/FILES.BBS" 162
      tfield "$n/TRIBBS/FILES/UTIL/FILES.IDX" 3731; } > TRIBBS/MWORK/FAREA.DAT
    { tfield "New files" 47; head -c 977 /dev/zero; } > TRIBBS/MWORK/MCONF.DAT
    "$demo_node" config HubMode=1 MainAka=2:250/1 BbsPath="$n/TRIBBS/NODE1" \
      InboundPath="$n/IN\\" OutboundPath="$n/OUT\\" NetmailPath="$n/NET\\" \
      PassThroughPath="$n/PASS\\" LogFile=FERRO.LOG MagicFile=MAGIC.LST
    "$demo_node" area AreaName=UTIL BbsAreaNumber=1 UseAka=2:250/1 Downlinks=2:250/11,2:250/12,2:250/13
    for a in PASSA PASSB PASSC; do
      "$demo_node" area AreaName=$a BbsAreaNumber=0 UseAka=2:250/1 Downlinks=2:250/11,2:250/12,2:250/13
    done
    "$demo_node" node Address=2:250/2 Password=UP
    local areas=(UTIL PASSA PASSB PASSC)
    for ((i = 0; i < tics; i++)); do
      printf 'file %d %s\n' "$i" "$(head -c 2000 /dev/urandom | base64 -w0)" > "IN/F$i.ZIP"
      printf 'Area %s\r\nFile F%d.ZIP\r\nDesc File %d\r\nFrom 2:250/2\r\nPw UP\r\nMagic M%d\r\n' \
        "${areas[i % 4]}" "$i" "$i" "$i" > "IN/T$i.TIC"
    done
  )
}

# What the node holds, as numbers: files placed, listed, indexed, attaches
# per downlink, and what is left over.
check_node() {  # dir kills
  python3 - "$1" "$2" "$tics" <<'PY'
import os, re, struct, sys
node, kills, tics = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
util, pas = os.path.join(node, "TRIBBS/FILES/UTIL"), os.path.join(node, "PASS")
def listed(path):
    if not os.path.exists(path): return {}
    counts = {}
    for line in open(path, "rb").read().split(b"\r\n"):
        m = re.match(rb"(F\d+\.ZIP) ", line)
        if m: counts[m.group(1).decode()] = counts.get(m.group(1).decode(), 0) + 1
    return counts
lists = [listed(os.path.join(util, "FILES.BBS")), listed(os.path.join(pas, "FILES.LST"))]
index = {}
p = os.path.join(util, "FILES.IDX")
if os.path.exists(p):
    b = open(p, "rb").read()
    for off in range(0, len(b) - 14, 15):
        name = b[off + 2:off + 15].split(b"\0")[0].decode().rstrip(" ")
        index[name] = index.get(name, 0) + 1
attach = {}
for n in os.listdir(os.path.join(node, "NET")):
    b = open(os.path.join(node, "NET", n), "rb").read()
    if len(b) < 190: continue
    attr = struct.unpack_from("<H", b, 186)[0]
    if not attr & 0x10: continue
    dest = struct.unpack_from("<H", b, 166)[0]
    subj = os.path.basename(b[72:144].split(b"\0")[0].decode())
    key = (dest, "TIC" if subj.endswith(".TIC") else subj)
    attach[key] = attach.get(key, 0) + 1
missing = unplaced = unlisted = twice_listed = unindexed = twice_indexed = extra = 0
for i in range(tics):
    f = "F%d.ZIP" % i
    where = util if i % 4 == 0 else pas
    if not os.path.exists(os.path.join(where, f)): unplaced += 1
    n = lists[0 if i % 4 == 0 else 1].get(f, 0)
    unlisted += n == 0; twice_listed += n > 1
    if i % 4 == 0:
        k = index.get(f, 0); unindexed += k == 0; twice_indexed += k > 1
    for d in (11, 12, 13):
        c = attach.get((d, f), 0)
        missing += c == 0; extra += max(0, c - 1)
tic_attaches = sum(v for (d, s), v in attach.items() if s == "TIC")
out_tics = len([n for n in os.listdir(os.path.join(node, "OUT")) if n.endswith(".TIC")])
missing_tic_attaches = max(0, 3 * tics - tic_attaches)
temp = re.compile(r"^(~ferro|ferro)\d+_\d+\.tmp$|^IDX\d+_\d+\.\$\$\$$", re.I)
strays = sum(1 for r, _, fs in os.walk(node) for n in fs if temp.match(n))
journal = len(os.listdir(os.path.join(node, "JOURNAL"))) if os.path.isdir(os.path.join(node, "JOURNAL")) else 0
orphans = len([n for n in os.listdir(os.path.join(node, "IN")) if n.upper().endswith(".TIC")])
magic = len(open(os.path.join(node, "MAGIC.LST"), "rb").read().split(b"\r\n")) - 1 if os.path.exists(os.path.join(node, "MAGIC.LST")) else 0
bad = unplaced + unlisted + twice_listed + unindexed + twice_indexed + missing + missing_tic_attaches + strays + journal + orphans + (extra > kills) + (magic < tics)
print("unplaced=%d unlisted=%d listed-twice=%d unindexed=%d indexed-twice=%d "
      "attach-missing=%d tic-attach-missing=%d extra-attaches=%d (kills %d) outbound-tics=%d "
      "magic-lines=%d stray-temps=%d journal-left=%d orphan-tics=%d"
      % (unplaced, unlisted, twice_listed, unindexed, twice_indexed, missing, missing_tic_attaches,
         extra, kills, out_tics, magic, strays, journal, orphans))
sys.exit(1 if bad else 0)
PY
}

# How long an undisturbed run takes, so kills land anywhere inside one.
build_node "$work/timing"
start=$(date +%s%N)
(cd "$work/timing" && "$ferro" > /dev/null 2>&1) || true
run_ms=$(( ($(date +%s%N) - start) / 1000000 ))
rm -rf "$work/timing"
echo "an undisturbed run of $tics TICs takes $run_ms ms"

failed=0
total_kills=0
for ((t = 1; t <= trials; t++)); do
  n=$work/node$t
  build_node "$n"
  kills=0
  for ((k = 0; k < kills_per_trial; k++)); do
    # A random moment within the run.
    delay=$(awk -v r=$RANDOM -v ms="$run_ms" 'BEGIN { printf "%.3f", (1 + r % ms) / 1000 }')
    set +e
    (cd "$n" && timeout -s KILL "$delay" "$ferro" > /dev/null 2>&1) 2>/dev/null
    rc=$?
    set -e
    [ $rc -eq 137 ] && kills=$((kills + 1))
    [ $rc -eq 137 ] || break  # the run ended before the kill
  done
  (cd "$n" && "$ferro" > /dev/null 2>&1) || true
  total_kills=$((total_kills + kills))
  if line=$(check_node "$n" "$kills"); then
    echo "trial $t: $kills kills: $line"
  else
    echo "trial $t: $kills kills: $line  <-- BROKEN"
    failed=$((failed + 1))
  fi
done
echo "$trials trials, $total_kills kills, $tics TICs each: $failed broken"
[ $failed -eq 0 ]
