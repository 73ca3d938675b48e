#!/usr/bin/env bash
# Prints this machine's enabled binary apt entries, one per line, as
#   deb [signed-by=KEY] URI SUITE COMPONENTS...
# read from /etc/apt/sources.list, sources.list.d/*.list (one-line style) and
# sources.list.d/*.sources (deb822 style). With --src the same entries are
# printed as deb-src lines. Setup derives its source entries from this, so the
# project works with whatever mirror the machine already uses and names none.
#   APT_SOURCES_DIR   the apt configuration folder (default /etc/apt)
set -euo pipefail

type=deb
case ${1:-} in
  --src) type=deb-src ;;
  "") ;;
  *) echo "usage: $0 [--src]" >&2; exit 2 ;;
esac
dir=${APT_SOURCES_DIR:-/etc/apt}

files=()
[ -f "$dir/sources.list" ] && files+=("$dir/sources.list")
for f in "$dir"/sources.list.d/*.list "$dir"/sources.list.d/*.sources; do
  [ -f "$f" ] && files+=("$f")
done
[ ${#files[@]} -gt 0 ] || exit 0

for f in "${files[@]}"; do
  case $f in
    *.sources) awk -v out="$type" '
      # deb822: paragraphs of "Field: value" separated by blank lines;
      # a line starting with a blank continues the previous field.
      function flush(   nu, ns, u, s, i, j, key, line) {
        if (enabled != "no" && (" " types " ") ~ / deb / && uris != "" && suites != "") {
          key = (signed != "" ? "[signed-by=" signed "] " : "")
          nu = split(uris, u, " "); ns = split(suites, s, " ")
          for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) {
            line = out " " key u[i] " " s[j]
            if (comps != "" && s[j] !~ /\/$/) line = line " " comps
            print line
          }
        }
        types = uris = suites = comps = signed = field = ""; enabled = "yes"
      }
      BEGIN { enabled = "yes" }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ {
        # Continuation: only the list fields matter; an inline key block
        # (Signed-By with an armoured key) cannot go on one line and is dropped.
        v = $0; gsub(/^[ \t]+|[ \t]+$/, "", v)
        if (field == "uris") uris = uris " " v
        else if (field == "suites") suites = suites " " v
        else if (field == "components") comps = comps " " v
        else if (field == "signed-by") signed = ""
        next
      }
      {
        i = index($0, ":"); if (i == 0) next
        field = tolower(substr($0, 1, i - 1)); v = substr($0, i + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", v); gsub(/[ \t]+/, " ", v)
        if (field == "types") types = v
        else if (field == "uris") uris = v
        else if (field == "suites") suites = v
        else if (field == "components") comps = v
        else if (field == "signed-by") signed = (v ~ / / ? "" : v)
        else if (field == "enabled") enabled = tolower(v)
      }
      END { flush() }
    ' "$f" ;;
    *) awk -v out="$type" '
      # One-line style: deb [ key=value ... ] URI SUITE [COMPONENT...]
      { sub(/#.*/, "") }
      $1 != "deb" { next }
      {
        line = $0; sub(/^[ \t]*deb[ \t]+/, "", line); signed = ""
        if (substr(line, 1, 1) == "[") {
          e = index(line, "]"); if (e == 0) next
          opts = substr(line, 2, e - 2); line = substr(line, e + 1)
          n = split(opts, o, /[ \t]+/)
          for (i = 1; i <= n; i++) if (tolower(o[i]) ~ /^signed-by=/) signed = substr(o[i], 11)
        }
        n = split(line, w, /[ \t]+/); k = 0
        for (i = 1; i <= n; i++) if (w[i] != "") t[++k] = w[i]
        if (k < 2) next
        s = out " " (signed != "" ? "[signed-by=" signed "] " : "") t[1] " " t[2]
        for (i = 3; i <= k; i++) s = s " " t[i]
        print s
      }
    ' "$f" ;;
  esac
done | awk '!seen[$0]++'
