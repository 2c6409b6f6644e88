// Files made by an outside tool (qpdf) from a small hand-written PDF: object streams with a
// cross-reference stream, and the standard security handler at every revision with user and
// owner passwords. The reader must reach every page and decode every content stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/error_of.h"
#include "tests/support/pdf_file.h"
#include "tests/support/temp_folder.h"

namespace pdf_qpdf_test {

namespace {

const std::vector<std::string> kPages = {
    "BT /F1 12 Tf 72 720 Td (Statement of account) Tj 0 -14 Td (01-04-2025 Opening balance 1,000.00) Tj ET",
    "BT /F1 12 Tf 72 720 Td (02-04-2025 UPI/1234/Payee 250.00 Dr) Tj ET",
    "BT /F1 12 Tf 72 720 Td (Closing balance 750.00) Tj ET",
};

class QpdfFiles : public ::testing::Test {
protected:
    TempFolder tmp;
    std::string plain_path = tmp.file("plain.pdf");

    void SetUp() override {
        ASSERT_EQ(std::system("qpdf --version > /dev/null 2>&1"), 0) << "qpdf is needed (scripts/install-deps)";
        write_file_bytes(plain_path, pdf_with_pages(kPages));
    }

    // The plain file rewritten by qpdf with `options` (its own arguments, already quoted).
    std::string made_with(const std::string& options) {
        std::string out = tmp.file("out.pdf");
        std::string cmd = "qpdf --allow-weak-crypto " + options + " '" + plain_path + "' '" + out + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return read_file_bytes(out);
    }
};

void expect_all_pages(const std::string& bytes, const std::string& password, const std::string& what) {
    OpenedPdf pdf = open_pdf(bytes, password);
    ASSERT_EQ(pdf.contents.size(), kPages.size()) << what;
    for (size_t i = 0; i < kPages.size(); ++i) EXPECT_EQ(pdf.contents[i], kPages[i]) << what << " page " << i;
}

bool wrong_password(const std::string& bytes, const std::string& password, std::string& message) {
    try {
        open_pdf(bytes, password);
    } catch (const pdf::NeedPassword& e) {
        message = e.what();
        return e.wrong_password;
    }
    message = "(opened)";
    return false;
}

TEST_F(QpdfFiles, ObjectStreamsAndCrossReferenceStreams) {
    std::string bytes = made_with("--object-streams=generate --compress-streams=y");
    ASSERT_NE(bytes.find("/ObjStm"), std::string::npos);
    expect_all_pages(bytes, "", "object streams");
    OpenedPdf pdf = open_pdf(bytes);
    bool in_stream = false;
    for (const auto& [num, e] : pdf.doc->xref) in_stream |= e.type == 2;
    EXPECT_TRUE(in_stream);
    EXPECT_EQ(pdf::dict_text(*pdf.doc, pdf.doc->trailer.get(), "Type"), "XRef");
}

TEST_F(QpdfFiles, EveryRevisionWithUserAndOwnerPasswords) {
    struct Case {
        const char* options;
        int revision;
    } cases[] = {
        {"--encrypt user owner 40 --", 2},
        {"--encrypt user owner 128 --use-aes=n --", 3},
        {"--encrypt user owner 128 --use-aes=n --force-V4 --", 4},
        {"--encrypt user owner 128 --use-aes=y --", 4},
        {"--encrypt user owner 128 --use-aes=y --cleartext-metadata --", 4},
        {"--encrypt user owner 256 --force-R5 --", 5},
        {"--encrypt user owner 256 --", 6},
        {"--object-streams=generate --encrypt user owner 256 --", 6},
        {"--object-streams=generate --encrypt user owner 128 --use-aes=y --", 4},
    };
    for (const auto& c : cases) {
        std::string bytes = made_with(c.options);
        ASSERT_TRUE(pdf::is_encrypted(bytes)) << c.options;
        expect_all_pages(bytes, "user", std::string(c.options) + " (user)");
        expect_all_pages(bytes, "owner", std::string(c.options) + " (owner)");
        EXPECT_EQ(open_pdf(bytes, "owner").doc->R, c.revision) << c.options;
        std::string message;
        EXPECT_FALSE(wrong_password(bytes, "", message)) << c.options;
        EXPECT_EQ(message, "This PDF has a password") << c.options;
        EXPECT_TRUE(wrong_password(bytes, "User", message)) << c.options;
        EXPECT_EQ(message, "The password is not correct") << c.options;
    }
}

TEST_F(QpdfFiles, EmptyUserPasswordOpensWithoutAsking) {
    for (const char* options : {"--encrypt '' owner 128 --use-aes=n --", "--encrypt '' owner 256 --"}) {
        std::string bytes = made_with(options);
        expect_all_pages(bytes, "", options);
        expect_all_pages(bytes, "owner", options);
    }
}

TEST_F(QpdfFiles, CleartextMetadataChangesTheKey) {
    std::string bytes = made_with("--encrypt user owner 128 --use-aes=y --cleartext-metadata --");
    ASSERT_NE(bytes.find("/EncryptMetadata false"), std::string::npos);
    // The same file read as if its metadata were encrypted does not open.
    std::string flipped = bytes;
    size_t at = flipped.find("/EncryptMetadata false");
    flipped.replace(at, 22, "/EncryptMetadata true ");
    std::string message;
    EXPECT_TRUE(wrong_password(flipped, "user", message));
}

TEST_F(QpdfFiles, HostileKeyLengthsAreClamped) {
    // AESV2 whose crypt filter claims a 1-byte key: AES-128 keys are 16 bytes whatever it says.
    std::string aes = made_with("--encrypt user owner 128 --use-aes=y --");
    size_t at = aes.find("/Length 16");
    ASSERT_NE(at, std::string::npos);
    aes.replace(at, 10, "/Length 1 ");
    expect_all_pages(aes, "user", "AESV2 with a short Length");

    // RC4 with a Length far above 128 bits is read as a 128-bit key.
    std::string rc4 = made_with("--encrypt user owner 128 --use-aes=n --");
    at = rc4.find("/Length 128");
    ASSERT_NE(at, std::string::npos);
    rc4.replace(at, 11, "/Length 999");
    expect_all_pages(rc4, "user", "RC4 with Length 999");

    // A UE too short to hold the key: the user password cannot open the file, the owner still can.
    std::string r6 = made_with("--encrypt user owner 256 --");
    at = r6.find("/UE <");
    ASSERT_NE(at, std::string::npos);
    size_t end = r6.find('>', at);
    r6.replace(at, end + 1 - at, "/UE <00>" + std::string(end + 1 - at - 8, ' '));
    std::string message;
    EXPECT_TRUE(wrong_password(r6, "user", message));
    EXPECT_EQ(message, "The password is not correct");
    expect_all_pages(r6, "owner", "R6 with a short UE");
}

TEST_F(QpdfFiles, CertificateLockIsRefused) {
    std::string bytes = made_with("--encrypt user owner 128 --use-aes=y --");
    size_t at = bytes.find("/Filter /Standard");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 17, "/Filter /Adobe.PPK");
    EXPECT_EQ(error_of([&] { open_pdf(bytes, "user"); }), "This PDF is locked with a certificate - it cannot be read");
}

TEST_F(QpdfFiles, DamagedCopiesOpenThroughRecovery) {
    std::string bytes = made_with("--encrypt user owner 128 --use-aes=y --");
    std::string truncated = bytes.substr(0, bytes.rfind("startxref"));
    expect_all_pages(truncated, "user", "no startxref");
    expect_all_pages(truncated + "startxref\n17\n%%EOF\n", "user", "wrong startxref");
    // Every in-use entry of the table pointing one byte off: the chain leads to no catalog.
    std::string shifted = bytes;
    size_t table = shifted.rfind("\nxref\n");
    ASSERT_NE(table, std::string::npos);
    for (size_t at = shifted.find(" 00000 n", table); at != std::string::npos; at = shifted.find(" 00000 n", at + 1))
        shifted[at - 1] = static_cast<char>(shifted[at - 1] == '9' ? '8' : shifted[at - 1] + 1);
    expect_all_pages(shifted, "owner", "broken entries");
}

}  // namespace

}  // namespace pdf_qpdf_test
