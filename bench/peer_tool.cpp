// The program's side of the whole-process comparison with plain-text ledger tools
// (bench/peer_compare.sh):
//   peer_tool books [million]      the kept bench books (made first when missing); prints the path
//   peer_tool journal BOOKS OUT    writes the posted vouchers and openings as a journal
//   peer_tool bal BOOKS            the year's closing balance of every ledger, as a report
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/book_generator.h"
#include "core/books.h"

namespace {

constexpr int32_t kFrom = 20260401;
constexpr int32_t kTo = 20270331;

// Paise as the journal and the report write them: -1234.56.
std::string plain_amount(int64_t paise) {
    const bool negative = paise < 0;
    const unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(paise) : paise;
    char text[40];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "", v / 100, v % 100);
    return text;
}

// A journal account: the nature as the top level, then the ledger's name made safe for the
// journal syntax (no runs of blanks, no comment or price marks) and its id, so two names that
// differ only in case or in those marks stay two accounts.
std::string account(const Books& books, int64_t ledger) {
    static const char* const kTop[] = {"Assets", "Liabilities", "Income", "Expenses"};
    const char nature = books.ledger_nature(ledger);
    const char* top = kTop[nature == 'L' ? 1 : nature == 'I' ? 2 : nature == 'E' ? 3 : 0];
    std::string name;
    for (char c : books.ledger_name(ledger)) {
        if (std::strchr(";#*!()[]{}@=:|\t\r\n", c)) c = c == '\t' || c == '\r' || c == '\n' ? ' ' : '-';
        if (c == ' ' && (name.empty() || name.back() == ' ')) continue;
        name += c;
    }
    return std::string(top) + ":" + name + " L" + std::to_string(ledger);
}

std::string iso(int32_t date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    return text;
}

int write_journal(const std::string& file, const std::string& out_path) {
    Books books;
    books.open(file);
    std::FILE* out = std::fopen(out_path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", out_path.c_str());
        return 1;
    }
    std::fprintf(out, "%s * Opening balances\n", iso(books.info.books_from).c_str());
    for (const Ledger& l : books.ledgers)
        if (l.opening != 0)
            std::fprintf(out, "    %s  %s\n", account(books, l.id).c_str(), plain_amount(l.opening).c_str());
    std::fprintf(out, "    Equity:Opening difference\n\n");

    const std::string sql =
        "SELECT v.id, v.date, t.name, COALESCE(v.number,''), e.ledger, e.amount FROM vouchers v JOIN vtypes t ON "
        "t.id=v.vtype JOIN entries e ON e.voucher=v.id WHERE " +
        books.posted_filter("v") + " ORDER BY v.date, v.id, e.seq";
    Stmt s(books.db, sql.c_str());
    int64_t current = 0;
    while (s.step()) {
        const int64_t id = sqlite3_column_int64(s.stmt, 0);
        if (id != current) {
            if (current != 0) std::fputc('\n', out);
            current = id;
            std::fprintf(out, "%s * %s %s\n", iso(static_cast<int32_t>(sqlite3_column_int64(s.stmt, 1))).c_str(),
                         column_text(s.stmt, 2).c_str(), column_text(s.stmt, 3).c_str());
        }
        std::fprintf(out, "    %s  %s\n", account(books, sqlite3_column_int64(s.stmt, 4)).c_str(),
                     plain_amount(sqlite3_column_int64(s.stmt, 5)).c_str());
    }
    std::fputc('\n', out);
    return std::fclose(out) == 0 ? 0 : 1;
}

int balance_report(const std::string& file) {
    Books books;
    books.open(file);
    std::string text;
    for (const auto& [id, b] : books.all_balances(kFrom, kTo)) {
        const int64_t closing = b.opening + b.debit - b.credit;
        if (closing == 0) continue;
        text += plain_amount(closing) + "  " + account(books, id) + "\n";
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    try {
        if (what == "books") {
            const bool million = argc > 2 && std::string(argv[2]) == "million";
            std::printf("%s\n", cached_books(million ? million_spec() : year_spec()).c_str());
            return 0;
        }
        if (what == "journal" && argc == 4) return write_journal(argv[2], argv[3]);
        if (what == "bal" && argc == 3) return balance_report(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: peer_tool books [million] | journal BOOKS OUT | bal BOOKS\n");
    return 2;
}
