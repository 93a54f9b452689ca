#!/usr/bin/env bash
# The scene reader against a second opinion: for every exported ASE fixture, the object, face,
# camera and light counts that `rovoza-tool scene` reports must equal what assimp reads from the
# same file. assimp runs raw (-r): its default post-processing merges identical meshes, which
# would hide objects the show keeps apart.
set -euo pipefail
command -v assimp >/dev/null || { echo "assimp not installed (scripts/install-deps)"; exit 1; }
fail=0
for f in "$ROVOZA_FIXTURES"/ase/*.[aA][sS][eE]; do
  ours=$("$ROVOZA_BIN/rovoza-tool" scene "$f" | node -e '
    let s = ""; process.stdin.on("data", d => s += d).on("end", () => {
      const j = JSON.parse(s);
      const faces = j.objects.reduce((n, o) => n + o.faces, 0);
      // A file without camera gets a default one; assimp counts only real cameras.
      const realCameras = j.cameras.filter(c => !(c.eye[0] === 0 && c.eye[1] === 0.00999999978 && c.eye[2] === 0)).length;
      console.log(`${j.objects.length} ${faces} ${realCameras} ${j.lights}`);
    });')
  info=$(assimp info "$f" -r)
  theirs="$(awk '/^Meshes: +[0-9]/{m=$2} /^Faces:/{f=$2} /^Cameras:/{c=$2} /^Lights:/{l=$2} END{print m, f, c, l}' <<<"$info")"
  if [[ "$ours" == "$theirs" ]]; then
    echo "ok   $(basename "$f"): objects faces cameras lights = $ours"
  else
    echo "FAIL $(basename "$f"): rovoza $ours, assimp $theirs"
    fail=1
  fi
done
exit $fail
