#!/bin/sh
# Starts or stops the one wineserver that a test run shares.
# usage: wine-server.sh start|stop WINE WINESERVER   (WINEPREFIX set)
#
# Starting it also brings up Wine's own background processes, with nothing
# of CTest's attached: started by the first test instead, they would hold
# that test's output pipe open for as long as the server lives.
case $1 in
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
