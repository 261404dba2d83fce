/*
 * Builds PAR2 recovery sets in memory and reads them back for the PAR2 tests. protectInMemory
 * drives the writer in order: start, describe every file, settle, feed each stripe, finish; it
 * then assembles each volume from the writer's recovery slice start, the stripe data and the
 * critical packets. memorySource serves a string as a source, readInMemory scans every string into
 * shared findings before assembling, and noise gives seeded pseudo-random bytes.
 */
#include "par2_test_sets.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

void feedStripes(Par2Writer& writer, const std::vector<MemoryFile>& files, MemorySet& set)
{
    while (par2StripesLeft(writer)) {
        const Par2Stripe stripe = nextPar2Stripe(writer);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string& bytes = files[i].bytes;
            // A file shorter than the stripe is clamped: with 150 bytes, offset 100 and width 100,
            // from is 100 and count 50; at offset 200, from is 150 and count 0.
            const std::size_t from = std::min<std::size_t>(bytes.size(), stripe.offset);
            const std::size_t count = std::min(stripe.width, bytes.size() - from);
            addPar2Window(writer, i, bytes.data() + from, count);
        }
        const std::vector<std::string_view> stripes = finishPar2Stripe(writer);
        for (std::size_t e = 0; e < stripes.size(); ++e)
            set.volumes[e].replace(par2VolumeDataOffset(stripe.offset), stripes[e].size(), stripes[e]);
    }
}

}  // namespace

MemorySet protectInMemory(const std::vector<MemoryFile>& files, uint64_t sliceSize,
                          const std::vector<uint32_t>& exponents, const Par2Arithmetic& arithmetic)
{
    std::vector<Par2InputFile> inputs;
    for (const MemoryFile& file : files)
        inputs.push_back({file.name, file.bytes.size()});
    Par2Writer writer;
    if (startPar2Writer(writer, inputs, sliceSize, exponents, arithmetic) != Par2WriterStatus::Ok)
        return {};
    for (std::size_t i = 0; i < files.size(); ++i)
        describePar2File(writer, i, std::string_view(files[i].bytes).substr(0, par2HashedStart));
    settlePar2Set(writer);
    MemorySet set;
    set.volumes.assign(exponents.size(), std::string(par2VolumeDataOffset(sliceSize), '\0'));
    feedStripes(writer, files, set);
    const Par2WriterOutput output = finishPar2Writer(writer);
    set.index = output.criticalPackets;
    for (std::size_t e = 0; e < exponents.size(); ++e)
        set.volumes[e] =
            output.recoveryStarts[e] + set.volumes[e].substr(par2RecoverySliceStartSize) + output.criticalPackets;
    return set;
}

Par2Source memorySource(const std::string& bytes)
{
    Par2Source source;
    source.length = bytes.size();
    // The lambda keeps a reference to bytes, so the string must outlive the source; a read past
    // the end returns 0 and one near the end returns fewer bytes.
    source.read = [&bytes](uint64_t offset, char* buffer, std::size_t count) -> int64_t {
        if (offset > bytes.size())
            return 0;
        const std::size_t got = std::min<std::size_t>(count, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, got);
        return static_cast<int64_t>(got);
    };
    return source;
}

Par2SetStatus readInMemory(const std::vector<std::string>& files, Par2Set& set, Par2Findings* findings)
{
    Par2Findings found;
    for (std::size_t i = 0; i < files.size(); ++i)
        scanPar2Source(memorySource(files[i]), static_cast<uint32_t>(i), found);
    if (findings != nullptr)
        *findings = found;
    return assemblePar2Set(found, set);
}

std::string noise(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}
