#!/bin/sh
# Runs a test program against a throw-away GNOME keyring. Start it under dbus-run-session, so that the
# keyring lives on a private session bus; HOME points at a temporary folder that goes afterwards.
set -e
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" XDG_CONFIG_HOME="$home/config"
printf 'test-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
MURMEL_KEYRING_TEST=1 "$@"
