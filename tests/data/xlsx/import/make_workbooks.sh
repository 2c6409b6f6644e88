#!/bin/sh
# Saves the import test workbooks with LibreOffice Calc, as a user's spreadsheet program would:
# ledgers.xlsx and items.xlsx from the flat ODS sources, and old-ledgers.xlsx, an Excel 97
# workbook (.xls) under an .xlsx name. Only needed to remake them: the outputs are committed.
set -e
cd "$(dirname "$0")"
export HOME="${TMPDIR:-/tmp}/bexla-soffice-home"
mkdir -p "$HOME"
for src in ledgers.fods items.fods; do
  soffice --headless --convert-to xlsx --outdir . "$src"
done
soffice --headless --convert-to xls --outdir . ledgers.fods
mv ledgers.xls old-ledgers.xlsx
