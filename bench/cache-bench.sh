#!/bin/sh
# Cache phase against cat on the same files: a generated home with N cache entries (default
# 20000), half Chromium Simple Cache files and half Firefox cache2 entries; half of them are
# pages, a third of those stored gzip-compressed, the rest images.
#
#   bench/cache-bench.sh [SCANNER] [N]
#
# SCANNER defaults to build/release/cli/zentrova-scan. Runs the scanner's cache phase (count
# pass and scan pass) with --no-history --no-drives, and `cat` over every entry file, and
# prints the scanner's ratio to cat (goal: at most 3). Needs python3. BENCH_KEEP=DIR keeps the
# generated home in DIR.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scan=${1:-$here/../build/release/cli/zentrova-scan}
n=${2:-20000}
ratio=${RATIO:-$here/../../shared/bench/ratio}
[ -x "$scan" ] || { echo "no scanner at $scan (build first)" >&2; exit 2; }

if [ -n "${BENCH_KEEP:-}" ]; then
    work=$BENCH_KEEP; rm -rf "$work"; mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/cache-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT INT TERM
fi
home=$work/home

python3 - "$home" "$n" "$work/files" <<'PY'
import gzip, hashlib, os, random, struct, sys

home, n, listing = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rnd = random.Random(11)
words = ("recipe garden travel news weather music sports photo video forum shop bank mail "
         "school review guide map calendar code cloud game film book art health car").split()
hits = ["poker", "casino", "blood", "cannabis", "roulette", "vodka", "xxx", "nude"]

chromium = os.path.join(home, ".cache/chromium/Default/Cache/Cache_Data")
os.makedirs(os.path.join(home, ".config/chromium/Default"))
os.makedirs(chromium)
ff_root = os.path.join(home, ".mozilla/firefox")
os.makedirs(os.path.join(ff_root, "bench.default-esr"))
with open(os.path.join(ff_root, "profiles.ini"), "w") as f:
    f.write("[Profile0]\nName=default-esr\nIsRelative=1\nPath=bench.default-esr\n")
firefox = os.path.join(home, ".cache/mozilla/firefox/bench.default-esr/cache2/entries")
os.makedirs(firefox)

def text(size):
    out, length = [], 0
    while length < size:
        w = rnd.choice(words)
        out.append(w)
        length += len(w) + 1
    return " ".join(out)

def entry(i):
    host = "%s%d.example.com" % (rnd.choice(words), rnd.randrange(3000))
    path = "/".join(rnd.choice(words) for _ in range(rnd.randrange(1, 4)))
    if i % 97 == 0:
        path += "/" + rnd.choice(hits)
    page = i % 2 == 0
    if page:
        title = " ".join(rnd.choice(words).capitalize() for _ in range(rnd.randrange(2, 8)))
        if i % 50 == 0:
            title += " " + rnd.choice(hits).capitalize()
        style = "p{color:red}" * rnd.randrange(10, 1800)   # up to ~21 KB before the title
        body = ("<!DOCTYPE html><html><head><style>%s</style><title>%s</title></head><body>%s"
                "</body></html>" % (style, title, text(rnd.randrange(500, 12000)))).encode()
        url = "https://%s/%s/%d.html" % (host, path, i) if i % 4 else "https://%s/%s?id=%d" % (host, path, i)
        coded = i % 6 == 0                                  # a third of the pages
        if coded:
            body = gzip.compress(body, 6)
        headers = ["HTTP/1.1 200 OK", "Content-Type: text/html; charset=utf-8"]
        if coded:
            headers.append("Content-Encoding: gzip")
    else:
        body = rnd.randbytes(rnd.randrange(1000, 16000))
        url = "https://%s/%s/img%d.png" % (host, path, i)
        headers = ["HTTP/1.1 200 OK", "Content-Type: image/png"]
    return url, body, headers

FINAL = 0xF4FA6F45970D41D8
files = []
for i in range(n):
    url, body, headers = entry(i)
    if i % 2 == 0:
        key = ("1/0/_dk_https://a.example https://a.example " + url).encode()
        name = hashlib.sha1(key).digest()[:8].hex() + "_0"
        block = b"".join(h.encode() + b"\0" for h in headers) + b"\0"
        block += b"\0" * (-len(block) % 4)
        s0 = struct.pack("<IIIqqqI", 0, 0x80040000, 0, 1, 2, 3, len(block)) + block
        s0 += struct.pack("<I", 12) + b"127.0.0.1\0\0\0" + struct.pack("<I", 443)
        s0 = struct.pack("<I", len(s0) - 4) + s0[4:]
        data = (struct.pack("<QIIII", 0xFCFB6D1BA7725C30, 5, len(key), 0, 0) + key + body +
                struct.pack("<QIIiI", FINAL, 1, 0, 0, 0) + s0 + b"\x5a" * 32 +
                struct.pack("<QIIiI", FINAL, 3, 0, len(s0), 0))
        path = os.path.join(chromium, name)
    else:
        key = ("O^partitionKey=%28https%2Ca.example%29,:" + url).encode()
        name = hashlib.sha1(key).hexdigest().upper()
        off = len(body)
        meta = struct.pack(">I", 0) + b"\0\0" * ((off + 262143) // 262144)
        meta += struct.pack(">IIIIIIII", 4, 1, 1765835217, 1765835217, 100, 0xFFFFFFFF, len(key), 0)
        meta += key + b"\0"
        meta += b"request-method\0GET\0response-head\0" + "\r\n".join(headers).encode() + b"\r\n\0"
        data = body + meta + struct.pack(">II", 4, off)
        path = os.path.join(firefox, name)
    with open(path, "wb") as f:
        f.write(data)
    files.append(path)
with open(listing, "wb") as f:
    f.write(b"\0".join(p.encode() for p in files))
PY

size=$(du -sh "$home/.cache" | cut -f1)
echo "cache of $n entries ($size) in $home"
"$scan" --no-history --no-drives --home "$home" --no-progress > "$work/findings" || true
echo "findings: $(wc -l < "$work/findings")"
"$ratio" "xargs -0 cat < '$work/files' > /dev/null" \
    "'$scan' --no-history --no-drives --no-progress --home '$home' > /dev/null"
