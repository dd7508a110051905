#!/usr/bin/env bash
# Serves the page (build it first: scripts/build_web.sh) on 127.0.0.1 and a
# free port; the address is printed. Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build-web/page/index.html ]] || { echo "no page yet: run scripts/build_web.sh" >&2; exit 1; }
exec /usr/bin/python3 - <<'PY'
import functools, http.server
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory="build-web/page")
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print("MovePlate: http://127.0.0.1:%d/" % server.server_address[1], flush=True)
server.serve_forever()
PY
