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

# The installed game plays the house and the forest from its own asset folder.
for level in rumah hutan; do
  (cd "$prefix" && env -u SAMERTI_ASSETS "$prefix/bin/samerti" --headless --scene $level \
    --frames 30 --data-dir "$prefix/data" --log "$prefix/$level.log" >/dev/null)
  grep -q "scene $level loaded" "$prefix/$level.log" || { cat "$prefix/$level.log"; exit 1; }
  if grep -q "error" "$prefix/$level.log"; then cat "$prefix/$level.log"; exit 1; fi
done
echo "installed and played"
