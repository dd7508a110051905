#!/usr/bin/env bash
# Lighthouse (npm, pinned by bench/lighthouse/package-lock.json) against
# Debian's Chromium on the page served on 127.0.0.1 and a free port, as a
# phone and as a desktop: prints each category's score and the audits that
# fell short.  bench/lighthouse.sh [PAGE]   (default build-web/page)
set -euo pipefail
cd "$(dirname "$0")/.."
page=$(realpath "${1:-build-web/page}")
[ -f "$page/index.html" ] || { echo "lighthouse.sh: no page in $page (scripts/build_web.sh builds it)" >&2; exit 1; }
(cd bench/lighthouse && npm ci --ignore-scripts --no-audit --no-fund --silent)
out=$(mktemp -d)
trap 'kill "$server" 2> /dev/null || true; rm -rf "$out"' EXIT
/usr/bin/python3 -c '
import functools, http.server, sys
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
    functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()' "$page" > "$out/port" 2> /dev/null &
server=$!
while [ ! -s "$out/port" ]; do sleep 0.1; done
address="http://127.0.0.1:$(cat "$out/port")/"
for form in mobile desktop; do
  preset=()
  [ "$form" = desktop ] && preset=(--preset=desktop)
  TMPDIR="$out" CHROME_PATH=/usr/bin/chromium bench/lighthouse/node_modules/.bin/lighthouse "$address" "${preset[@]}" --quiet \
    --chrome-flags="--headless=new --no-sandbox --disable-gpu --user-data-dir=$out/profile-$form" \
    --output=json --output-path="$out/$form.json"
  /usr/bin/python3 -c '
import json, sys
report = json.load(open(sys.argv[2]))
print(sys.argv[1] + ": " + ", ".join("%s %.2f" % (k, v["score"]) for k, v in report["categories"].items()))
for a in report["audits"].values():
    if a.get("score") is not None and a["score"] < 1 and a.get("scoreDisplayMode") in ("binary", "numeric"):
        print("  %s %.2f %s" % (a["id"], a["score"], a.get("displayValue") or ""))' "$form" "$out/$form.json"
done
