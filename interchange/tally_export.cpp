/*
 * Writes the open company's Tally masters and vouchers documents as two files named from the
 * company, and sets the hook that runs the export and shows its outcome. Both documents report
 * into one left-out collector, so the closing message lists whatever either file could not carry.
 */
#include "interchange/tally_export.h"

#include <exception>
#include <filesystem>

#include "app/app.h"
#include "core/file_name_part.h"
#include "core/whole_files.h"
#include "interchange/tally_left_out.h"
#include "interchange/tally_masters.h"
#include "interchange/tally_vouchers.h"
#include "print/output_files.h"

namespace fs = std::filesystem;

std::string tally_file_stem(const std::string& company) {
    std::string stem = company;
    for (char& c : stem) {
        const auto u = static_cast<unsigned char>(c);
        const bool alnum = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (!alnum) c = '_';
    }
    // The length passed leaves room for "-Vouchers.xml", the longer of the two suffixes, so both
    // names fit.
    return file_name_part(stem, std::string("-Vouchers.xml").size());
}

std::string export_tally_files(Books& books, const std::string& company, const std::string& folder) {
    const std::string stem = tally_file_stem(company);
    // Filled by the masters and then the vouchers generator.
    TallyLeftOut left_out;
    // Tally imports the two together: both files are whole on the disk before either gets its
    // name, so a failure never leaves new masters beside an earlier export's vouchers.
    PartFile masters(output_folder_made((fs::path(folder) / (stem + "-Masters.xml")).string()));
    {
        const std::string text = tally_masters_xml(books, company, &left_out);
        masters.write(text.data(), text.size());
    }
    PartFile vouchers((fs::path(folder) / (stem + "-Vouchers.xml")).string());
    {
        const std::string text = tally_vouchers_xml(books, company, 0, 0, &left_out);
        vouchers.write(text.data(), text.size());
    }
    finish_together({&masters, &vouchers});
    std::string message = "Saved " + stem + "-Masters.xml and -Vouchers.xml in " + folder +
                          ". In Tally: Import > Masters, then Import > Transactions.";
    if (!left_out.empty()) message += " Left out (Tally's format has no place for them): " + left_out.text() + ".";
    return message;
}

void install_tally_export(App& app) {
    app.hooks.export_to_tally = [](App& a) {
        try {
            // Any thrown failure, such as a file that cannot be written, becomes an error message
            // instead of leaving the hook.
            a.message(export_tally_files(a.books, a.books.info.name, a.exports_path));
        } catch (const std::exception& e) {
            a.message(e.what(), true);
        }
    };
}
