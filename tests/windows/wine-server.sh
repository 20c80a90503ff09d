#!/bin/sh
# Makes the Wine prefix anew, or starts or stops the one wineserver that a
# test run shares.
# usage: wine-server.sh init WINEBOOT WINESERVER   (WINEPREFIX set)
#        wine-server.sh start|stop WINE WINESERVER
#
# Starting it also brings up Wine's own background processes, with nothing
# of CTest's attached: started by the first test instead, they would hold
# that test's output pipe open for as long as the server lives.
case $1 in
init)
	# Half a prefix, left by a run stopped midway, is made whole by
	# wineboot only in part.
	rm -rf -- "${WINEPREFIX:?}"
	# A 64-bit-only Wine has no 32-bit rundll32 for the prefix's syswow64
	# half; the program never needs it, so that line and the note that the
	# prefix was made are left out.  Anything else Wine says still shows.
	"$2" --init 2>&1 | grep -v -e 'syswow64\\\\rundll32.exe": c0000135' \
		-e '^wine: configuration in .* has been updated\.$'
	"$3" -w
	# The pipe hides wineboot's status; the prefix's registry tells.
	[ -f "$WINEPREFIX/system.reg" ]
	exit
	;;
start)
	"$3" -p </dev/null >/dev/null 2>&1 || exit 1
	exec "$2" cmd.exe /c exit </dev/null >/dev/null 2>&1
	;;
stop)
	"$3" -k 2>/dev/null
	exit 0
	;;
esac
exit 2
