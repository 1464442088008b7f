#!/usr/bin/env bash
# Lints the built man pages: mandoc's warnings (and worse) fail the test.
# Usage: lint_man_pages.sh MANDOC PAGE...
set -uo pipefail
mandoc=$1; shift
if [ -z "$mandoc" ] || [ "$mandoc" = "MANDOC-NOTFOUND" ]; then
  echo "mandoc is not installed (Debian package mandoc): man pages not linted"
  exit 77
fi
status=0
for page in "$@"; do
  # Warnings and errors fail; style notes do not. scdoc writes a paragraph
  # macro after every heading and before every indented item, which mandoc
  # reports as skipped: that one warning says nothing about the page.
  out=$("$mandoc" -T lint -W warning "$page" 2>&1 | grep -v 'WARNING: skipping paragraph macro')
  if [ -n "$out" ]; then
    echo "$out"
    status=1
  fi
done
exit $status
