# The start-up frame: a node with a log, run in robot mode with no request.
demo_node=$FERRO_DEMO_TOOL
"$demo_node" config BbsName="Ferro Demo BBS" SysopName="Demo Sysop" MainAka=2:250/100 \
  LogFile=FERRO.LOG BulletinFile=IMPORTS.BBS
[ -e TICAREAS.DAT ] || : > TICAREAS.DAT
echo "(No TriBBS board is set up yet, so ferro reports the board's missing files.)"
echo "\$ ferro ALLFIX"
faketime -f "@$FAKETIME_AT" "$FERRO" ALLFIX
echo "--- FERRO.LOG"
tr -d '\r' < FERRO.LOG
echo "--- node directory"
ls
