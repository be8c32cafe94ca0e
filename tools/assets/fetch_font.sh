#!/bin/sh
# Fetches Montserrat SemiBold and its licence into assets/ from the npm package
# @expo-google-fonts/montserrat. Unpacked in a scratch folder so nothing lands in the repo
# but the two files.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../../assets"
version=${1:-0.4.2}
tmp=$(mktemp -d /tmp/montserrat.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && npm pack --silent "@expo-google-fonts/montserrat@$version" >/dev/null && tar xzf ./*.tgz)
mkdir -p "$assets"
cp "$tmp/package/600SemiBold/Montserrat_600SemiBold.ttf" "$assets/MONTSERRAT-SEMIBOLD.TTF"
cp "$tmp/package/LICENSE_FONT" "$assets/OFL.txt"
sha256sum "$assets/MONTSERRAT-SEMIBOLD.TTF"
