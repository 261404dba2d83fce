// Our GF(2^16) held against outside judges (Linux only): Debian's gf-complete, whose w=16
// field uses the same polynomial, and the recovery slices that par2cmdline writes.
#include "engine/par2/gf16.h"
#include "engine/par2/gf16_matrix.h"
#include "engine/par2/gf16_region.h"
#include "support/test_files.h"

extern "C" {
#include <gf_complete.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

class GfComplete : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(gf_init_easy(&field, 16), 0); }
    void TearDown() override { gf_free(&field, 0); }
    uint16_t multiply(uint16_t a, uint16_t b) { return uint16_t(field.multiply.w32(&field, a, b)); }
    gf_t field{};
};

TEST_F(GfComplete, MultiplyAgreesForEveryFactorOfSomeValues)
{
    for (uint32_t a = 0; a <= 0xFFFF; ++a) {
        for (uint16_t b : {1, 2, 0x100B, 0x8000, 0xBEEF}) {
            ASSERT_EQ(gf16Multiply(uint16_t(a), b), multiply(uint16_t(a), b)) << a << " * " << b;
        }
    }
}

// gf-complete wants source and destination equally aligned; ours takes any alignment and is
// checked for that against the reference of gf16_region_test.cpp.
TEST_F(GfComplete, EveryKernelAgreesWithItsRegionMultiplyForManyFactorsAndLengths)
{
    std::mt19937 random(23);
    std::vector<uint8_t> source(8192);
    for (uint8_t& byte : source) {
        byte = static_cast<uint8_t>(random());
    }
    std::vector<Gf16Kernel> kernels{Gf16Kernel::Scalar};
    if (gf16KernelAvailable(Gf16Kernel::Ssse3)) {
        kernels.push_back(Gf16Kernel::Ssse3);
    }
    for (int trial = 0; trial < 400; ++trial) {
        const auto factor = static_cast<uint16_t>(random());
        const size_t length = 2 * (random() % 4000) + 2;  // most not a multiple of 16 or 32
        const size_t offset = 2 * (random() % 8);
        std::vector<uint8_t> expected(source.size(), 0x5A);
        field.multiply_region.w32(&field, source.data() + offset, expected.data() + offset, factor, int(length), 1);
        for (Gf16Kernel kernel : kernels) {
            std::vector<uint8_t> actual(source.size(), 0x5A);
            gf16MultiplyAddWith(kernel, actual.data() + offset, source.data() + offset, length,
                                gf16PrepareFactor(factor));
            ASSERT_EQ(actual, expected) << gf16KernelName(kernel) << ", factor " << factor << ", length " << length;
        }
    }
}

// The packets of a .par2 file that this test reads, by their type's last eight bytes.
struct Par2Packets {
    uint64_t sliceSize = 0;
    std::vector<std::string> fileIds;                // Main's order
    std::map<std::string, std::string> fileNames;    // by file ID
    std::map<uint32_t, std::string> recoverySlices;  // by exponent
};

uint64_t readU64(const std::string& bytes, size_t at)
{
    uint64_t value = 0;
    for (int k = 7; k >= 0; --k) {
        value = (value << 8) | uint8_t(bytes[at + k]);
    }
    return value;
}

void takePacket(const std::string& type, const std::string& body, Par2Packets& packets)
{
    if (type == std::string("PAR 2.0\0Main\0\0\0\0", 16)) {
        packets.sliceSize = readU64(body, 0);
        const uint32_t recoverable = uint32_t(readU64(body, 8) & 0xFFFFFFFF);
        packets.fileIds.clear();  // every file of the set holds a copy
        for (uint32_t f = 0; f < recoverable; ++f) {
            packets.fileIds.push_back(body.substr(12 + 16 * f, 16));
        }
    } else if (type == std::string("PAR 2.0\0FileDesc", 16)) {
        const std::string name = body.substr(56);
        packets.fileNames[body.substr(0, 16)] = name.substr(0, name.find('\0'));
    } else if (type == std::string("PAR 2.0\0RecvSlic", 16)) {
        packets.recoverySlices[uint32_t(readU64(body, 0) & 0xFFFFFFFF)] = body.substr(4);
    }
}

void readPackets(const std::string& file, Par2Packets& packets)
{
    const std::string bytes = readFile(file);
    size_t at = 0;
    while (at + 64 <= bytes.size() && bytes.compare(at, 8, std::string("PAR2\0PKT", 8)) == 0) {
        const uint64_t length = readU64(bytes, at + 8);
        ASSERT_TRUE(length >= 64 && at + length <= bytes.size()) << file;
        takePacket(bytes.substr(at + 48, 16), bytes.substr(at + 64, length - 64), packets);
        at += length;
    }
    ASSERT_EQ(at, bytes.size()) << file << " holds something that is not a packet";
}

// The input slices of the set in Main's order: each file cut into slices, the last one of
// a file short (its zero padding is left to the arithmetic).
std::vector<std::string> inputSlices(const TempDir& dir, const Par2Packets& packets, const std::string& fileName,
                                     std::vector<int32_t>& slicesOfFile)
{
    std::vector<std::string> slices;
    for (const std::string& id : packets.fileIds) {
        const std::string content = readFile(dir.path(packets.fileNames.at(id)));
        for (size_t at = 0; at < content.size(); at += packets.sliceSize) {
            if (packets.fileNames.at(id) == fileName) {
                slicesOfFile.push_back(int32_t(slices.size()));
            }
            slices.push_back(content.substr(at, packets.sliceSize));
        }
    }
    return slices;
}

const uint8_t* bytesOf(const std::string& text, size_t offset = 0)
{
    return reinterpret_cast<const uint8_t*>(text.data() + offset);
}

// Stripes of 256 bytes, as the writer and the rebuild go through slices.
constexpr size_t stripeSize = 256;

// Our recovery slices of `exponents`, made as the writer makes them: stripe by stripe, the
// end of a file zero-padded.
std::vector<std::string> ourRecoverySlices(const std::vector<std::string>& inputs, size_t sliceSize,
                                           const std::vector<uint32_t>& exponents)
{
    std::vector<std::string> slices(exponents.size(), std::string(sliceSize, '\0'));
    for (size_t offset = 0; offset < sliceSize; offset += stripeSize) {
        std::vector<uint8_t*> stripes;
        for (std::string& slice : slices) {
            stripes.push_back(reinterpret_cast<uint8_t*>(slice.data() + offset));
        }
        const size_t length = std::min(stripeSize, sliceSize - offset);
        for (size_t i = 0; i < inputs.size() && offset < inputs[i].size(); ++i) {
            const size_t present = std::min(length, inputs[i].size() - offset);
            par2AddInputShare(int32_t(i), bytesOf(inputs[i], offset), present, exponents, stripes, length);
        }
    }
    return slices;
}

// The missing inputs rebuilt from par2's recovery slices, stripe by stripe, each whole slice.
std::vector<std::string> ourRebuild(const Par2RebuildPlan& plan, const std::vector<std::string>& inputs,
                                    const Par2Packets& packets)
{
    const size_t sliceSize = packets.sliceSize;
    std::vector<std::string> rebuilt(plan.missingInputs.size(), std::string(sliceSize, '\0'));
    for (size_t offset = 0; offset < sliceSize; offset += stripeSize) {
        const size_t length = std::min(stripeSize, sliceSize - offset);
        std::vector<std::string> recovery;
        for (uint32_t exponent : plan.exponents) {
            recovery.push_back(packets.recoverySlices.at(exponent).substr(offset, length));
        }
        std::vector<uint8_t*> stripes;
        for (std::string& stripe : recovery) {
            stripes.push_back(reinterpret_cast<uint8_t*>(stripe.data()));
        }
        for (size_t i = 0; i < inputs.size(); ++i) {
            const bool missing =
                std::find(plan.missingInputs.begin(), plan.missingInputs.end(), int32_t(i)) != plan.missingInputs.end();
            if (!missing && offset < inputs[i].size()) {
                const size_t present = std::min(length, inputs[i].size() - offset);
                par2SubtractPresentInput(plan, int32_t(i), bytesOf(inputs[i], offset), present, stripes, length);
            }
        }
        std::vector<uint8_t*> outputs;
        for (std::string& slice : rebuilt) {
            outputs.push_back(reinterpret_cast<uint8_t*>(slice.data() + offset));
        }
        par2SolveMissing(plan, std::vector<const uint8_t*>(stripes.begin(), stripes.end()), outputs, length);
    }
    return rebuilt;
}

// A set that par2 create protected with three recovery slices: files of odd lengths, one
// shorter than a slice, so that the padding and the order of the inputs (files in Main's
// order, slices in file order) both count.
class Par2Create : public testing::Test {
protected:
    void SetUp() override
    {
        const std::pair<const char*, size_t> files[] = {{"alpha.bin", 10001}, {"beta.bin", 3001}, {"gamma.bin", 777}};
        std::string command = "cd '" + dir.root().string() + "' && par2 create -q -q -s1024 -c3 set.par2";
        for (const auto& [name, size] : files) {
            writeFile(dir.path(name), patternBytes(size, unsigned(size)));
            command += std::string(" ") + name;
        }
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        for (const auto& entry : std::filesystem::directory_iterator(dir.root())) {
            if (entry.path().extension() == ".par2") {
                readPackets(entry.path().string(), packets);
            }
        }
        ASSERT_EQ(packets.sliceSize, 1024u);
        ASSERT_EQ(packets.fileIds.size(), 3u);
        ASSERT_EQ(packets.recoverySlices.size(), 3u);
        inputs = inputSlices(dir, packets, "beta.bin", slicesOfBeta);
    }

    TempDir dir;
    Par2Packets packets;
    std::vector<std::string> inputs;
    std::vector<int32_t> slicesOfBeta;
};

TEST_F(Par2Create, RecoverySlicesMatchOurs)
{
    ASSERT_EQ(inputs.size(), 14u);
    const std::vector<uint32_t> exponents{0, 1, 2};
    const std::vector<std::string> ours = ourRecoverySlices(inputs, packets.sliceSize, exponents);
    for (uint32_t exponent : exponents) {
        EXPECT_EQ(ours[exponent], packets.recoverySlices[exponent]) << "exponent " << exponent;
    }
}

// beta.bin's three slices lost: our rebuild from par2's three recovery slices gives them back.
TEST_F(Par2Create, OurRebuildRestoresAFileFromTheirRecoverySlices)
{
    ASSERT_EQ(slicesOfBeta.size(), 3u);
    const std::vector<uint32_t> exponents{2, 0, 1};
    Par2RebuildPlan plan;
    ASSERT_EQ(par2PlanRebuild(slicesOfBeta, exponents, plan), Par2PlanOutcome::Ready);
    const std::vector<std::string> rebuilt = ourRebuild(plan, inputs, packets);
    std::string beta;
    for (const std::string& slice : rebuilt) {
        beta += slice;
    }
    EXPECT_EQ(beta.substr(0, 3001), readFile(dir.path("beta.bin")));
    EXPECT_EQ(beta.substr(3001), std::string(3 * 1024 - 3001, '\0'));
}

}  // namespace
