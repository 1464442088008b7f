# The request robot and hatching: a node sends a request to ALLFIX, the
# robot answers it; then the sysop hatches one file to two nodes.
demo_node=$FERRO_DEMO_TOOL
mkdir -p NETMAIL OUTBOUND
"$demo_node" config NetmailPath="$NODE/NETMAIL\\" OutboundPath="$NODE/OUTBOUND\\"
"$demo_node" area AreaName=ROBOTECHO BbsAreaNumber=0 AllowList=1
"$demo_node" area AreaName=OLDECHO BbsAreaNumber=0 AllowList=1 Downlinks=2:250/103
"$demo_node" node Address=2:250/103 Password=ROBOPASS RoutingType=3 KillFileType=1

# Little-endian 16-bit value as two bytes.
u16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"; }
# A text in a zero-filled field of the given width.
field() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }

# A stored message: to, subject, origin net/node, destination net/node,
# body lines (the INTL line carries the zones).
write_request() {
  local file=$1 to=$2 subject=$3 onet=$4 onode=$5 dnet=$6 dnode=$7
  shift 7
  {
    field "Demo Sysop" 36; field "$to" 36; field "$subject" 72
    field "07 Mar 26  14:00:00" 20
    u16 0; u16 "$dnode"; u16 "$onode"; u16 0; u16 "$onet"; u16 "$dnet"
    head -c 8 /dev/zero; u16 0; u16 0; u16 0
    printf '\001INTL 2:%s/%s 2:%s/%s\r' "$dnet" "$dnode" "$onet" "$onode"
    for line in "$@"; do printf '%s\r' "$line"; done
    printf '\0'
  } > "$file"
}

# Header fields and body of a stored message, CRs as line ends and the
# control lines' byte 1 shown as ^A.
show_msg() {
  printf '%s: From "%s" To "%s" Subject "%s" Attributes 0x%04x\n' "$(basename "$1")" \
    "$(dd if="$1" bs=1 skip=0 count=36 2>/dev/null | tr -d '\0')" \
    "$(dd if="$1" bs=1 skip=36 count=36 2>/dev/null | tr -d '\0')" \
    "$(dd if="$1" bs=1 skip=72 count=72 2>/dev/null | tr -d '\0')" \
    "$(od -An -tu2 -j186 -N2 "$1" | tr -d ' ')"
  tail -c +191 "$1" | tr -d '\0' | sed 's/\x01/^A/g' | tr '\r' '\n' | sed 's/^/    /'
}

write_request NETMAIL/1.MSG ALLFIX robopass 250 103 250 100 \
  "+robotecho" "-OLDECHO" "%LIST" "%QUERY" "%HELP"
echo "--- request NETMAIL/1.MSG"
show_msg NETMAIL/1.MSG
echo "\$ ferro ALLFIX MGR"
faketime -f "@$FAKETIME_AT" "$FERRO" ALLFIX MGR
echo "--- reply"
for m in NETMAIL/*; do
  if [ "$(dd if="$m" bs=1 skip=72 count=18 2>/dev/null)" = "Request Compliance" ]; then
    show_msg "$m"
  fi
done
if [ ! -e NETMAIL/1.MSG ]; then echo "(the request NETMAIL/1.MSG is deleted)"; fi

echo
printf 'A demo file\r\n' > DEMOFILE.TXT
echo "\$ ferro SEND /FDEMOFILE.TXT /AROBOTECHO /DA_demo_file /S2:250/103 /S2:250/104"
faketime -f "@$FAKETIME_AT" "$FERRO" SEND /FDEMOFILE.TXT /AROBOTECHO /DA_demo_file \
  /S2:250/103 /S2:250/104
for t in OUTBOUND/*.TIC; do
  echo "--- $t"
  tr -d '\r' < "$t"
done
echo "--- file attaches"
for m in NETMAIL/*; do
  if (( $(od -An -tu2 -j186 -N2 "$m") & 16 )); then show_msg "$m"; fi
done
