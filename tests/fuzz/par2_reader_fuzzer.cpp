// Feeds arbitrary bytes to the PAR2 reader as one recovery file. Besides the sanitizers'
// own checks, what it assembles must hold sound values: a valid slice size, recovery slices
// whose data lies inside the file and is one slice long, no more input slices than PAR2
// allows. Inputs whose first byte is odd have every packet's MD5 made right before the
// scan, so that the fuzzer reaches the body parsers, which a forged MD5 would keep it from.

#include "engine/par2/par2_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <string>

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}
// Writes the right MD5 into every packet header whose length fits, the last first, so that
// packets nested in others' bodies are hashed as they end up.
void makePacketHashesRight(std::string& bytes)
{
    for (std::size_t at = bytes.size(); at-- > 0;) {
        if (bytes.size() - at < par2HeaderSize || bytes.compare(at, par2MagicSize, par2Magic, par2MagicSize) != 0)
            continue;
        const uint64_t length = readLittleEndian(bytes, at + 8, 8);
        if (length < par2HeaderSize || length > bytes.size() - at)
            continue;
        const Md5Digest digest = md5Of(bytes.data() + at + 32, static_cast<std::size_t>(length) - 32);
        std::memcpy(bytes.data() + at + 16, digest.bytes, sizeof digest.bytes);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] % 2 == 1)
        makePacketHashesRight(bytes);
    Par2Source source;
    source.length = bytes.size();
    source.read = [&bytes](uint64_t offset, char* buffer, std::size_t count) -> int64_t {
        require(offset <= bytes.size() && count <= bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, count);
        return static_cast<int64_t>(count);
    };
    Par2Findings findings;
    require(scanPar2Source(source, 0, findings) == Par2ScanStatus::Ok);
    Par2Set set;
    if (assemblePar2Set(findings, set) != Par2SetStatus::Ok)
        return 0;
    require(set.sliceSize > 0 && set.sliceSize % 4 == 0);
    uint64_t inputSlices = 0;
    for (const Par2FileEntry& file : set.files) {
        if (file.described)
            inputSlices += par2SliceCount(file.length, set.sliceSize);
        require(!file.checksummed || file.slices.size() == par2SliceCount(file.length, set.sliceSize));
    }
    require(inputSlices <= par2MostInputSlices);
    for (const Par2RecoverySliceAt& slice : set.recoverySlices)
        require(slice.dataLength == set.sliceSize && slice.dataOffset + slice.dataLength <= bytes.size());
    return 0;
}
