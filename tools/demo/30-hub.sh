# Hub mode: a file accepted into FDNHUB goes on to both downlinks of the
# area, each getting a file attach for the file, a fresh TIC in OUTBOUND and
# a file attach for that TIC. The point 2:250/101.1 has its mail sent crash
# and asks for its TICs to be deleted once sent (FLAG KFS).
demo_node=$FERRO_DEMO_TOOL
mkdir -p INBOUND PASSTHRU NETMAIL OUTBOUND
"$demo_node" config HubMode=1 InboundPath="$NODE/INBOUND\\" PassThroughPath="$NODE/PASSTHRU\\" \
  NetmailPath="$NODE/NETMAIL\\" OutboundPath="$NODE/OUTBOUND\\"
"$demo_node" area AreaName=FDNHUB BbsAreaNumber=0 UseAka=2:250/100 \
  Downlinks=2:250/101.1,2:250/102
"$demo_node" node Address=2:250/101.1 Password=POINTPW RoutingType=2 KillFileType=1 UseKillFlag=1
"$demo_node" node Address=2:250/102 Password=NODEPW RoutingType=3 KillFileType=0

printf 'A file for the whole net\r\n' > INBOUND/HUBNEWS.ZIP
printf '%s\r\n' "Area FDNHUB" "Origin 2:250/1" "From 2:250/1" "File HUBNEWS.ZIP" \
  "Desc News for every downlink" "CRC 5E2A7B10" \
  "Path 2:250/1 1772888400 Sat Mar 7 14:00:00 2026  EST05" "Seenby 2:250/1" \
  > INBOUND/HUB00001.TIC

# The header of a stored message decoded, then its text (CR as line end,
# the byte 1 of a control line shown as ^A).
hub_attr_names() {
  local a=$1 names=""
  local -a bits=(1 Private 2 Crash 4 Received 8 Sent 16 FileAttach 128 KillSent 256 Local)
  for ((i = 0; i < ${#bits[@]}; i += 2)); do
    (( a & bits[i] )) && names+="${bits[i+1]} "
  done
  printf '%s' "${names% }"
}
hub_show_msg() {
  local m=$1
  field() { dd if="$m" bs=1 skip="$1" count="$2" 2>/dev/null | tr -d '\0'; }
  word() { od -An -tu2 -j"$1" -N2 "$m" | tr -d ' '; }
  local attr
  attr=$(word 186)
  printf '%s\n  From    : %s (net %s node %s)\n  To      : %s (net %s node %s)\n' \
    "$(basename "$m")" "$(field 0 36)" "$(word 172)" "$(word 168)" \
    "$(field 36 36)" "$(word 174)" "$(word 166)"
  printf '  Subject : %s\n  Date    : %s\n  Attrib  : 0x%04x %s\n' \
    "$(field 72 72)" "$(field 144 20)" "$attr" "$(hub_attr_names "$attr")"
  tail -c +191 "$m" | tr -d '\0' | sed 's/\x01/^A/g' | tr '\r' '\n' | sed 's/^/    | /'
}

echo "\$ ferro"
faketime -f "@$FAKETIME_AT" "$FERRO" | grep -v '^$'
echo "--- NETMAIL: $(ls NETMAIL | tr '\n' ' ')"
for n in $(ls NETMAIL | sed -n 's/^\([0-9]*\)\.msg$/\1/p' | sort -n); do
  hub_show_msg "NETMAIL/$n.msg"
done
for t in OUTBOUND/*.TIC; do
  echo "--- $t"
  tr -d '\r' < "$t"
done

# The mailer takes what was queued; the rest of the demo runs as a leaf.
mkdir -p MAILER-SENT
mv NETMAIL/*.msg OUTBOUND/*.TIC MAILER-SENT/
"$demo_node" config HubMode=0
