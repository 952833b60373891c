#!/usr/bin/env bash
# kelvra html as a browser reads it: each document rendered by headless Chromium (its DOM after
# parsing), then checked. Every element of the page is one the document writes itself, with
# the classes it gives; every link goes to the id of a post on the page, and every quote of a
# post on the page is such a link; the markup that the logs quote (a script, <b>, <i>) is text
# of the page, not elements.
#   tests/cli/kelvra_html_browser_test.sh PATH_TO_KELVRA
set -u
kelvra=${1:?usage: kelvra_html_browser_test.sh PATH_TO_KELVRA}
examples=$(cd "$(dirname "$0")/../../examples" && pwd)
source "$(dirname "$0")/../support/cli_test_support.sh"

command -v chromium >/dev/null || { echo "FAIL: chromium not found (scripts/setup installs it)" >&2; exit 1; }
# Chromium keeps a profile and caches under its home: the test's own.
export HOME=$dir/home
mkdir -p "$HOME"

# A log of quotes in every form and of markup that tries to become the page's.
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
{ sjis '名無し<><>2007/03/15<>&lt;/p&gt;&lt;a href=&quot;http://x/&quot;&gt;外&lt;/a&gt;&lt;img src=x onerror=alert(1)&gt;<>引用と罠のスレ'; printf '\n'
  sjis '<b>名前</b><>&lt;i&gt;<>2007/03/15 ID:&lt;s&gt;<>&gt;&gt;1 ＞＞１－２ >>1,2,9 >>9<>'; printf '\n'; } > "$dir/quotes.dat"

# Chromium with nothing of its own to do beside the page: no connections of its own (this
# machine has no network beyond loopback, and each refused one costs time), no first-run work.
# Its sandbox refuses to start as root, so only root goes without it.
browser=(chromium --headless --disable-gpu --disable-quic --no-first-run
         --disable-background-networking --disable-component-update --disable-sync
         --user-data-dir="$dir/profile")
[ "$(id -u)" -eq 0 ] && browser+=(--no-sandbox)

for log in "$examples/shift_jis_thread.dat" "$examples/shitaraba_thread.dat" "$dir/quotes.dat"; do
  name=$(basename "$log")
  "$kelvra" html "$log" > "$dir/$name.html" || { fail "$name: kelvra html exited $?"; continue; }
  # A page of a few KiB renders in about a second; the bound is for a browser that hangs.
  timeout 300 "${browser[@]}" --dump-dom "file://$dir/$name.html" > "$dir/$name.dom" 2> "$dir/chromium.err"
  status=$?
  [ "$status" -ne 124 ] || { fail "$name: chromium did not render the page within 300 s"; continue; }
  [ "$status" -eq 0 ] || { fail "$name: chromium exited $status ($(tail -n 3 "$dir/chromium.err"))"; continue; }
  python3 - "$dir/$name.dom" "$name" <<'EOF_CHECK' || fail "$name: the page is not the document's own"
import html.parser
import re
import sys

path, name = sys.argv[1], sys.argv[2]
classes = {"span": {"number", "name", "mail", "date"}, "p": {"head", "message", "title"}, "div": {"post"}}
plain = {"html", "head", "meta", "title", "style", "body", "h1", "br"}


class page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.faults, self.ids, self.links, self.text, self.open = [], set(), [], [], []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "a":
            if set(attrs) != {"href"} or not re.fullmatch(r"#p[0-9]+", attrs["href"]):
                self.faults.append(f"a link of the log's: {attrs}")
            self.links.append(attrs.get("href", "")[1:])
        elif tag in classes:
            if attrs.get("class") not in classes[tag] or set(attrs) - {"class", "id"}:
                self.faults.append(f"<{tag} {attrs}>")
            if "id" in attrs:
                self.ids.add(attrs["id"])
        elif tag not in plain:
            self.faults.append(f"an element of the log's: <{tag} {attrs}>")
        if tag not in ("br", "meta"):
            self.open.append(tag)

    def handle_endtag(self, tag):
        if self.open and self.open[-1] == tag:
            self.open.pop()

    def handle_data(self, data):
        if "style" not in self.open:
            self.text.append(data)


p = page()
p.feed(open(path, encoding="utf-8").read())
text = "".join(p.text)
faults = p.faults + [f"a link to {link}, which is no post" for link in p.links if link not in p.ids]
quoted_text = {
    "shift_jis_thread.dat": ['<script>alert("乗っ取り")</script>', "名無しさん◆Trip12345"],
    "shitaraba_thread.dat": ["ID:"],
    "quotes.dat": ['</p><a href="http://x/">外</a><img src=x onerror=alert(1)>', "<i>", "ID:<s>", ">>9"],
}[name]
faults += [f"not text of the page: {t}" for t in quoted_text if t not in text]
expected_links = {"shift_jis_thread.dat": ["p2"], "quotes.dat": ["p1", "p1", "p1", "p2"]}.get(name)
if expected_links is not None and p.links != expected_links:
    faults.append(f"links {p.links}, expected {expected_links}")
if name == "shitaraba_thread.dat" and not p.links:
    faults.append("no quote links")
for fault in faults:
    print(f"{name}: {fault}", file=sys.stderr)
sys.exit(1 if faults else 0)
EOF_CHECK
done

finish "kelvra html in a browser"
