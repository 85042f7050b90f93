#!/usr/bin/env bash
# interoperate.sh LINUX_BUILD WINDOWS_BUILD: a receiver of each system finds a sender of the other on another machine,
# and gets the very pixels that Linux gets from Linux.
set -euo pipefail
export scripts=$(dirname "$0")/../../scripts linux=$1 windows=$2

# stream SENDING_SYSTEM RECEIVING_SYSTEM. The sender passes on what the receiver prints, and ends when that does.
stream() {
    "$scripts/private-net" bash -euo pipefail -c '
        linux_host=("$linux/tests/host_application")
        windows_host=("$scripts/wine" "$windows" "$windows/tests/host_application.exe")
        sender=$1_host[@] receiver=$2_host[@]
        "$scripts/private-net" --host 2 "${!receiver}" receive | "${!sender}" send' stream "$@" | tr -d '\r'
}

expected=$(stream linux linux)
echo "$expected"
[[ $expected == 192.0.2.1:5961*800x450*640x360* ]]
for systems in "windows linux" "linux windows"; do
    echo "From ${systems/ / to }:"
    received=$(stream $systems)
    diff <(echo "$expected") <(echo "$received")
done
