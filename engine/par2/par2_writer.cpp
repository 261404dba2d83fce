/*
 * Builds recovery data for a set in which each input file fits in one slice, one stripe of the
 * slice at a time, for every requested exponent. The calls go in order: startPar2Writer validates
 * and takes the files, describePar2File gives each its ID, settlePar2Set numbers the files and
 * fixes the set ID. Then, for each stripe, come nextPar2Stripe, each file's window (mixed directly
 * or into partial buffers merged afterwards) and finishPar2Stripe. finishPar2Writer then yields
 * the critical packets and each recovery packet's start. The Par2Writer carries every running hash
 * between these calls, so stripes must be finished in offset order.
 */
#include "engine/par2/par2_writer.h"

#include <algorithm>
#include <cstring>

#include "common/crc32.h"

namespace {

// Adds `constant` × the window to one stripe; an odd last byte is a word whose high byte
// is the slice's zero padding.
void multiplyAddWindow(const Par2Arithmetic& arithmetic, char* stripe, const char* bytes, std::size_t count,
                       uint16_t constant)
{
    // Clears the lowest bit: 7 bytes give 6 mixed as three words, and the 7th is mixed as a word
    // of its own.
    const std::size_t even = count & ~std::size_t{1};
    arithmetic.multiplyAdd(stripe, bytes, even, constant);
    if (even != count) {
        // A local copy, so the multiply reads no byte past the window.
        const char lastWord[2] = {bytes[even], 0};
        arithmetic.multiplyAdd(stripe + even, lastWord, 2, constant);
    }
}

Par2WriterStatus checkPar2Input(const std::vector<Par2InputFile>& files, uint64_t sliceSize,
                                const std::vector<uint32_t>& exponents, const Par2Arithmetic& arithmetic)
{
    if (files.empty())
        return Par2WriterStatus::NoFiles;
    if (files.size() > par2MostInputSlices)
        return Par2WriterStatus::TooManyFiles;
    // PAR2 requires the slice size to be a non-zero multiple of 4.
    if (sliceSize == 0 || sliceSize % 4 != 0)
        return Par2WriterStatus::SliceSizeInvalid;
    // Each file is one input slice, so it must be non-empty and no longer than a slice; a file of
    // exactly sliceSize bytes gets no padding.
    for (const Par2InputFile& file : files) {
        if (file.length == 0)
            return Par2WriterStatus::FileEmpty;
        if (file.length > sliceSize)
            return Par2WriterStatus::FileLargerThanSlice;
    }
    if (exponents.empty())
        return Par2WriterStatus::NoExponent;
    // Exponent 0's slice is the plain XOR of the inputs; only other exponents call the two
    // arithmetic functions.
    const bool needsArithmetic = std::any_of(exponents.begin(), exponents.end(), [](uint32_t e) { return e > 0; });
    if (needsArithmetic && (arithmetic.multiplyAdd == nullptr || arithmetic.coefficient == nullptr))
        return Par2WriterStatus::NoArithmetic;
    return Par2WriterStatus::Ok;
}

void addWindowToStripes(const Par2Writer& writer, const Par2WriterFile& file, const char* bytes, std::size_t count,
                        std::vector<std::string>& stripes)
{
    for (std::size_t e = 0; e < writer.exponents.size(); ++e) {
        char* stripe = stripes[e].data();
        // Each exponent has its own stripe; the coefficient depends on the file's input number, so
        // settlePar2Set must have run.
        if (writer.exponents[e] == 0)
            xorPar2Window(stripe, bytes, count);
        else
            multiplyAddWindow(writer.arithmetic, stripe, bytes, count,
                              writer.arithmetic.coefficient(file.inputNumber, writer.exponents[e]));
    }
}

// Hashes a window into its file's MD5 and CRC-32, the slice's padding after the file's end.
void hashWindow(Par2WriterFile& file, uint64_t offset, const char* bytes, std::size_t count, std::size_t width)
{
    // Each call hashes exactly width bytes, the window then zeros, so one call per stripe for each
    // file, with count 0 for stripes wholly past its end, yields the MD5 and CRC-32 of the padded
    // slice.
    addToMd5(file.hash, bytes, count);
    file.crc32 = addToCrc32(file.crc32, bytes, count);
    // The window that reaches the file's end snapshots the hash; finishing a copy keeps the
    // running one open for the padding. E.g. length 100 and stripes of 64: the second window, 36
    // bytes at 64, ends the file and 28 zeros follow.
    if (!file.ended && offset + count >= file.input.length) {
        Md5Hash fileOnly;
        copyMd5(file.hash, fileOnly);
        file.md5 = finishMd5(fileOnly);
        file.ended = true;
    }
    addZerosToMd5(file.hash, width - count);
    file.crc32 = addZerosToCrc32(file.crc32, width - count);
}

std::string filePackets(const Par2Id& setId, Par2WriterFile& file)
{
    Par2FileDescription description{file.id, file.md5, file.md5Of16k, file.input.length, file.input.name};
    // One checksum entry, as the file is one slice; the running hash now holds the padded slice.
    Par2SliceChecksums checksums{file.id, {Par2SliceChecksum{finishMd5(file.hash), file.crc32}}};
    return par2Packet(setId, Par2PacketType::FileDescription, par2FileDescriptionBody(description)) +
           par2Packet(setId, Par2PacketType::SliceChecksums, par2SliceChecksumsBody(checksums));
}

}  // namespace

std::size_t par2WriterStripeWidth(std::size_t exponentCount)
{
    // The stripes of all exponents together should fit in 16 MiB, each stripe at least 64 KiB
    // wide.
    constexpr std::size_t budget = std::size_t{16} << 20;
    constexpr std::size_t narrowest = std::size_t{64} << 10;
    if (exponentCount <= budget / par2StripeWidth)
        return par2StripeWidth;
    // Too many exponents for the default width: the budget is shared and rounded down to whole 64
    // KiB. E.g. 100 exponents get 167,772 bytes each, rounded to 131,072; 1,000 get 16,777, below
    // the floor, so 64 KiB each and 64 MiB in all.
    return std::max(narrowest, budget / exponentCount / narrowest * narrowest);
}

Par2WriterStatus startPar2Writer(Par2Writer& writer, std::vector<Par2InputFile> files, uint64_t sliceSize,
                                 std::vector<uint32_t> exponents, const Par2Arithmetic& arithmetic)
{
    // Validation comes first, so a refused input leaves `writer` as it was.
    const Par2WriterStatus status = checkPar2Input(files, sliceSize, exponents, arithmetic);
    if (status != Par2WriterStatus::Ok)
        return status;
    writer = Par2Writer{};
    writer.sliceSize = sliceSize;
    writer.exponents = std::move(exponents);
    writer.arithmetic = arithmetic;
    writer.stripeWidth = par2WriterStripeWidth(writer.exponents.size());
    // Files stay in the caller's order; IDs and input numbers come later from describePar2File and
    // settlePar2Set.
    writer.files.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        writer.files[i].input = std::move(files[i]);
        startMd5(writer.files[i].hash);
    }
    return Par2WriterStatus::Ok;
}

void describePar2File(Par2Writer& writer, std::size_t file, std::string_view firstBytes)
{
    Par2WriterFile& entry = writer.files[file];
    // The file ID hashes this MD5 with the length and name, so it must be set before settlePar2Set
    // sorts by ID.
    entry.md5Of16k = md5Of(firstBytes.data(), firstBytes.size());
    entry.id = par2FileId(entry.md5Of16k, entry.input.length, entry.input.name);
}

void settlePar2Set(Par2Writer& writer)
{
    std::vector<Par2WriterFile*> order;
    for (Par2WriterFile& file : writer.files)
        order.push_back(&file);
    // Input numbers follow the file IDs' order, as Main lists them; the stable sort keeps equal
    // IDs in the caller's order. writer.files is not reordered, so callers still index files as
    // given.
    std::stable_sort(order.begin(), order.end(),
                     [](const Par2WriterFile* a, const Par2WriterFile* b) { return par2IdBefore(a->id, b->id); });
    writer.main.sliceSize = writer.sliceSize;
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i]->inputNumber = static_cast<uint32_t>(i);
        writer.main.recoveryFiles.push_back(order[i]->id);
    }
    // The set ID is taken from the completed Main; each recovery hash starts with it and its
    // exponent before any stripe data.
    writer.setId = par2SetIdOf(writer.main);
    writer.recoveryHashes.resize(writer.exponents.size());
    for (std::size_t e = 0; e < writer.exponents.size(); ++e)
        startRecoverySliceHash(writer.recoveryHashes[e], writer.setId, writer.exponents[e]);
}

bool par2StripesLeft(const Par2Writer& writer)
{
    return writer.nextOffset < writer.sliceSize;
}

Par2Stripe nextPar2Stripe(Par2Writer& writer)
{
    writer.stripe.offset = writer.nextOffset;
    // The last stripe takes what is left: slice size 100,000 with width 65,536 gives stripes of
    // 65,536 and 34,464 bytes.
    writer.stripe.width =
        static_cast<std::size_t>(std::min<uint64_t>(writer.stripeWidth, writer.sliceSize - writer.nextOffset));
    writer.nextOffset += writer.stripe.width;
    writer.stripeBytes.resize(writer.exponents.size());
    for (std::string& bytes : writer.stripeBytes)
        bytes.assign(writer.stripe.width, '\0');
    return writer.stripe;
}

void addPar2Window(Par2Writer& writer, std::size_t file, const char* bytes, std::size_t count)
{
    // Hashing uses the current stripe's offset and width, so a window belongs to the stripe last
    // returned by nextPar2Stripe.
    hashPar2Window(writer, file, bytes, count);
    mixPar2Window(writer, file, bytes, count, writer.stripeBytes);
}

void hashPar2Window(Par2Writer& writer, std::size_t file, const char* bytes, std::size_t count)
{
    hashWindow(writer.files[file], writer.stripe.offset, bytes, count, writer.stripe.width);
}

void mixPar2Window(const Par2Writer& writer, std::size_t file, const char* bytes, std::size_t count,
                   std::vector<std::string>& stripes)
{
    // Takes the writer read-only and writes only to `stripes`, so a window can go into partial
    // buffers from emptyPar2Stripes instead of the writer's own.
    addWindowToStripes(writer, writer.files[file], bytes, count, stripes);
}

std::vector<std::string> emptyPar2Stripes(const Par2Writer& writer)
{
    return std::vector<std::string>(writer.exponents.size(), std::string(writer.stripe.width, '\0'));
}

void addPar2PartialStripes(Par2Writer& writer, const std::vector<std::string>& partial)
{
    // Addition in the field is XOR, so partial sums made separately add into the stripe in any
    // order.
    for (std::size_t e = 0; e < writer.exponents.size(); ++e)
        xorPar2Window(writer.stripeBytes[e].data(), partial[e].data(), partial[e].size());
}

std::vector<std::string_view> finishPar2Stripe(Par2Writer& writer)
{
    std::vector<std::string_view> stripes;
    for (std::size_t e = 0; e < writer.exponents.size(); ++e) {
        // The recovery hashes take stripes in the order finished, so each stripe must be finished
        // once, in offset order.
        addToMd5(writer.recoveryHashes[e], writer.stripeBytes[e].data(), writer.stripeBytes[e].size());
        // The views point into the writer's buffers and last until the next nextPar2Stripe or
        // finishPar2Writer.
        stripes.emplace_back(writer.stripeBytes[e]);
    }
    return stripes;
}

Par2WriterOutput finishPar2Writer(Par2Writer& writer)
{
    Par2WriterOutput output;
    // Packet order: Main, each file's FileDesc and IFSC by input number, then Creator.
    output.criticalPackets = par2Packet(writer.setId, Par2PacketType::Main, par2MainBody(writer.main));
    std::vector<Par2WriterFile*> order(writer.files.size());
    // settlePar2Set's input numbers run 0 to n-1, one per file, so each slot is filled once.
    for (Par2WriterFile& file : writer.files)
        order[file.inputNumber] = &file;
    for (Par2WriterFile* file : order)
        output.criticalPackets += filePackets(writer.setId, *file);
    output.criticalPackets += par2Packet(writer.setId, Par2PacketType::Creator, par2CreatorBody());
    for (std::size_t e = 0; e < writer.exponents.size(); ++e)
        output.recoveryStarts.push_back(par2RecoverySliceStart(writer.setId, writer.exponents[e], writer.sliceSize,
                                                               finishMd5(writer.recoveryHashes[e])));
    // Releases the stripe buffers; views from finishPar2Stripe end here.
    writer.stripeBytes.clear();
    return output;
}
