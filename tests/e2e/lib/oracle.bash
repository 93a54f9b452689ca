# The reference RAR reader (the official unrar as node-unrar-js), installed into the build tree
# from the pinned lock file and reinstalled when the lock file changes. Sets $oracle, the folder
# holding node_modules and unrar.js.
: "${ROVOZA_SOURCE:?}" "${ROVOZA_BUILD:?}"
oracle=$ROVOZA_BUILD/oracle
if [[ ! -d $oracle/node_modules/node-unrar-js ]] || ! cmp -s "$ROVOZA_SOURCE/tests/oracle/package-lock.json" "$oracle/package-lock.json"; then
  mkdir -p "$oracle"
  cp "$ROVOZA_SOURCE/tests/oracle/package.json" "$ROVOZA_SOURCE/tests/oracle/package-lock.json" "$oracle/"
  (cd "$oracle" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
cp "$ROVOZA_SOURCE/tests/oracle/unrar.js" "$oracle/"
