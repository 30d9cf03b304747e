#!/bin/sh
# Runs a test program against a throw-away GNOME keyring. Start it under dbus-run-session, so that the
# keyring lives on a private session bus; HOME points at a temporary folder that goes afterwards.
set -e
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" XDG_CONFIG_HOME="$home/config"
# A daemon the bus starts by itself would run with the bus's own environment (the real HOME) and a locked
# keyring: give the bus this environment, and never call the service before our daemon owns its name.
command -v dbus-update-activation-environment >/dev/null &&
  dbus-update-activation-environment HOME XDG_DATA_HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME 2>/dev/null || true
printf 'test-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The daemon can answer before its unlocked login collection is on the bus (seen on a loaded machine);
# wait for its name (asking the bus, which starts nothing) and then for the collection, at most 10 s in all,
# so that the tests never meet a prompt.
if command -v gdbus >/dev/null; then
  for _ in $(seq 100); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true && break
    sleep 0.1
  done
  for _ in $(seq 50); do
    gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets/collection/login \
      --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Collection Locked 2>/dev/null |
      grep -q false && break
    sleep 0.1
  done
fi
MURMEL_KEYRING_TEST=1 "$@"
