# TIC import: a small TriBBS tree with one file area (with an index) and a
# conference, and four inbound TICs: one for that BBS area, one for a
# pass-through area, one for an area this node does not carry, and an
# orphan whose file never arrived.
demo_node=$FERRO_DEMO_TOOL
mkdir -p TRIBBS/NODE1 TRIBBS/MWORK TRIBBS/FILES/UTIL INBOUND PASSTHRU

# A text in a zero-filled field of the given width.
tfield() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }
# Little-endian 32-bit value as four bytes.
u32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }

tfield "$NODE/TRIBBS/" 256 > TRIBBS/NODE1/SYSDAT2.DAT
{ tfield "Utilities" 41; tfield "$NODE/TRIBBS/FILES/UTIL" 162
  tfield "$NODE/TRIBBS/FILES/UTIL/FILES.BBS" 162
  tfield "$NODE/TRIBBS/FILES/UTIL/FILES.IDX" 3731; } > TRIBBS/MWORK/FAREA.DAT
{ tfield "Local announcements" 47; u32 41; head -c 973 /dev/zero; } > TRIBBS/MWORK/MCONF.DAT
: > TRIBBS/MWORK/M0001.HDR
# An index that already lists two files (value, then a NUL-terminated name).
{ printf '\x07\x00'; tfield "ALPHA.ZIP" 13; printf '\x09\x00'; tfield "GAMMA.ZIP" 13; } \
  > TRIBBS/FILES/UTIL/FILES.IDX

"$demo_node" config BbsPath="$NODE/TRIBBS/NODE1" InboundPath="$NODE/INBOUND\\" \
  PassThroughPath="$NODE/PASSTHRU\\" ReportConference=1 MagicFile=MAGIC.LST KillOrphanTics=0
"$demo_node" area AreaName=FDNUTIL BbsAreaNumber=1
# The uplink that sends the TICs: Ferro takes TICs only from nodes it has a
# record of (this one sends no password).
"$demo_node" node Address=2:250/1 Password=
"$demo_node" area AreaName=FDNPASS BbsAreaNumber=0

tic() {  # name area file description [extra lines]
  printf 'Area %s\r\nOrigin 2:250/1\r\nFrom 2:250/1\r\nFile %s\r\nDesc %s\r\nCRC 0\r\n%s' \
    "$2" "$3" "$4" "${5:-}" > "INBOUND/$1"
  sleep 0.01  # arrival order by time
}
printf 'A utility\r\n' > INBOUND/BETA.ZIP
printf 'Passing through\r\n' > INBOUND/PASS.ARJ
printf 'Unknown\r\n' > INBOUND/ODD.LZH
tic UTIL0001.TIC fdnutil beta.zip "Beta utility: does what alpha did, with a description long enough to be wrapped" $'Magic BETA\r\n'
tic PASS0001.TIC FDNPASS PASS.ARJ "A file this node only passes on"
tic ODD00001.TIC FDNODD ODD.LZH "For an echo this node does not carry"
tic LOST0001.TIC FDNUTIL LOST.ZIP "The file of this TIC never arrived"

echo "--- INBOUND before"
ls INBOUND
echo "\$ ferro"
faketime -f "@$FAKETIME_AT" "$FERRO"
echo "--- INBOUND, HOLD, PASSTHRU, the BBS area after"
echo "INBOUND: $(ls INBOUND | tr '\n' ' ')"
echo "HOLD: $(ls HOLD | tr '\n' ' ')"
echo "PASSTHRU: $(ls PASSTHRU | tr '\n' ' ')"
echo "TRIBBS/FILES/UTIL: $(ls TRIBBS/FILES/UTIL | tr '\n' ' ')"
echo "--- FERRO.LOG (this run)"
tr -d '\r' < FERRO.LOG | awk '/^\*+$/ { block = "" } { block = block $0 "\n" } END { printf "%s", block }'
echo "--- TRIBBS/FILES/UTIL/FILES.BBS"
tr -d '\r' < TRIBBS/FILES/UTIL/FILES.BBS
echo "--- PASSTHRU/FILES.LST"
tr -d '\r' < PASSTHRU/FILES.LST
echo "--- TRIBBS/FILES/UTIL/FILES.IDX (15-byte records)"
od -An -c -w15 TRIBBS/FILES/UTIL/FILES.IDX
echo "--- MAGIC.LST"
tr -d '\r' < MAGIC.LST
echo "--- IMPORTS.BBS"
tr -d '\r' < IMPORTS.BBS | iconv -f CP437 -t UTF-8
echo "--- the New Files message: TRIBBS/MWORK/M0001.HDR"
printf 'From "%s" To "%s" Subject "%s" Number %s Text at %s, %s bytes\n' \
  "$(dd if=TRIBBS/MWORK/M0001.HDR bs=1 skip=0 count=61 2>/dev/null | tr -d '\0')" \
  "$(dd if=TRIBBS/MWORK/M0001.HDR bs=1 skip=61 count=61 2>/dev/null | tr -d '\0')" \
  "$(dd if=TRIBBS/MWORK/M0001.HDR bs=1 skip=122 count=60 2>/dev/null | tr -d '\0')" \
  "$(od -An -tu4 -j303 -N4 TRIBBS/MWORK/M0001.HDR | tr -d ' ')" \
  "$(od -An -tu4 -j295 -N4 TRIBBS/MWORK/M0001.HDR | tr -d ' ')" \
  "$(od -An -tu4 -j299 -N4 TRIBBS/MWORK/M0001.HDR | tr -d ' ')"
echo "--- TRIBBS/MWORK/M0001.TXT (CR shown as line ends)"
tr '\r' '\n' < TRIBBS/MWORK/M0001.TXT | tr -d '\0' | iconv -f CP437 -t UTF-8
echo "--- its last bytes"
tail -c 40 TRIBBS/MWORK/M0001.TXT | od -c
