// The security handler's edges: what is and is not encrypted, the revision 5 hash, short AES
// data, and encryption dictionaries that are not what they claim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/sha256.h"
#include "tests/support/error_of.h"
#include "tests/support/pdf_file.h"
#include "tests/support/temp_folder.h"

namespace pdf_security_test {

namespace {

TEST(PdfSecurity, UnusableEncryptEntries) {
    // An Encrypt that is not a dictionary leaves the file unencrypted; one without the
    // Standard filter is a certificate lock.
    std::string number = pdf_file({"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids []>>", "7"},
                                  "/Root 1 0 R /Encrypt 3 0 R");
    OpenedPdf opened = open_pdf(number, "");
    EXPECT_FALSE(opened.doc->encrypted);
    EXPECT_EQ(opened.doc->encrypt_num, 3);

    std::string no_filter = pdf_file({"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids []>>", "<</V 2 /R 3>>"},
                                     "/Root 1 0 R /Encrypt 3 0 R");
    EXPECT_EQ(error_of([&] { open_pdf(no_filter, ""); }), "This PDF is locked with a certificate - it cannot be read");
    EXPECT_TRUE(pdf::is_encrypted(no_filter));
}

TEST(PdfSecurity, ShortValuesInARevisionSixDictionary) {
    // U and O shorter than 48 bytes open with no password at all.
    std::string file = pdf_file({"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids []>>",
                                 "<</Filter /Standard /V 5 /R 6 /O (short) /U (short) /UE (x) /OE (y)>>"},
                                "/Root 1 0 R /Encrypt 3 0 R");
    EXPECT_EQ(error_of([&] { open_pdf(file, ""); }), "This PDF has a password");
    EXPECT_EQ(error_of([&] { open_pdf(file, "guess"); }), "The password is not correct");
}

TEST(PdfSecurity, RevisionFiveHashAndLongPasswords) {
    EXPECT_EQ(pdf::hash_r6("pw", "saltsalt", "", false), sha256(std::string("pwsaltsalt")));
    // The full hash always gives 32 bytes, also for the longest password counted.
    EXPECT_EQ(pdf::hash_r6(std::string(127, 'p'), "saltsalt", std::string(48, 'u'), true).size(), 32u);
}

TEST(PdfSecurity, ShortAesDataDecryptsToNothing) {
    pdf::Doc doc("");
    doc.encrypted = true;
    doc.aes = true;
    doc.file_key = std::string(16, 'k');
    EXPECT_EQ(pdf::decrypt_object(doc, std::string(16, 'i'), 1, 0), "");
    EXPECT_EQ(pdf::decrypt_object(doc, std::string(31, 'i'), 1, 0), "");
    doc.aes = false;
    doc.aes256 = true;
    doc.file_key = std::string(32, 'k');
    EXPECT_EQ(pdf::decrypt_object(doc, std::string(16, 'i'), 1, 0), "");
    // RC4 keeps the length whatever it is.
    doc.aes256 = false;
    doc.file_key = std::string(5, 'k');
    EXPECT_EQ(pdf::decrypt_object(doc, "abc", 1, 0).size(), 3u);
}

TEST(PdfSecurity, IdentityStreamsWithEncryptedStrings) {
    ASSERT_EQ(std::system("qpdf --version > /dev/null 2>&1"), 0) << "qpdf is needed (scripts/install-deps)";
    TempFolder tmp;
    std::string content = "BT (text) Tj ET";
    write_file_bytes(tmp.file("in.pdf"),
                     pdf_file({"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                               "<</Type /Page /Parent 2 0 R /Contents 4 0 R /Note (a note)>>",
                               pdf_stream(content)}));
    std::string cmd = "qpdf --stream-data=uncompress --encrypt user owner 128 --use-aes=y -- '" + tmp.file("in.pdf") +
                      "' '" + tmp.file("out.pdf") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string bytes = read_file_bytes(tmp.file("out.pdf"));
    size_t at = bytes.find("/StmF /StdCF");
    ASSERT_NE(at, std::string::npos);
    // StmF Identity: stream data is read as stored (the offsets move; the scan finds the objects).
    bytes.replace(at, 12, "/StmF /Identity");
    OpenedPdf pdf = open_pdf(bytes, "user");
    EXPECT_TRUE(pdf.doc->plain_streams);
    EXPECT_FALSE(pdf.doc->plain_strings);
    ASSERT_EQ(pdf.pages.size(), 1u);
    EXPECT_EQ(pdf::dict_text(*pdf.doc, pdf.pages[0].page, "Note"), "a note");
    EXPECT_NE(pdf.contents[0], content);
    EXPECT_EQ(pdf.contents[0].size(), 32u);  // 16 bytes of vector, then one padded block
}

}  // namespace

}  // namespace pdf_security_test
