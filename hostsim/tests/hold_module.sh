#!/bin/sh
# hostsim.exe --hold keeps a module loaded until its standard input ends:
#   hold_module.sh MODULE EMULATOR... hostsim.exe
set -eu
module=$1
shift
output=$(printf '' | "$@" --hold "Z:$module" | tr -d '\r')  # a Windows line ends in CR LF
if [ "$output" != "holding" ]; then
  echo "hostsim --hold said \"$output\", expected \"holding\""
  exit 1
fi
if printf '' | "$@" --hold "Z:$module.missing" 2>/dev/null; then
  echo "hostsim --hold succeeded with a module that does not exist"
  exit 1
fi
echo "held and released $module"
