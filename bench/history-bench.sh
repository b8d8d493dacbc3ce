#!/bin/sh
# History phase against the sqlite3 shell on the same database: a generated Firefox
# places.sqlite and a Chromium History of N entries each (default 100000), real layouts.
#
#   bench/history-bench.sh [SCANNER] [N]
#
# SCANNER defaults to build/release/cli/zentrova-scan. Needs python3 and sqlite3. Prints the
# ratio of each scanner run to its sqlite3 run (goal: at most 2). BENCH_KEEP=DIR keeps the
# generated homes in DIR.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scan=${1:-$here/../build/release/cli/zentrova-scan}
n=${2:-100000}
ratio=${RATIO:-$here/../../shared/bench/ratio}
[ -x "$scan" ] || { echo "no scanner at $scan (build first)" >&2; exit 2; }

if [ -n "${BENCH_KEEP:-}" ]; then  # keep the generated homes there, for profiling
    work=$BENCH_KEEP; rm -rf "$work"; mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/history-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT INT TERM
fi

python3 - "$work" "$n" <<'PY'
import os, random, sqlite3, sys

work, n = sys.argv[1], int(sys.argv[2])
rnd = random.Random(7)
words = ("recipe garden travel news weather music sports photo video forum shop bank mail "
         "school review guide map calendar code cloud game film book art health car").split()
hits = ["poker", "casino", "blood", "gore", "cannabis", "roulette", "weapon", "vodka"]

def entry(i):
    host = "%s%d.example.%s" % (rnd.choice(words), rnd.randrange(5000), rnd.choice(["com", "org", "net", "de"]))
    path = "/".join(rnd.choice(words) for _ in range(rnd.randrange(1, 5)))
    url = "https://%s/%s?id=%d" % (host, path, i)
    title = " ".join(rnd.choice(words).capitalize() for _ in range(rnd.randrange(2, 9)))
    if i % 50 == 0:
        title += " " + rnd.choice(hits).capitalize()
    if i % 97 == 0:
        url += "&q=" + rnd.choice(hits)
    return url, (None if i % 40 == 0 else title)

entries = [entry(i) for i in range(1, n + 1)]

ff = os.path.join(work, "ff")
prof = os.path.join(ff, ".mozilla/firefox/bench.default-esr")
os.makedirs(prof)
with open(os.path.join(ff, ".mozilla/firefox/profiles.ini"), "w") as f:
    f.write("[Profile0]\nName=default-esr\nIsRelative=1\nPath=bench.default-esr\n\n"
            "[General]\nStartWithLastProfile=1\nVersion=2\n")
db = sqlite3.connect(os.path.join(prof, "places.sqlite"))
db.executescript("""
CREATE TABLE moz_places (   id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER , guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 NOT NULL , description TEXT, preview_image_url TEXT, site_name TEXT, origin_id INTEGER REFERENCES moz_origins(id), recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0);
CREATE INDEX moz_places_url_hashindex ON moz_places (url_hash);
CREATE INDEX moz_places_lastvisitdateindex ON moz_places (last_visit_date);
PRAGMA user_version=86;
""")
db.executemany("INSERT INTO moz_places(url, title, rev_host, visit_count, frecency, last_visit_date, guid, url_hash)"
               " VALUES(?, ?, ?, 1, 100, ?, ?, ?)",
               ((u, t, u.split('/')[2][::-1] + ".", 1797371212000000 + i, "g%010d" % i, hash(u) & 0xffffffffffff)
                for i, (u, t) in enumerate(entries)))
db.commit()
db.close()

cr = os.path.join(work, "cr")
prof = os.path.join(cr, ".config/chromium/Default")
os.makedirs(prof)
db = sqlite3.connect(os.path.join(prof, "History"))
db.executescript("""
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title LONGVARCHAR,visit_count INTEGER DEFAULT 0 NOT NULL,typed_count INTEGER DEFAULT 0 NOT NULL,last_visit_time INTEGER NOT NULL,hidden INTEGER DEFAULT 0 NOT NULL);
CREATE INDEX urls_url_index ON urls (url);
INSERT INTO meta VALUES('mmap_status','-1'),('version','70'),('last_compatible_version','16');
""")
db.executemany("INSERT INTO urls(url, title, visit_count, last_visit_time) VALUES(?, ?, 1, ?)",
               ((u, t or "", 13441844037621823 + i) for i, (u, t) in enumerate(entries)))
db.commit()
db.close()
PY

ffdb="$work/ff/.mozilla/firefox/bench.default-esr/places.sqlite"
crdb="$work/cr/.config/chromium/Default/History"
cats="--category porn --category violence --category gambling --category drugs"
echo "entries: $n per browser; findings: firefox $("$scan" --no-cache --no-drives --no-progress --home "$work/ff" $cats | wc -l), chromium $("$scan" --no-cache --no-drives --no-progress --home "$work/cr" $cats | wc -l)"

echo "== Firefox places.sqlite ($(du -k "$ffdb" | cut -f1) KiB)"
"$ratio" "sqlite3 '$ffdb' 'select url, title from moz_places'" \
    "'$scan' --no-cache --no-drives --no-progress --home '$work/ff' $cats"
echo "== Chromium History ($(du -k "$crdb" | cut -f1) KiB)"
"$ratio" "sqlite3 '$crdb' 'select url, title from urls'" \
    "'$scan' --no-cache --no-drives --no-progress --home '$work/cr' $cats"
