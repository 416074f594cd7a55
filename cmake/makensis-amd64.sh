#!/bin/sh
# makensis making a 64-bit installer: CPack splits its extra arguments at spaces, so the one
# command that says so ("Target amd64-unicode") is given here. Other calls (CPack asks for the
# version) pass through as they are.
for last; do :; done
case "$last" in
*.nsi) exec makensis "-XTarget amd64-unicode" "$@" ;;
*) exec makensis "$@" ;;
esac
