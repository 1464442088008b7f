# Archives through the adapters: a ZIP whose FILE_ID.DIZ becomes its listing
# entry; an ARJ that is unpacked, scanned by ClamAV and repacked as a ZIP;
# a ZIP that gets the node's ZIP comment. The adapters (tools/adapters) are
# on PATH.
demo_node=$FERRO_DEMO_TOOL
mkdir -p INBOUND PASSTHRU BADFILES make
"$demo_node" config InboundPath="$NODE/INBOUND\\" PassThroughPath="$NODE/PASSTHRU\\" \
  BadFilesPath="$NODE/BADFILES\\" ConvertTo=ZIP ScanFiles=1 VirusScanner=SCAN
"$demo_node" archivers
"$demo_node" area AreaName=DIZDEMO BbsAreaNumber=0
"$demo_node" area AreaName=CONVDEMO BbsAreaNumber=0 Convert=1

# The scanner knows one made-up signature, so the demo needs no download.
printf 'not a real virus\r\n' > make/SAMPLE.VIR
sigtool --md5 make/SAMPLE.VIR > make/demo.hdb
export FERRO_CLAMAV_DB=$NODE/make/demo.hdb

(
  cd make
  printf 'Solitaire for the text screen: eight games\r\nin one, with hints and undo.\r\n' \
    > FILE_ID.DIZ
  printf 'game\r\n' > CARDS.EXE
  zip -q ../INBOUND/CARDS.ZIP FILE_ID.DIZ CARDS.EXE
  printf 'Disk tools for the busy sysop\r\n' > FILE_ID.DIZ
  printf 'tool\r\n' > DISKTOOL.EXE
  arj a -y ../INBOUND/DISKTOOL.ARJ FILE_ID.DIZ DISKTOOL.EXE >/dev/null
  printf 'This week in the net\r\n' > FILE_ID.DIZ
  printf 'news\r\n' > NEWS.TXT
  zip -q ../INBOUND/NEWS.ZIP FILE_ID.DIZ NEWS.TXT
)
printf 'Area DIZDEMO\r\nFile CARDS.ZIP\r\nDesc Card games\r\nFrom 2:250/1\r\n' > INBOUND/CARDS.TIC
printf 'Area CONVDEMO\r\nFile DISKTOOL.ARJ\r\nDesc Disk tools\r\nFrom 2:250/1\r\n' \
  > INBOUND/DISKTOOL.TIC
printf 'Area CONVDEMO\r\nFile NEWS.ZIP\r\nDesc News\r\nFrom 2:250/1\r\n' > INBOUND/NEWS.TIC
printf 'Received through the Ferro demo node 2:250/100\r\n' > FERRO.CMT

echo "\$ ls INBOUND"
ls INBOUND
echo "\$ ferro"
faketime -f "@$FAKETIME_AT" "$FERRO"
echo "--- PASSTHRU"
ls PASSTHRU
echo "--- PASSTHRU/FILES.LST"
tr -d '\r' < PASSTHRU/FILES.LST
echo "--- ZIP comment of PASSTHRU/NEWS.ZIP"
unzip -z PASSTHRU/NEWS.ZIP | tail -n +2 | tr -d '\r'
echo "--- INBOUND after the run"
ls INBOUND
rm -f FERRO.CMT
# The scanner's signature file was this part's own: the later parts run
# without scanning.
"$demo_node" config ScanFiles=0
