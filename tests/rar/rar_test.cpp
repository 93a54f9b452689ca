// The archive library against real archives made by RAR 1.5 to 2.x (every member of every
// fixture, by SHA-256), the cipher known answers, the writer's exact layout, and bad input:
// truncation, flipped bytes, wrong passwords, later formats, hostile sizes.
#include "rar/rar.h"
#include "rar/rar_internal.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Prints lower-case hex, so the digests it is compared with must be lower case too: 32 digest
// bytes give 64 characters. The buffer has room for two digits and the terminating zero that
// snprintf writes.
std::string sha256(const std::vector<unsigned char>& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
    std::string hex;
    char buf[3];
    for (unsigned i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf, "%02x", digest[i]);
        hex += buf;
    }
    return hex;
}

// Lets a short expected text stand in the table as itself; the line ends \r\n count in the hash.
std::string sha256(const std::string& s) { return sha256(std::vector<unsigned char>(s.begin(), s.end())); }

std::string hexOf(const unsigned char* p, size_t n)
{
    std::string hex;
    char buf[3];
    for (size_t i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf, "%02x", p[i]);
        hex += buf;
    }
    return hex;
}

std::string fixture(const std::string& name) { return std::string(ROVOZA_FIXTURES) + "/" + name; }

// Several fixtures hold the same source files packed in different ways, so one digest serves them
// all, and a decoder that goes wrong for one version disagrees with a value the others meet.
const std::string exeSha = "8557928804f57ecc340b3bb38b095a3607474ec8deb0076f316fcfe02b562106";
const std::string jpgSha = "b251c7501fb0f55dd4a92feabe0a6f5733bc40a02679498155fae9b30138fc53";
const std::string txtSha = "4d581d93d369f6e1c9b295ff38d82dabd577f927dfaf0c35818c015c85e322d9";
const std::string secretSha = "5f54eef9cd91775c101946d1e9133737a17ae8a6448b38ca8aedf53a49800915";
const std::string wavSha = "0aeeb3c12f01d7089ca83eb321d5a54673ba0e6011231f5bc1fa10102ea3d797";
const std::string licenceSha = "ad43c21d4e68b2dcd345bf2dfe6f40082d1a54f8ba9e61b629ad5adcefa01ff1";

struct FixtureCase {
    const char* archive;
    // Null for an archive without encryption, which the wrong-password test skips. A fixture with
    // a password must hold encrypted files and no directories, since that test expects an error
    // for each member.
    const char* password;
    std::map<std::string, std::string> members; // name -> SHA-256 of the bytes
};

const std::vector<FixtureCase>& fixtureCases()
{
    // Built on the first call, when a test is running, so the digest strings above are initialised
    // by then. The keys are names exactly as the reader returns them, in upper case or shortened
    // for the DOS archives. Directories are left out, because the tests compare the map's size
    // with a count of files.
    static const std::vector<FixtureCase> cases = {
        {"rar/Rar.none.rar", nullptr, {{"exe/test.exe", exeSha}, {"jpg/test.jpg", jpgSha}, {"тест.txt", txtSha}}},
        {"rar/Rar2.rar", nullptr, {{"exe/test.exe", exeSha}, {"jpg/test.jpg", jpgSha}, {"тест.txt", txtSha}}},
        {"rar/Rar15.rar", nullptr, {{"EXE/TEST.EXE", exeSha}, {"JPG/TEST.JPG", jpgSha}, {"TECT.TXT", txtSha}}},
        {"rar/rar202-comment-nopsw.rar", nullptr,
         {{"FILE1.TXT", sha256("file1\r\n")}, {"FILE2.TXT", sha256("file2\r\n")}}},
        {"rar/rar202-comment-psw.rar", "password",
         {{"FILE1.TXT", sha256("file1\r\n")}, {"FILE2.TXT", sha256("file2\r\n")}}},
        {"rar/rar15-comment.rar", nullptr, {{"FILE1.TXT", sha256("foooo\r\n")}, {"FILE2.TXT", sha256("baaaar\r\n")}}},
        {"rar-more/rar15-password-stored.rar", "password", {{"SECRET.TXT", secretSha}}},
        {"rar-more/rar15-password-compressed.rar", "password", {{"SECRET.TXT", secretSha}}},
        {"rar-more/rar20-password-stored.rar", "password", {{"SECRET.TXT", secretSha}}},
        {"rar-more/rar20-password-compressed.rar", "password", {{"SECRET.TXT", secretSha}}},
        {"rar-more/BoatModernEnglish-audio-text-unpack20.rar", nullptr,
         {{"BoatModernEnglish.wav", wavSha}, {"LICENSE.txt", licenceSha}}},
        {"rar-more/BoatModernEnglish-regular-unpack20.rar", nullptr,
         {{"BoatModernEnglish.wav", wavSha}, {"LICENSE.txt", licenceSha}}},
        {"rar-more/BoatModernEnglish-regular-unpack15-dos.rar", nullptr,
         {{"BOATMO~1.WAV", wavSha}, {"LICENSE.TXT", licenceSha}}},
        {"rar-more/rar2-unix-owner.rar", nullptr,
         {{"file.txt", "b5bb9d8014a0f9b1d61e21e796d78dccdf1352f23cd32812f4850b878ae4944c"}}},
    };
    return cases;
}

// Returns an empty vector for a file that can't be opened as well as for an empty one. The callers
// assert that rarOpenMemory accepts the bytes before they index into them, so a missing fixture
// stops the test there.
std::vector<unsigned char> readFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

size_t fileMemberCount(const RarArchive& a)
{
    size_t n = 0;
    for (const RarMember& m : a.members) n += !m.directory;
    return n;
}

// Rewrites HEAD_CRC of the block at `start` over `size` header bytes after a field was patched.
void resealHeader(std::vector<unsigned char>& v, size_t start, size_t size)
{
    // The sum starts behind its own two bytes, hence start + 2 and size - 2, and keeps the low 16
    // bits of a CRC-32, stored low byte first. For the main header at 7 with size 13 it covers
    // bytes 9 to 19. Without resealing, a patched header would fail on its checksum and not on the
    // check the test is after.
    uint32_t crc = rarimpl::crc32Of(v.data() + start + 2, size - 2) & 0xFFFF;
    v[start] = uint8_t(crc);
    v[start + 1] = uint8_t(crc >> 8);
}

std::vector<unsigned char> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// A small archive of our own writer: marker 0..6, main header 7..19, first file header at 20.
std::vector<unsigned char> writtenArchive(const std::vector<std::pair<std::string, std::string>>& files,
                                          const char* password = nullptr)
{
    std::vector<RarWriteMember> members;
    for (const auto& [name, text] : files) {
        RarWriteMember m;
        m.name = name;
        // The member keeps a pointer into the caller's string. The loop variable is a reference,
        // so the text outlives the loop; with a copy of each pair the pointers would dangle before
        // rarWriteArchive runs.
        m.data = reinterpret_cast<const unsigned char*>(text.data());
        m.size = text.size();
        // A fixed time keeps the output reproducible. DOS time counts seconds in twos: 9:26:26
        // packs to 0x4B4D and 1 January 2024 to 0x5821, which are the bytes 4d 4b 21 58 in the
        // layout test.
        m.dosTime = rarDosTime(2024, 1, 1, 9, 26, 26);
        members.push_back(m);
    }
    std::vector<unsigned char> out;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that has to return one.
    EXPECT_TRUE(rarWriteArchive(out, members, password));
    return out;
}

} // namespace

TEST(RarFixtures, EveryMemberOfEveryFixtureDecodesToTheExpectedBytes)
{
    for (const FixtureCase& c : fixtureCases()) {
        SCOPED_TRACE(c.archive);
        RarArchive a;
        ASSERT_EQ(rarOpenFile(a, fixture(c.archive).c_str()), RarStatus::Ok) << a.reason;
        // The count catches a lost member, the lookup by name below an unexpected one.
        EXPECT_EQ(fileMemberCount(a), c.members.size());
        for (size_t i = 0; i < a.members.size(); i++) {
            const RarMember& m = a.members[i];
            if (m.directory) continue;
            SCOPED_TRACE(m.name);
            auto expected = c.members.find(m.name);
            ASSERT_NE(expected, c.members.end());
            std::vector<unsigned char> out;
            std::string why;
            ASSERT_EQ(rarExtract(a, i, c.password, out, &why), RarStatus::Ok) << why;
            EXPECT_EQ(sha256(out), expected->second);
        }
        // The same through the sequential walk.
        size_t visited = 0;
        // The walk has to pass over directories: at() throws for a name that is not in the table,
        // and visited must end at the number of files. Returning true asks for the next member.
        rarExtractAll(a, c.password, [&](size_t i, RarStatus st, const std::vector<unsigned char>& bytes) {
            EXPECT_EQ(st, RarStatus::Ok);
            EXPECT_EQ(sha256(bytes), c.members.at(a.members[i].name));
            visited++;
            return true;
        });
        EXPECT_EQ(visited, c.members.size());
    }
}

TEST(RarFixtures, HeaderFieldsAndCommentsAreRead)
{
    RarArchive a;
    ASSERT_EQ(rarOpenFile(a, fixture("rar-more/rar20-password-stored.rar").c_str()), RarStatus::Ok);
    ASSERT_EQ(a.members.size(), 1u);
    const RarMember& m = a.members[0];
    EXPECT_EQ(m.unpSize, 87u);
    EXPECT_EQ(m.packSize, 96u); // padded to the 2.0 cipher's 16-byte blocks
    EXPECT_EQ(m.crc, 0x967e05a2u);
    EXPECT_EQ(m.unpVer, 20);
    EXPECT_EQ(m.method, 0x30);
    EXPECT_TRUE(m.encrypted);

    ASSERT_EQ(rarOpenFile(a, fixture("rar/Rar2.rar").c_str()), RarStatus::Ok);
    size_t directories = 0;
    for (const RarMember& e : a.members) directories += e.directory;
    EXPECT_EQ(directories, 2u);

    for (const char* name : {"rar/rar15-comment.rar", "rar/rar202-comment-nopsw.rar", "rar/rar202-comment-psw.rar"}) {
        ASSERT_EQ(rarOpenFile(a, fixture(name).c_str()), RarStatus::Ok) << name;
        EXPECT_FALSE(a.comment.empty()) << name;
    }
}

TEST(RarFixtures, WrongOrMissingPasswordFailsWithoutBytes)
{
    for (const FixtureCase& c : fixtureCases()) {
        if (!c.password) continue;
        SCOPED_TRACE(c.archive);
        RarArchive a;
        ASSERT_EQ(rarOpenFile(a, fixture(c.archive).c_str()), RarStatus::Ok);
        for (size_t i = 0; i < a.members.size(); i++) {
            std::vector<unsigned char> out;
            // Differs from the right password in the case of one letter. A stored member has no
            // packed stream that could break, so there the data CRC has to expose the wrong key.
            EXPECT_EQ(rarExtract(a, i, "Password", out), RarStatus::BadData);
            EXPECT_TRUE(out.empty());
            // A null and an empty password both count as none, so a caller can tell "ask for a
            // password" from "wrong password or damaged data", which is BadData.
            EXPECT_EQ(rarExtract(a, i, nullptr, out), RarStatus::NeedPassword);
            EXPECT_EQ(rarExtract(a, i, "", out), RarStatus::NeedPassword);
        }
    }
}

TEST(RarCipher, KnownAnswers)
{
    const unsigned char* pw = reinterpret_cast<const unsigned char*>("password");
    rarimpl::Cipher15 c15;
    c15.setKey(pw, 8);
    EXPECT_EQ(c15.k[0], 0xB92A);
    EXPECT_EQ(c15.k[1], 0xCA3D);
    EXPECT_EQ(c15.k[2], 0x0DEA);
    EXPECT_EQ(c15.k[3], 0xD49D);
    // The version 1.5 cipher xors a key stream into the data, so zero bytes come out as the stream
    // itself.
    unsigned char stream[16] = {};
    c15.crypt(stream, 16);
    EXPECT_EQ(hexOf(stream, 16), "43dc9ff02e86dd8868161fa0eda0531e");

    rarimpl::Cipher20 c20;
    c20.setKey(pw, 8);
    EXPECT_EQ(c20.w[0], 0xE916E9B7u);
    EXPECT_EQ(c20.w[1], 0x906709BBu);
    EXPECT_EQ(c20.w[2], 0xB0AF998Bu);
    EXPECT_EQ(c20.w[3], 0x6DEBD1A5u);
    // One checksum over the 256-byte substitution table stands for comparing each entry, and a
    // single swapped pair would change it.
    EXPECT_EQ(rarimpl::crc32Of(c20.sub, 256), 0x280DA311u);
    // Two equal blocks of 16 bytes. The two halves of the result differ, which shows that the key
    // state moves on with each block.
    unsigned char zeros[32] = {};
    c20.encrypt(zeros, 32);
    EXPECT_EQ(hexOf(zeros, 32), "167eb42e28bf40dbce19d3ec2d07d7736e0797c7671e4a7913ef23cc63a0e630");
    // Encrypting has changed the key state, so the key must be set afresh before decrypting;
    // otherwise the first block would meet the state left after the second.
    c20.setKey(pw, 8);
    c20.decrypt(zeros, 32);
    EXPECT_EQ(hexOf(zeros, 32), std::string(64, '0'));

    c20.setKey(reinterpret_cast<const unsigned char*>("abc"), 3); // odd length reads the zero after it
    EXPECT_EQ(c20.w[0], 0xF4A1F9D3u);
    EXPECT_EQ(c20.w[3], 0xABE70817u);
    unsigned char block[16] = {};
    c20.encrypt(block, 16);
    EXPECT_EQ(hexOf(block, 16), "0f84779a0fa79cce2d8056f102fea21d");
}

TEST(RarWriter, StoredMemberHasTheExactLayoutAndIsDeterministic)
{
    std::vector<unsigned char> a = writtenArchive({{"A.TXT", "hi\n"}});
    // The marker takes 7 bytes. In the main header that follows, the checksum is cf90, the type
    // 73, the flags 0000 and the size 0d00, low byte first, so 13; the file header therefore
    // starts at 7 + 13 = 20.
    EXPECT_EQ(hexOf(a.data(), 20), "526172211a0700" "cf907300000d00000000000000");
    // Header of the 3-byte member "A.TXT", then its data, then the end block.
    EXPECT_EQ(hexOf(a.data() + 20, 37 + 3),
              "be217400802500" "03000000" "03000000" "00" "7a7a6fed" "4d4b2158" "14" "30" "0500" "20000000"
              "412e545854" "68690a");
    EXPECT_EQ(hexOf(a.data() + 60, a.size() - 60), "c43d7b00400700");
    // The same input must give the same bytes, with a password too, so the writer can't mix in the
    // current time or a random salt.
    EXPECT_EQ(writtenArchive({{"A.TXT", "hi\n"}}), a);
    EXPECT_EQ(writtenArchive({{"A.TXT", "hi\n"}}, "pw"), writtenArchive({{"A.TXT", "hi\n"}}, "pw"));

    std::vector<unsigned char> out;
    std::vector<RarWriteMember> bad(1);
    bad[0].name = "";
    EXPECT_FALSE(rarWriteArchive(out, bad, nullptr));
    // A refused member list leaves no half-written archive behind.
    EXPECT_TRUE(out.empty());
}

TEST(RarWriter, ReadsBackPlainAndEncrypted)
{
    std::string big(70000, '\0');
    // The product is taken in 64 bits and the cast keeps bits 13 to 20 of it, a repeatable mix of
    // byte values. At 70000 bytes the size does not fit in 16 bits, so a length cut to two bytes
    // would show.
    for (size_t i = 0; i < big.size(); i++) big[i] = char((i * 2654435761u) >> 13);
    // The sizes sit around the cipher's 16-byte block: nothing, one byte that needs padding,
    // exactly one block, and many blocks. The last name has a character outside ASCII.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.txt", ""}, {"one", "x"}, {"sixteen.bin", std::string(16, 'q')}, {"big.bin", big}, {"naïve.txt", "utf8"}};
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // let it be deduced. The passwords have 12, 1 and 20 characters.
    for (const char* password : {(const char*)nullptr, "mapletrunk42", "x", "0123456789abcdef0123"}) {
        SCOPED_TRACE(password ? password : "(none)");
        std::vector<unsigned char> bytes = writtenArchive(files, password);
        RarArchive a;
        ASSERT_EQ(rarOpenMemory(a, bytes.data(), bytes.size()), RarStatus::Ok) << a.reason;
        ASSERT_EQ(a.members.size(), files.size());
        for (size_t i = 0; i < files.size(); i++) {
            EXPECT_EQ(a.members[i].name, files[i].first);
            EXPECT_EQ(a.members[i].encrypted, password != nullptr);
            std::vector<unsigned char> out;
            ASSERT_EQ(rarExtract(a, i, password, out), RarStatus::Ok);
            // Comparing the whole vector also checks that the padding of an encrypted member is
            // cut off: "x" must come back as one byte, not sixteen.
            EXPECT_EQ(out, bytesOf(files[i].second));
        }
    }
}

// Every prefix that ends inside a header or inside member data is refused as damaged; one that
// ends exactly between blocks is a shorter, valid archive.
TEST(RarBadInput, TruncatedAtEveryHeaderBoundary)
{
    for (const FixtureCase& c : fixtureCases()) {
        SCOPED_TRACE(c.archive);
        std::vector<unsigned char> whole = readFile(fixture(c.archive));
        RarArchive full;
        ASSERT_EQ(rarOpenMemory(full, whole.data(), whole.size()), RarStatus::Ok);
        // Marker, then the main header (with its comment), then file headers and data.
        size_t mainEnd = 7 + (whole[12] | (whole[13] << 8));
        // The main header starts at 7 and has its size in its bytes 5 and 6, hence 12 and 13 of
        // the file. An archive cut right behind it is valid and has no members, so mainEnd is the
        // first boundary.
        std::vector<size_t> boundaries = {mainEnd}, inside;
        for (size_t cut = 0; cut < mainEnd; cut++) inside.push_back(cut);
        size_t prevEnd = mainEnd;
        for (size_t i = 0; i < full.members.size(); i++) {
            const RarMember& m = full.members[i];
            // Takes each header to start where the data before it ended, so a fixture with some
            // other block between two members would not fit this walk.
            size_t headerStart = prevEnd;
            for (size_t cut = headerStart + 1; cut < m.dataOffset; cut++) inside.push_back(cut);
            boundaries.push_back(headerStart);
            // Without data, dataOffset is already the next boundary and dataOffset + 1 lies beyond
            // it. With data, one byte in and one byte short are tried. Packed data of a single
            // byte would make the first of these a boundary, so the fixtures need at least two
            // bytes per member that has data.
            if (m.packSize) {
                inside.push_back(size_t(m.dataOffset) + 1);
                inside.push_back(size_t(m.dataOffset + m.packSize) - 1);
            }
            prevEnd = size_t(m.dataOffset + m.packSize);
        }
        for (size_t cut : inside) {
            RarArchive a;
            RarStatus st = rarOpenMemory(a, whole.data(), cut);
            // Fewer than 7 bytes can't hold the marker, so the input is not recognised as an
            // archive. From 7 on it is recognised but incomplete, even when the marker stands
            // alone.
            if (cut < 7) {
                EXPECT_EQ(st, RarStatus::NotArchive) << "cut " << cut;
            } else {
                EXPECT_EQ(st, RarStatus::Damaged) << "cut " << cut;
            }
        }
        for (size_t cut : boundaries) {
            RarArchive a;
            ASSERT_EQ(rarOpenMemory(a, whole.data(), cut), RarStatus::Ok) << "cut " << cut;
            ASSERT_LE(a.members.size(), full.members.size());
            for (size_t i = 0; i < a.members.size(); i++) EXPECT_EQ(a.members[i].name, full.members[i].name);
        }
    }
}

// Any single flipped byte is noticed (header CRC, data CRC, corrupt stream) or harmless; a
// member is never handed on with wrong bytes.
TEST(RarBadInput, FlippedBytesNeverGiveWrongBytes)
{
    for (const char* name : {"rar/rar15-comment.rar", "rar/rar202-comment-psw.rar", "rar-more/rar15-password-compressed.rar",
                             "rar-more/rar20-password-compressed.rar", "rar-more/rar2-unix-owner.rar",
                             "rar-more/rar15-password-stored.rar"}) {
        SCOPED_TRACE(name);
        std::vector<unsigned char> whole = readFile(fixture(name));
        RarArchive good;
        ASSERT_EQ(rarOpenMemory(good, whole.data(), whole.size()), RarStatus::Ok);
        std::map<std::string, std::vector<unsigned char>> expected;
        // The map entry is created by the [] and filled by rarExtract directly. The password is
        // passed for unencrypted fixtures too and must be ignored there.
        for (size_t i = 0; i < good.members.size(); i++)
            ASSERT_EQ(rarExtract(good, i, "password", expected[good.members[i].name]), RarStatus::Ok);
        for (size_t pos = 0; pos < whole.size(); pos++) {
            // Flips the lowest bit, the highest bit or the whole byte: 0x52 becomes 0x53, 0xD2 or
            // 0xAD.
            for (unsigned char mask : {0x01, 0x80, 0xFF}) {
                std::vector<unsigned char> bad = whole;
                bad[pos] ^= mask;
                RarArchive a;
                // A refusal is a good outcome, here and at rarExtract below; the test judges
                // members that are still reported as Ok.
                if (rarOpenMemory(a, bad.data(), bad.size()) != RarStatus::Ok) continue;
                for (size_t i = 0; i < a.members.size(); i++) {
                    std::vector<unsigned char> out;
                    if (rarExtract(a, i, "password", out) != RarStatus::Ok) continue;
                    auto e = expected.find(a.members[i].name);
                    // A damaged name must not come through either: under an Ok status it would
                    // have no entry in the map.
                    ASSERT_NE(e, expected.end()) << "byte " << pos;
                    EXPECT_EQ(out, e->second) << "byte " << pos << " mask " << int(mask);
                }
            }
        }
    }
}

TEST(RarBadInput, LaterFormatsAreRefusedWithAReason)
{
    std::vector<unsigned char> base = writtenArchive({{"a.bin", "some bytes"}});
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        // True where the archive as a whole can't be read; false where it opens and lists its
        // member, and the refusal waits until that member is extracted.
        bool refusedAtOpen;
    };
    std::vector<Case> cases;
    // Shares its first six bytes with the marker our writer puts out and differs in the seventh,
    // 01 instead of 00. It must be reported as Unsupported, not as something that is no archive.
    std::vector<unsigned char> rar5 = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00, 0x33, 0x92, 0xB5, 0xE5, 0x0A, 0x01};
    cases.push_back({"RAR 5 marker", rar5, true});
    cases.push_back({"RAR 1.4 marker", {0x52, 0x45, 0x7E, 0x5E, 0, 0, 0, 0}, true});
    std::vector<unsigned char> encryptedHeaders = base;
    // The main header starts at 7 and its flags at offset 3, so byte 10 is their low byte.
    encryptedHeaders[10] |= 0x80; // main header flags
    resealHeader(encryptedHeaders, 7, 13);
    cases.push_back({"encrypted headers", encryptedHeaders, true});
    std::vector<unsigned char> v29 = base;
    v29[20 + 24] = 29;   // UNP_VER
    v29[20 + 25] = 0x33; // METHOD normal
    // The header is 32 fixed bytes plus the 5 of "a.bin".
    resealHeader(v29, 20, 32 + 5);
    cases.push_back({"unpack version 29", v29, false});
    std::vector<unsigned char> aes = base;
    aes[20 + 24] = 29;
    aes[20 + 3] |= 0x04; // encrypted, so AES
    resealHeader(aes, 20, 32 + 5);
    cases.push_back({"AES member", aes, false});
    std::vector<unsigned char> method = base;
    method[20 + 25] = 0x39; // named in hex, as the header has it
    resealHeader(method, 20, 32 + 5);
    cases.push_back({"unknown method", method, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RarArchive a;
        RarStatus st = rarOpenMemory(a, c.bytes.data(), c.bytes.size());
        if (c.refusedAtOpen) {
            EXPECT_EQ(st, RarStatus::Unsupported);
            EXPECT_FALSE(a.reason.empty());
            continue;
        }
        ASSERT_EQ(st, RarStatus::Ok);
        std::vector<unsigned char> out;
        std::string why;
        // The password is there for the encrypted case: without one, NeedPassword could hide the
        // answer that the format is not supported.
        EXPECT_EQ(rarExtract(a, 0, "pw", out, &why), RarStatus::Unsupported);
        EXPECT_FALSE(why.empty());
        if (std::string(c.what) == "unknown method") {
            EXPECT_EQ(why, "unknown method 0x39");
        }
    }
}

TEST(RarBadInput, HostileSizesAreRefusedWithoutTheirAllocation)
{
    std::vector<unsigned char> base = writtenArchive({{"a.bin", "some bytes"}});
    // Writes a 32-bit field low byte first. The positions below are absolute, the header's start
    // 20 plus the field's offset: packed size 20 + 7 = 27, unpacked size 20 + 11 = 31, method 20 +
    // 25 = 45.
    auto patch32 = [](std::vector<unsigned char>& v, size_t at, uint32_t x) {
        for (int i = 0; i < 4; i++) v[at + i] = uint8_t(x >> (8 * i));
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        // The extract status counts when open is Ok; in the other rows it is a filler, since the
        // loop goes on before using it.
        RarStatus open, extract;
    };
    std::vector<Case> cases;
    std::vector<unsigned char> v = base;
    // Data starts at 57, and 57 + 0xFFFFFFF0 wraps to 41 in 32 bits, which would look like a place
    // inside the file. The end must be computed in a wider type to be found out of range.
    patch32(v, 27, 0xFFFFFFF0u); // PACK_SIZE past the end
    resealHeader(v, 20, 37);
    cases.push_back({"pack size past the end", v, RarStatus::Damaged, RarStatus::Ok});
    v = base;
    // Opening succeeds because the unpacked size says nothing about where blocks lie in the file;
    // the limit applies when the member is extracted.
    patch32(v, 31, 0xFFFFFFFFu); // UNP_SIZE 4 GiB of a stored member
    resealHeader(v, 20, 37);
    cases.push_back({"stored 4 GiB", v, RarStatus::Ok, RarStatus::TooLarge});
    v = base;
    // One byte below 1 GiB, so the limit does not stop it. A stored member's sizes have to agree,
    // and 10 bytes can't fill it.
    patch32(v, 31, 0x3FFFFFFFu); // just under the limit, but only 10 bytes stored
    resealHeader(v, 20, 37);
    cases.push_back({"stored 1 GiB from 10 bytes", v, RarStatus::Ok, RarStatus::BadData});
    v = base;
    patch32(v, 31, 0x3FFFFFFFu);
    v[45] = 0x35; // compressed: the stream runs dry long before
    resealHeader(v, 20, 37);
    cases.push_back({"packed 1 GiB from 10 bytes", v, RarStatus::Ok, RarStatus::BadData});
    v = base;
    // Not resealed, and neither is the next case: the size field decides how far the checksum
    // reaches, and resealing 65535 bytes would run past the end of this small vector.
    v[25] = 6; // HEAD_SIZE below 7
    cases.push_back({"header size 6", v, RarStatus::Damaged, RarStatus::Ok});
    v = base;
    v[25] = 0xFF, v[26] = 0xFF; // HEAD_SIZE past the end
    cases.push_back({"header size 65535", v, RarStatus::Damaged, RarStatus::Ok});
    v = base;
    // Resealed with the true size of 37, so the checksum holds and the name length itself has to
    // be found impossible.
    v[46] = 0xFF, v[47] = 0xFF; // NAME_SIZE past the header
    resealHeader(v, 20, 37);
    cases.push_back({"name size 65535", v, RarStatus::Damaged, RarStatus::Ok});
    v = base;
    // Flag 0x0100, in the high byte at offset 4. The two high words would take offsets 32 to 39,
    // but the header ends at 37.
    v[24] |= 0x01; // 64-bit sizes flag without room for them in a 37-byte header: high words from the name
    resealHeader(v, 20, 37);
    cases.push_back({"64-bit sizes in a short header", v, RarStatus::Damaged, RarStatus::Ok});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RarArchive a;
        ASSERT_EQ(rarOpenMemory(a, c.bytes.data(), c.bytes.size()), c.open) << a.reason;
        if (c.open != RarStatus::Ok) continue;
        std::vector<unsigned char> out;
        EXPECT_EQ(rarExtract(a, 0, nullptr, out), c.extract);
        EXPECT_TRUE(out.empty());
    }
}

TEST(RarBadInput, NamesWithPathPartsAreKeptAsStoredAndFoundOnlyExactly)
{
    // The reader hands on "..", a leading slash and folder parts without resolving or stripping
    // them, so code that turns names into paths must deal with them itself.
    std::vector<unsigned char> bytes = writtenArchive({{"../up.txt", "a"}, {"sub\\x.txt", "b"}, {"/abs", "c"}});
    RarArchive a;
    ASSERT_EQ(rarOpenMemory(a, bytes.data(), bytes.size()), RarStatus::Ok);
    EXPECT_EQ(rarFindMember(a, "../up.txt"), 0);
    EXPECT_EQ(rarFindMember(a, "sub/x.txt"), 1); // DOS host: '\' is the separator
    // A lookup by the last part alone finds nothing; the result is the member's index or -1.
    EXPECT_EQ(rarFindMember(a, "up.txt"), -1);
    EXPECT_EQ(rarFindMember(a, "x.txt"), -1);
    EXPECT_EQ(rarFindMember(a, "abs"), -1);
}

namespace {

// MSB-first bit writer for hand-made version-20 streams.
struct BitWriter {
    std::vector<unsigned char> bytes;
    // Bits taken in the last byte. Starting at 8, as if a byte were full, makes the first put
    // append one.
    int used = 8;
    // Writes the low `count` bits of value, highest first, and ignores those above. On an empty
    // writer put(5, 4) sends 0101 and leaves the byte 0x50 with used at 4. Unfilled bits at the
    // end stay zero.
    void put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; i--) {
            if (used == 8) bytes.push_back(0), used = 0;
            if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> used);
            used++;
        }
    }
};

// A table block giving every main symbol 9 bits, every distance symbol 6 and every length
// symbol 5, so symbol k's code is simply k in that many bits.
void putFlatTables(BitWriter& w)
{
    // With no old lengths to add to, each level sent below is the code length itself.
    w.put(0, 2); // LZ mode, old lengths not kept
    for (int i = 0; i < 19; i++) w.put(5, 4); // level code: symbol i = code i, 5 bits
    // The 9 is a level symbol, sent in its own 5-bit code. Equal lengths get their codes in symbol
    // order, and 298 symbols fit in 9 bits, 48 in 6 and 28 in 5. The order main, distance, length
    // is fixed by the format. The block takes 1948 bits, so the data after it starts in the middle
    // of a byte.
    for (int i = 0; i < 298; i++) w.put(9, 5);
    for (int i = 0; i < 48; i++) w.put(6, 5);
    for (int i = 0; i < 28; i++) w.put(5, 5);
}

// Turns member `index` of an archive of our writer into a packed (method 0x33) member of
// `unpSize` bytes with the given CRC, solid or not.
void makePacked(std::vector<unsigned char>& v, size_t headerAt, uint32_t unpSize, uint32_t crc, bool solid)
{
    // The packed size stays as it is, because the writer has stored the finished bit stream as the
    // member's data. Size and CRC describe the decoded text. The version also stays at the
    // writer's 20, which picks the version-20 decoder.
    for (int i = 0; i < 4; i++) v[headerAt + 11 + i] = uint8_t(unpSize >> (8 * i));
    for (int i = 0; i < 4; i++) v[headerAt + 16 + i] = uint8_t(crc >> (8 * i));
    v[headerAt + 25] = 0x33;
    if (solid) v[headerAt + 3] |= 0x10;
    size_t headSize = v[headerAt + 5] | (v[headerAt + 6] << 8);
    // Must come last, since the checksum covers the fields patched above.
    resealHeader(v, headerAt, headSize);
}

} // namespace

// A solid member starts from the window, codes and distances its predecessor left; decoding it
// alone decodes the member before it first. Without the solid flag its match reaches before the
// start of its data, which is refused.
TEST(RarSolid, SecondMemberUsesTheFirstMembersWindowAndTables)
{
    const std::string first = "hello world";
    BitWriter a;
    putFlatTables(a);
    for (char c : first) a.put(uint8_t(c), 9);
    BitWriter b; // no table block: a solid member keeps the tables
    // The window holds the 11 bytes of "hello world". Going back 11 reaches its first byte,
    // copying 5 gives "hello", and the literal adds the '!'.
    b.put(270 + 2, 9); // length base 2 + 3 = 5, no extra bits
    b.put(6, 6);       // distance base 8 + 1, 2 extra bits
    b.put(2, 2);       // = 11: back to the 'h'
    b.put('!', 9);
    const std::string second = "hello!";

    std::string packedA(a.bytes.begin(), a.bytes.end()), packedB(b.bytes.begin(), b.bytes.end());
    for (bool solid : {true, false}) {
        SCOPED_TRACE(solid ? "solid" : "not solid");
        std::vector<unsigned char> v = writtenArchive({{"a.txt", packedA}, {"b.txt", packedB}});
        // Two headers lie apart by 32 fixed bytes, the 5 of "a.txt" and the first member's data.
        // makePacked changes bytes in place and moves nothing, so the position holds for both
        // calls.
        size_t headerB = 20 + 32 + 5 + packedA.size();
        makePacked(v, 20, uint32_t(first.size()), rarimpl::crc32Of(bytesOf(first).data(), first.size()), false);
        makePacked(v, headerB, uint32_t(second.size()), rarimpl::crc32Of(bytesOf(second).data(), second.size()), solid);
        RarArchive arc;
        ASSERT_EQ(rarOpenMemory(arc, v.data(), v.size()), RarStatus::Ok) << arc.reason;
        ASSERT_EQ(arc.members.size(), 2u);
        EXPECT_EQ(arc.members[1].solid, solid);
        std::vector<unsigned char> out;
        ASSERT_EQ(rarExtract(arc, 0, nullptr, out), RarStatus::Ok);
        EXPECT_EQ(out, bytesOf(first));
        if (solid) {
            // Asks for the second member by itself; the walk below has to give the same bytes
            // while carrying the decoder's state from one member to the next.
            ASSERT_EQ(rarExtract(arc, 1, nullptr, out), RarStatus::Ok);
            EXPECT_EQ(out, bytesOf(second));
            std::vector<std::string> seen;
            rarExtractAll(arc, nullptr, [&](size_t, RarStatus st, const std::vector<unsigned char>& bytes) {
                EXPECT_EQ(st, RarStatus::Ok);
                seen.emplace_back(bytes.begin(), bytes.end());
                return true;
            });
            EXPECT_EQ(seen, (std::vector<std::string>{first, second}));
        } else {
            // The same bytes with the flag cleared: the member has no earlier window or tables to
            // build on.
            EXPECT_EQ(rarExtract(arc, 1, nullptr, out), RarStatus::BadData);
        }
    }
}

// Symbol 256 repeats the last match; before any match there is none, and like the version-15
// decoder the version-20 one copies nothing then instead of calling the data corrupt.
TEST(RarUnpack20, RepeatOfTheLastMatchBeforeAnyMatchCopiesNothing)
{
    struct Case {
        const char* what;
        std::vector<int> symbols; // main symbols; 270 is followed by distance symbol 1 (distance 2)
        std::string expected;
    };
    // In the last case "ab" is followed by a match of length 3 at distance 2. It overlaps its own
    // output and gives "ababa"; the repeat copies "bab" from the same distance, which makes
    // "abababab".
    const Case cases[] = {
        {"256 first", {256, 'a', 'b'}, "ab"},
        {"256 twice between literals", {'a', 256, 256, 'b'}, "ab"},
        {"256 after a match repeats it", {'a', 'b', 270, 256}, "abababab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitWriter w;
        putFlatTables(w);
        for (int s : c.symbols) {
            w.put(uint32_t(s), 9);
            if (s == 270) w.put(1, 6); // length 3, distance base 1 + 1, no extra bits
        }
        std::string packed(w.bytes.begin(), w.bytes.end());
        std::vector<unsigned char> v = writtenArchive({{"x.txt", packed}});
        // The size is that of the expected text, so a 256 that copied even one byte in the first
        // two cases would upset the size or the CRC.
        makePacked(v, 20, uint32_t(c.expected.size()),
                   rarimpl::crc32Of(bytesOf(c.expected).data(), c.expected.size()), false);
        RarArchive arc;
        ASSERT_EQ(rarOpenMemory(arc, v.data(), v.size()), RarStatus::Ok) << arc.reason;
        std::vector<unsigned char> out;
        std::string why;
        ASSERT_EQ(rarExtract(arc, 0, nullptr, out, &why), RarStatus::Ok) << why;
        EXPECT_EQ(out, bytesOf(c.expected));
    }
}

// Version 1.5 file headers carry no solid flag: in a solid archive every file after the first
// file continues the run, directories never.
TEST(RarSolid, Version15FilesAfterTheFirstFileAreSolid)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"dir", ""}, {"a.txt", "A"}, {"b.txt", "B"}, {"sub", ""}, {"c.txt", "C"}};
    for (bool solidArchive : {true, false}) {
        SCOPED_TRACE(solidArchive ? "solid archive" : "plain archive");
        std::vector<unsigned char> v = writtenArchive(files);
        // The solid flag of the whole archive, in the main header's flags.
        if (solidArchive) v[10] |= 0x08;
        resealHeader(v, 7, 13);
        size_t at = 20;
        for (const auto& [name, text] : files) {
            // Names differ in length, so each header tells its own size: "dir" gives 32 + 3 = 35
            // and the next header is at 55; "a.txt" gives 37 plus one byte of data, so the one
            // after is at 93.
            size_t headSize = v[at + 5] | (v[at + 6] << 8);
            v[at + 24] = 15;                          // unpack version 1.5
            if (text.empty()) v[at + 28] = 0x10;      // DOS directory attribute
            resealHeader(v, at, headSize);
            at += headSize + text.size();
        }
        RarArchive arc;
        ASSERT_EQ(rarOpenMemory(arc, v.data(), v.size()), RarStatus::Ok) << arc.reason;
        std::vector<bool> solid;
        for (const RarMember& m : arc.members) solid.push_back(m.solid);
        // "a.txt" has a directory before it but no file, so it starts the run. "c.txt" continues
        // it across the directory "sub".
        EXPECT_EQ(solid, (std::vector<bool>{false, false, solidArchive, false, solidArchive}));
        std::vector<unsigned char> out;
        ASSERT_EQ(rarExtract(arc, 4, nullptr, out), RarStatus::Ok);
        EXPECT_EQ(out, bytesOf("C"));
    }
}

// Only regular files are read, and only up to the size limit, which is checked before the
// archive is allocated; nothing here may block (a FIFO without a writer) or abort (/dev/zero).
TEST(RarBadInput, OpenFileReadsRegularFilesWithinTheLimitOnly)
{
    const std::string dir = ::testing::TempDir() + "rovoza-rar-open";
    // The result is not checked, as the folder may be left from an earlier run. A leftover FIFO is
    // removed below, because mkfifo fails when the name exists.
    mkdir(dir.c_str(), 0700);
    const std::string fifo = dir + "/fifo.rar", small = dir + "/small.rar";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<unsigned char> bytes = writtenArchive({{"a.txt", "some bytes"}});
    FILE* f = std::fopen(small.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    struct Case {
        const char* what;
        std::string path;
        uint64_t limit;
        RarStatus status;
    };
    // The limits are copied here, before the loop changes the global one. A file of exactly the
    // limit is accepted, one byte more is TooLarge. /dev/zero must fail for its kind, since a
    // device reports no useful size to hold against a limit.
    const Case cases[] = {
        {"regular file", small, rarArchiveSizeLimit, RarStatus::Ok},
        {"regular file at the limit", small, bytes.size(), RarStatus::Ok},
        {"regular file over the limit", small, bytes.size() - 1, RarStatus::TooLarge},
        {"device of endless zeros", "/dev/zero", rarArchiveSizeLimit, RarStatus::OpenFailed},
        {"FIFO without a writer", fifo, rarArchiveSizeLimit, RarStatus::OpenFailed},
        {"directory", dir, rarArchiveSizeLimit, RarStatus::OpenFailed},
        {"missing file", dir + "/none.rar", rarArchiveSizeLimit, RarStatus::OpenFailed},
    };
    const uint64_t limit = rarArchiveSizeLimit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit is a global that other tests share. The loop uses EXPECT, which does not leave
        // the function, so the old value is put back below even after a failure.
        rarArchiveSizeLimit = c.limit;
        RarArchive a;
        EXPECT_EQ(rarOpenFile(a, c.path.c_str()), c.status) << a.reason;
        // A reason is given exactly when opening fails.
        EXPECT_EQ(a.reason.empty(), c.status == RarStatus::Ok) << a.reason;
        EXPECT_EQ(a.members.size(), c.status == RarStatus::Ok ? 1u : 0u);
    }
    rarArchiveSizeLimit = limit;
    // The files go first, since rmdir removes an empty folder only.
    unlink(fifo.c_str());
    unlink(small.c_str());
    rmdir(dir.c_str());
}
