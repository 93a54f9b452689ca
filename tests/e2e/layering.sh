#!/usr/bin/env bash
# The layers stay apart: the folders below the director and the shell include nothing of
# theirs, the show's check sits between them, no two headers share a name, and the tools link no SDL or ImGui.
set -euo pipefail
: "${ROVOZA_BIN:?}" "${ROVOZA_SOURCE:?}"
cd "$ROVOZA_SOURCE"
fail() { echo "FAIL: $*" >&2; exit 1; }

upward=$(grep -rnE '#include "(shell|director)/' src/state src/scene src/timing src/assets src/sound src/platform src/rar || true)
[[ -z $upward ]] || fail "a lower layer includes the director or the shell:
$upward"
upward=$(grep -rnE '#include "shell/' src/director || true)
[[ -z $upward ]] || fail "the director includes the shell:
$upward"
# The show's check sits above the director's running order and below the shell: only the shell
# and the tools use it, and it includes nothing of the shell nor of the director but the table.
upward=$(grep -rnE '#include "check/' src/state src/scene src/timing src/assets src/sound src/platform src/rar src/director || true)
[[ -z $upward ]] || fail "a layer below the check includes it:
$upward"
upward=$(grep -rnE '#include "(shell|director)/' src/check | grep -v '"director/running_order.h"' || true)
[[ -z $upward ]] || fail "the check includes the shell or more of the director than its table:
$upward"
twice=$(find src tools -name '*.h' -printf '%f\n' | sort | uniq -d)
[[ -z $twice ]] || fail "headers sharing a name: $twice"
for tool in rovoza-tool rovoza-bake; do
  linked=$(ldd "$ROVOZA_BIN/$tool" | grep -iE 'sdl|imgui' || true)
  [[ -z $linked ]] || fail "$tool links $linked"
done
echo "ok: includes point down, header names unique, the tools link no SDL or ImGui"
