/*
 * Decides whether a password opens a file locked by the standard security handler, and derives the
 * file key. setup_security reads the encryption dictionary into SecurityValues and flags of Doc.
 * For revisions 5 and 6 it tests the U then the O entries with SHA-2 hashes. For older ones it
 * tries the password as the user password, then as the owner password. decrypt_object and
 * decrypt_strings later read doc.file_key and the aes and aes256 flags it sets.
 */
#include "bank/pdf/security.h"

#include <algorithm>

#include "bank/pdf/aes.h"
#include "bank/pdf/md5.h"
#include "bank/pdf/rc4.h"
#include "core/sha256.h"
#include "core/sha512.h"

namespace pdf {

namespace {

const std::string kPadding(
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
    32);

// Cuts the password to 32 bytes and fills it up to 32 with the leading bytes of kPadding; an empty
// password gives kPadding whole.
std::string padded(const std::string& password) {
    std::string p = password.substr(0, 32);
    p += kPadding.substr(0, 32 - p.size());
    return p;
}

std::string xor_key(const std::string& key, int with) {
    std::string k = key;
    for (char& c : k) c = static_cast<char>(c ^ with);
    return k;
}

// The four bytes of P, least significant first. A P written as an unsigned number above the
// signed range keeps its low 32 bits, as the format means it.
int32_t p_value(double v) {
    // Example: a P written as 4294967292 keeps its low 32 bits, 0xFFFFFFFC, and becomes -4, the
    // same as a P written as -4.
    int64_t wide = clamp_int(v, INT64_C(-4294967296), INT64_C(4294967295));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

// The revision 2-4 owner password test: the user password it hides, tried as such.
bool owner_password_key(const SecurityValues& sv, const std::string& password, std::string& key) {
    std::string digest = md5(padded(password));
    if (sv.R >= 3)
        for (int i = 0; i < 50; ++i) digest = md5(digest);
    std::string rc4_key = digest.substr(0, static_cast<size_t>(sv.key_length));
    std::string user = sv.O.substr(0, 32);
    if (sv.R == 2) {
        user = rc4(rc4_key, user);
    } else {
        // Undoes the 20 encryption passes in reverse order, with keys XORed with 19 down to 0; the
        // result is then tried as the user password.
        for (int i = 19; i >= 0; --i) user = rc4(xor_key(rc4_key, i), user);
    }
    std::string candidate = file_key(sv, user);
    if (!check_password(sv.R, sv.U, sv.id, candidate)) return false;
    key = candidate;
    return true;
}

// Revision 5-6: the 32-byte file key from UE or OE, under the hash of the password.
bool aes256_key(const std::string& password, const std::string& validation_salt, const std::string& key_salt,
                const std::string& hash, const std::string& user_data, Obj* wrapped, bool full, std::string& key) {
    // The hash salted with the validation salt proves the password. Only then is the
    // key-encryption key made with the key salt, and the 32 wrapped bytes decrypted with a zero
    // IV.
    if (hash_r6(password, validation_salt, user_data, full) != hash) return false;
    // A UE or OE shorter than its 32 bytes cannot hold the key: the password does not open it.
    if (!wrapped || wrapped->kind != Obj::String || wrapped->text.size() < 32) return false;
    std::string kek = hash_r6(password, key_salt, user_data, full);
    key = aes_cbc_decrypt(kek, std::string(16, '\0'), wrapped->text.substr(0, 32), false);
    return key.size() == 32;
}

}  // namespace

std::string file_key(const SecurityValues& sv, const std::string& password) {
    std::string input = padded(password);
    input += sv.O.substr(0, 32);
    auto p = static_cast<uint32_t>(sv.P);
    for (int i = 0; i < 4; ++i) input += static_cast<char>(p >> (8 * i));
    input += sv.id;
    if (sv.R >= 4 && !sv.encrypt_metadata) input.append(4, '\xFF');
    std::string digest = md5(input);
    // n is key_length held to 0..16; revision 3 and up rehash only those n bytes 50 times, so a
    // 5-byte key hashes 5 bytes each round.
    size_t n = std::min<size_t>(static_cast<size_t>(std::max(sv.key_length, 0)), 16);
    if (sv.R >= 3)
        for (int i = 0; i < 50; ++i) digest = md5(digest.substr(0, n));
    return digest.substr(0, n);
}

bool check_password(int32_t R, const std::string& U, const std::string& id, const std::string& key) {
    // Revision 2: the key encrypts kPadding, and the result must match U's 32 bytes. Revision 3
    // and up: 20 passes encrypt the MD5 of kPadding and the file ID, matching only U's first 16
    // bytes and failing when U is shorter.
    if (R == 2) return rc4(key, kPadding) == U.substr(0, 32);
    std::string x = rc4(key, md5(kPadding + id));
    for (int i = 1; i <= 19; ++i) x = rc4(xor_key(key, i), x);
    return U.size() >= 16 && x.substr(0, 16) == U.substr(0, 16);
}

std::string hash_r6(const std::string& password, const std::string& salt, const std::string& user_data, bool full) {
    std::string k = sha256(password + salt + user_data);
    if (!full) return k;
    for (int round = 1;; ++round) {
        std::string once = password + k + user_data;
        std::string k1;
        k1.reserve(once.size() * 64);
        // 64 copies make k1's length a multiple of 64, so it splits into whole 16-byte AES blocks.
        // The AES key is k's first 16 bytes and the IV the next 16.
        for (int i = 0; i < 64; ++i) k1 += once;
        std::string e = aes_cbc_encrypt(k.substr(0, 16), k.substr(16, 16), k1);
        unsigned sum = 0;
        for (int i = 0; i < 16; ++i) sum += static_cast<unsigned char>(e[i]);
        // The sum of e's first 16 bytes mod 3 picks the next hash, so k may be 32, 48 or 64 bytes
        // long.
        switch (sum % 3) {
        case 0: k = sha256(e); break;
        case 1: k = sha384(e); break;
        default: k = sha512(e); break;
        }
        // Runs at least 64 rounds, then ends when e's last byte is at most round - 32; for
        // example, in round 64 a last byte of 32 or less ends it.
        if (round >= 64 && static_cast<unsigned char>(e.back()) <= round - 32) break;
    }
    return k.substr(0, 32);
}

std::string decrypt_object(const Doc& doc, const std::string& bytes, int32_t num, int32_t gen) {
    std::string key;
    if (doc.aes256) {
        key = doc.file_key;
    } else {
        std::string input = doc.file_key;
        // The per-object key is the file key plus the low 3 bytes of the object number and the low
        // 2 bytes of the generation, low byte first, plus "sAlT" for AES-128. It is hashed with
        // MD5 and cut to the file key's length plus 5, at most 16: a 5-byte key gives 10.
        for (int i = 0; i < 3; ++i) input += static_cast<char>(static_cast<uint32_t>(num) >> (8 * i));
        for (int i = 0; i < 2; ++i) input += static_cast<char>(static_cast<uint32_t>(gen) >> (8 * i));
        if (doc.aes) input += "sAlT";
        key = md5(input).substr(0, std::min<size_t>(doc.file_key.size() + 5, 16));
    }
    if (doc.aes || doc.aes256) {
        // AES data starts with its 16-byte IV; anything shorter than an IV and one block gives
        // empty output.
        if (bytes.size() < 32) return {};
        return aes_cbc_decrypt(key, bytes.substr(0, 16), std::string_view(bytes).substr(16), true);
    }
    return rc4(key, bytes);
}

void decrypt_strings(const Doc& doc, Obj& obj, int32_t num, int32_t gen) {
    if (doc.plain_strings) return;
    // Iterative, so an object nested as deep as the lexer allows needs no deep recursion here.
    std::vector<Obj*> todo{&obj};
    while (!todo.empty()) {
        Obj* o = todo.back();
        todo.pop_back();
        if (o->kind == Obj::String) {
            o->text = decrypt_object(doc, o->text, num, gen);
        } else if (o->kind == Obj::Array) {
            for (auto& item : o->items)
                if (item) todo.push_back(item.get());
        } else if (o->kind == Obj::Dict) {
            for (auto& [key, value] : o->dict)
                if (value) todo.push_back(value.get());
        }
    }
}

void setup_security(Doc& doc, const std::string& password) {
    if (!doc.trailer) return;
    Obj* entry = doc.trailer->get("Encrypt");
    if (!entry) return;
    if (entry->kind == Obj::Ref) doc.encrypt_num = entry->ref_num;
    Obj* enc = resolve(doc, entry);
    if (!enc || enc->kind != Obj::Dict) return;
    if (dict_text(doc, enc, "Filter") != "Standard")
        throw std::runtime_error("This PDF is locked with a certificate - it cannot be read");
    doc.encrypted = true;
    SecurityValues sv;
    doc.V = int32_of(dict_number(doc, enc, "V", 0));
    doc.R = int32_of(dict_number(doc, enc, "R", 2));
    sv.R = doc.R;
    sv.P = p_value(dict_number(doc, enc, "P", 0));
    if (Obj* o = dict_get(doc, enc, "O")) sv.O = o->text;
    if (Obj* u = dict_get(doc, enc, "U")) sv.U = u->text;
    // Key lengths are held to what the algorithms can give: 40 to 128 bits.
    int64_t bits = clamp_int(dict_number(doc, enc, "Length", 40), 0, 4096);
    // V 1 fixes a 5-byte key; otherwise Length counts bits, so 128 gives 16 bytes.
    sv.key_length = doc.V == 1 ? 5 : static_cast<int>(bits / 8);
    Obj* ids = dict_get(doc, doc.trailer.get(), "ID");
    if (ids && ids->kind == Obj::Array && !ids->items.empty()) {
        Obj* first = resolve(doc, ids->items[0].get());
        if (first) sv.id = first->text;
    }
    Obj* meta = dict_get(doc, enc, "EncryptMetadata");
    sv.encrypt_metadata = !(meta && meta->kind == Obj::Bool) || meta->num != 0;

    if (doc.V >= 4) {
        doc.plain_strings = dict_text(doc, enc, "StrF") == "Identity";
        doc.plain_streams = dict_text(doc, enc, "StmF") == "Identity";
        Obj* cf = dict_get(doc, enc, "CF");
        Obj* filter = nullptr;
        if (cf && cf->kind == Obj::Dict) {
            std::string stmf = dict_text(doc, enc, "StmF");
            filter = dict_get(doc, cf, stmf.empty() ? "StdCF" : stmf);
            if (!filter) filter = dict_get(doc, cf, "StdCF");
        }
        if (filter && filter->kind == Obj::Dict) {
            std::string method = dict_text(doc, filter, "CFM");
            doc.aes = method == "AESV2";
            doc.aes256 = method == "AESV3";
            if (dict_get(doc, filter, "Length")) {
                int64_t l = clamp_int(dict_number(doc, filter, "Length", 16), 0, 4096);
                // A filter Length up to 32 is taken as bytes and a larger one as bits: 16 stays
                // 16, and 128 becomes 16.
                sv.key_length = static_cast<int>(l <= 32 ? l : l / 8);
            }
        }
        if (!doc.aes && !doc.aes256 && sv.key_length <= 4) sv.key_length = 16;
    }
    // AES-128 always takes a 16-byte key, whatever Length claims; RC4 keys hold 5 to 16 bytes.
    if (doc.aes) sv.key_length = 16;
    sv.key_length = std::clamp(sv.key_length, 5, 16);

    // Revision 5 and up always means AES-256, with the key unwrapped from UE or OE, whatever the
    // crypt filters said; the password counts only up to 127 bytes.
    if (doc.R >= 5) {
        doc.aes256 = true;
        doc.aes = false;
        std::string pw = password.substr(0, 127);
        if (sv.U.size() >= 48 && sv.O.size() >= 48) {
            bool full = doc.R > 5;
            std::string u48 = sv.U.substr(0, 48);
            std::string key;
            // The user test comes first: U's bytes 32-40 and 40-48 are its salts, with no user
            // data. The owner test takes its salts from O and mixes in U's first 48 bytes.
            if (aes256_key(pw, sv.U.substr(32, 8), sv.U.substr(40, 8), sv.U.substr(0, 32), "",
                           dict_get(doc, enc, "UE"), full, key) ||
                aes256_key(pw, sv.O.substr(32, 8), sv.O.substr(40, 8), sv.O.substr(0, 32), u48,
                           dict_get(doc, enc, "OE"), full, key)) {
                doc.file_key = key;
                return;
            }
        }
        // An empty password reports that one is needed; any other reports that it is wrong.
        throw NeedPassword(!password.empty());
    }
    std::string candidate = file_key(sv, password);
    if (check_password(sv.R, sv.U, sv.id, candidate)) {
        doc.file_key = candidate;
        return;
    }
    std::string key;
    if (owner_password_key(sv, password, key)) {
        doc.file_key = key;
        return;
    }
    throw NeedPassword(!password.empty());
}

}  // namespace pdf
