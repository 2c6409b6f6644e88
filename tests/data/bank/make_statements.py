#!/usr/bin/env python3
"""Writes the synthetic bank statements the bank import tests read: for each layout an HTML
source, the transactions it should yield as CSV (date,reference,amount,balance,narration;
amount in paise, negative for money out), and, when run with --pdf, the PDF made from the
HTML with LibreOffice (run by hand once; the PDFs are kept beside the sources). Encrypted
copies are made with qpdf. Every name, number and narration here is made up."""
import csv
import datetime
import subprocess
import sys

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

def money(paise):
    neg = paise < 0
    paise = abs(paise)
    rupees, p = divmod(paise, 100)
    s = str(rupees)
    if len(s) > 3:
        head, tail = s[:-3], s[-3:]
        groups = []
        while len(head) > 2:
            groups.insert(0, head[-2:])
            head = head[:-2]
        if head:
            groups.insert(0, head)
        s = ",".join(groups) + "," + tail
    return ("-" if neg else "") + s + "." + "%02d" % p

NARRATIONS = [
    ("UPI/DR/41230001/ABC STORES/SBIN/abcstores@oksbi/Payment", -1),
    ("NEFT/N12345/HDFC-XXXX1234-RAMESH KUMAR", 1),
    ("ATM WDL MG ROAD", -1),
    ("SALARY CREDIT APRIL", 1),
    ("SMS ALERT CHG", -1),
    ("BY CASH DEPOSIT", 1),
    ("IMPS/P2A/998877/MOHAN TRADERS", -1),
    ("SB INT CREDIT", 1),
    ("NACH BAJAJ FINANCE EMI", -1),
    ("CHEQUE DEPOSIT SHARMA AGENCIES", 1),
]

def transactions(count, start, seed):
    rows = []
    balance = 2500000 + seed * 1000
    day = datetime.date(*start)
    for i in range(count):
        narration, sign = NARRATIONS[(i + seed) % len(NARRATIONS)]
        amount = sign * (10000 + ((i * 7919 + seed * 104729) % 900000))
        if sign < 0 and balance + amount < 0:
            amount = -amount
        balance += amount
        ref = "%06d" % (100000 + (i * 37 + seed) % 899999) if i % 3 == 0 else ""
        rows.append({"date": day, "narration": narration, "ref": ref, "amount": amount, "balance": balance})
        if i % 2 == 1:
            day += datetime.timedelta(days=1)
    return rows, 2500000 + seed * 1000

STYLE = """<style>
body { font-family: 'Liberation Sans'; font-size: 9pt; }
table { border-collapse: collapse; width: 100%; }
td, th { padding: 2px 12px; vertical-align: top; text-align: left; }
td.n, th.n { text-align: right; }
</style>"""

def page(heading, columns, body_rows):
    head = "".join('<th class="n">%s</th>' % c if c in ("Withdrawal", "Deposit", "Balance", "Amount") else "<th>%s</th>" % c
                   for c in columns)
    out = ["<html><head><meta charset='utf-8'>", STYLE, "</head><body>"]
    out += ["<p>%s</p>" % line for line in heading]
    out.append("<table cellpadding=\"10\" cellspacing=\"0\"><thead><tr>%s</tr></thead><tbody>" % head)
    for cells in body_rows:
        tds = []
        for kind, text in cells:
            tds.append('<td class="n" nowrap>%s</td>' % text if kind == "n" else "<td nowrap>%s</td>" % text)
        out.append("<tr>%s</tr>" % "".join(tds))
    out.append("</tbody></table></body></html>")
    return "\n".join(out)

def layout_slashed():
    """Date 01/04/2026, Narration, Ref, Withdrawal, Deposit, Balance; opening row; two pages."""
    rows, opening = transactions(70, (2026, 4, 1), 1)
    body = [[("t", "01/04/2026"), ("t", "Opening Balance"), ("t", ""), ("n", ""), ("n", ""), ("n", money(opening))]]
    for r in rows:
        out = money(-r["amount"]) if r["amount"] < 0 else ""
        inn = money(r["amount"]) if r["amount"] > 0 else ""
        body.append([("t", r["date"].strftime("%d/%m/%Y")), ("t", r["narration"]), ("t", r["ref"]),
                     ("n", out), ("n", inn), ("n", money(r["balance"]))])
    heading = ["State Bank Statement of Account", "A/C No. : 30123456789", "IFSC: SBIN0004321",
               "Period: 01/04/2026 to 05/05/2026"]
    return page(heading, ["Date", "Narration", "Ref", "Withdrawal", "Deposit", "Balance"], body), rows

def layout_named_month():
    """Date 01-Apr-2026, narration over two lines, balances marked Cr."""
    rows, _ = transactions(24, (2026, 4, 1), 2)
    body = []
    for r in rows:
        words = r["narration"].split("/")
        narration = r["narration"]
        if len(words) > 3:
            cut = len("/".join(words[:3])) + 1
            narration = r["narration"][:cut] + "<br>" + r["narration"][cut:]
        out = money(-r["amount"]) if r["amount"] < 0 else ""
        inn = money(r["amount"]) if r["amount"] > 0 else ""
        d = r["date"]
        body.append([("t", "%02d-%s-%d" % (d.day, MONTHS[d.month - 1], d.year)), ("t", narration), ("t", r["ref"]),
                     ("n", out), ("n", inn), ("n", money(r["balance"]) + " Cr")])
    heading = ["HDFC Bank Ltd - Account Statement", "Account Number XXXXXX5678", "IFSC HDFC0000999"]
    return page(heading, ["Date", "Narration", "Ref", "Withdrawal", "Deposit", "Balance"], body), rows

def layout_one_column():
    """Date 01 Apr 26 (year from the statement's own first date), one amount column with Dr/Cr."""
    rows, opening = transactions(20, (2026, 4, 2), 3)
    body = [[("t", "01/04/2026"), ("t", "Balance B/F"), ("t", ""), ("n", money(opening) + "Cr"), ("n", "")]]
    for r in rows:
        mark = "Cr" if r["amount"] > 0 else "Dr"
        d = r["date"]
        body.append([("t", "%02d %s %02d" % (d.day, MONTHS[d.month - 1], d.year % 100)), ("t", r["narration"]),
                     ("t", r["ref"]), ("n", money(abs(r["amount"])) + mark), ("n", money(r["balance"]) + "Cr")])
    heading = ["Axis Bank", "Acct No: 912010012345678", "IFSC: UTIB0000111"]
    return page(heading, ["Date", "Particulars", "Chq No", "Amount", "Balance"], body), rows

LAYOUTS = {"slashed": layout_slashed, "named_month": layout_named_month, "one_column": layout_one_column}

def main():
    for name, make in LAYOUTS.items():
        html, rows = make()
        with open(name + ".html", "w") as f:
            f.write(html)
        with open(name + ".csv", "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(["date", "reference", "amount", "balance", "narration"])
            for r in rows:
                w.writerow([r["date"].strftime("%Y%m%d"), r["ref"], r["amount"], r["balance"], r["narration"]])
        if "--pdf" in sys.argv:
            subprocess.run(["soffice", "--headless", "--infilter=HTML (StarWriter)", "--convert-to", "pdf:writer_pdf_Export",
                            name + ".html"],
                           check=True)
    if "--pdf" in sys.argv:
        subprocess.run(["qpdf", "--encrypt", "ledger7", "owner7", "256", "--", "slashed.pdf", "slashed_aes256.pdf"],
                       check=True)
        subprocess.run(["qpdf", "--allow-weak-crypto", "--encrypt", "ledger7", "owner7", "128", "--use-aes=n", "--",
                        "named_month.pdf", "named_month_rc4.pdf"], check=True)

if __name__ == "__main__":
    main()
