#!/bin/sh
# Runs a test program against a throw-away GNOME keyring. Start it under dbus-run-session, so that the
# keyring lives on a private session bus; HOME points at a temporary folder that goes afterwards.
set -e
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" XDG_CONFIG_HOME="$home/config"
printf 'test-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The daemon can answer before its unlocked login collection is on the bus (seen on a loaded machine);
# wait for it, at most 5 s, so that the tests never meet a prompt.
if command -v gdbus >/dev/null; then
  for _ in $(seq 50); do
    gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets/collection/login \
      --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Collection Locked 2>/dev/null |
      grep -q false && break
    sleep 0.1
  done
fi
MURMEL_KEYRING_TEST=1 "$@"
