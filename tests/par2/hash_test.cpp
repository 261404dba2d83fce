/*
 * Checks the MD5 and CRC-32 routines against known digests, both in one call and fed one byte per
 * call, and checks that a copied MD5 state finishes on its own and that adding zeros by count
 * matches adding written zero bytes.
 */
#include "common/crc32.h"
#include "common/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Two lowercase hex digits per byte, so a 16-byte digest becomes the 32-character form the tables
// use; the 3-byte buffer leaves room for snprintf's terminator.
std::string hex(const Md5Digest& digest)
{
    std::string text;
    char pair[3];
    for (uint8_t byte : digest.bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

struct Md5Row {
    const char* input;
    const char* digest;
};

class Md5Vectors : public ::testing::TestWithParam<Md5Row> {};

TEST_P(Md5Vectors, MatchTheKnownDigestWholeAndInPieces)
{
    const std::string input = GetParam().input;
    EXPECT_EQ(hex(md5Of(input.data(), input.size())), GetParam().digest);
    Md5Hash hash;
    startMd5(hash);
    for (char c : input)
        addToMd5(hash, &c, 1);
    EXPECT_EQ(hex(finishMd5(hash)), GetParam().digest);
}

// The test vectors of RFC 1321.
INSTANTIATE_TEST_SUITE_P(Rfc1321, Md5Vectors,
                         ::testing::Values(Md5Row{"", "d41d8cd98f00b204e9800998ecf8427e"},
                                           Md5Row{"a", "0cc175b9c0f1b6a831c399e269772661"},
                                           Md5Row{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                                           Md5Row{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                                           Md5Row{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"}));

TEST(Md5Copy, FinishesThePrefixWhileTheOriginalGoesOn)
{
    Md5Hash hash;
    startMd5(hash);
    addToMd5(hash, "message ", 8);
    Md5Hash prefix;
    // The copy holds the state after "message ", so finishing it must equal the digest of those 8
    // bytes while the original still reaches the digest of "message digest".
    copyMd5(hash, prefix);
    addToMd5(hash, "digest", 6);
    EXPECT_EQ(hex(finishMd5(prefix)), hex(md5Of("message ", 8)));
    EXPECT_EQ(hex(finishMd5(hash)), "f96b697d7cb7938d525a2f31aaf161d0");
}

struct CrcRow {
    const char* input;
    uint32_t crc;
};

class Crc32Vectors : public ::testing::TestWithParam<CrcRow> {};

TEST_P(Crc32Vectors, MatchZlibsPolynomialWholeAndInPieces)
{
    const std::string input = GetParam().input;
    // A start of 0 stands for no bytes yet, as the empty row confirms; feeding each result back in
    // continues the same CRC.
    EXPECT_EQ(addToCrc32(0, input.data(), input.size()), GetParam().crc);
    uint32_t crc = 0;
    for (char c : input)
        crc = addToCrc32(crc, &c, 1);
    EXPECT_EQ(crc, GetParam().crc);
}

INSTANTIATE_TEST_SUITE_P(Known, Crc32Vectors,
                         ::testing::Values(CrcRow{"", 0}, CrcRow{"a", 0xE8B7BE43u}, CrcRow{"123456789", 0xCBF43926u},
                                           CrcRow{"The quick brown fox jumps over the lazy dog", 0x414FA339u}));

TEST(Crc32Zeros, EqualTheCrcOfWrittenZeros)
{
    for (uint64_t count : {0u, 1u, 4095u, 4096u, 10000u}) {
        const std::string zeros(count, '\0');
        // The prefix "ab" makes the starting CRC nonzero, so the zero extension starts from a real
        // state; the count goes into any failure message.
        EXPECT_EQ(addZerosToCrc32(addToCrc32(0, "ab", 2), count),
                  addToCrc32(addToCrc32(0, "ab", 2), zeros.data(), count))
            << count;
    }
}

}  // namespace
