#!/bin/sh
# Saves the test workbooks with LibreOffice Calc, as a user's spreadsheet program would.
# Only needed to remake them: the .xlsx files are committed.
set -e
cd "$(dirname "$0")"
export HOME="${TMPDIR:-/tmp}/bexla-soffice-home"
mkdir -p "$HOME"
for src in workbook.fods items.csv; do
  soffice --headless --convert-to xlsx --outdir . "$src"
done
