#!/usr/bin/env bash
# Installs the build into a fresh prefix and plays the installed game: the link in bin/ finds
# the game, its assets and its recogniser library; the AppStream page's id is the application
# identifier the rating prompt opens, and its desktop entry launches that binary.
#
#     install-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -L "$prefix/bin/samerti" ] || { echo "no bin/samerti link"; exit 1; }
[ -f "$prefix/lib/samerti/libvosk.so" ] || { echo "no libvosk.so beside the game"; exit 1; }
if find "$prefix/lib/samerti/assets" -type l | grep -q .; then
  echo "links in the installed assets (they would point into the build):"
  find "$prefix/lib/samerti/assets" -type l | head
  exit 1
fi

identifier=$(sed -n 's/.*std::string identifier = "\(.*\)";.*/\1/p' "$source/engine/app/App.h")
metainfo="$prefix/share/metainfo/$identifier.metainfo.xml"
[ -f "$metainfo" ] || { echo "no metainfo named after the identifier $identifier"; exit 1; }
grep -q "<id>$identifier</id>" "$metainfo" || { echo "the metainfo's id is not $identifier"; exit 1; }
grep -q "<launchable type=\"desktop-id\">$identifier.desktop</launchable>" "$metainfo"
grep -qx "Exec=samerti" "$prefix/share/applications/$identifier.desktop"
grep -qx "Icon=$identifier" "$prefix/share/applications/$identifier.desktop"
[ -f "$prefix/share/icons/hicolor/256x256/apps/$identifier.png" ]
if command -v appstreamcli >/dev/null; then appstreamcli validate --no-net "$metainfo" >/dev/null; fi

# The installed game plays the house from its own asset folder.
(cd "$prefix" && env -u SAMERTI_ASSETS "$prefix/bin/samerti" --headless --scene rumah --frames 30 \
  --data-dir "$prefix/data" --log "$prefix/run.log" >/dev/null)
grep -q "scene rumah loaded" "$prefix/run.log" || { cat "$prefix/run.log"; exit 1; }
if grep -q "error" "$prefix/run.log"; then cat "$prefix/run.log"; exit 1; fi
echo "installed and played"
