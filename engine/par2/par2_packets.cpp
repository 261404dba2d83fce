/*
 * Builds and parses PAR 2.0 packets as byte strings. A writer fills a body (Main, FileDescription,
 * IFSC), then par2Packet pads it, hashes set ID, type and body with MD5, and puts the magic,
 * length and that hash in front. The set ID is the MD5 of Main's body, so Main has to be known
 * before any other packet can be built. A reader runs parsePar2Header on the first 64 bytes, then
 * par2PacketIntact on the whole packet, then a body parser. A recovery slice is hashed as a stream
 * (startRecoverySliceHash) and its header is built last, from the finished digest
 * (par2RecoverySliceStart).
 */
#include "engine/par2/par2_packets.h"

#include <algorithm>
#include <cstring>

const char par2Magic[par2MagicSize] = {'P', 'A', 'R', '2', '\0', 'P', 'K', 'T'};

namespace {

constexpr std::size_t typeSize = 16;
// Header layout: magic at 0, length at 8, packet MD5 at 16, set ID at 32, type at 48, body from
// 64.
constexpr std::size_t hashedFrom = 32;  // the packet MD5 covers the set ID onwards
constexpr std::size_t typeAt = 48;

// clang-format off
struct TypeName {
    Par2PacketType type;
    // One byte more than typeSize so the literal's terminating zero fits; only the first 16 bytes
    // are ever compared or appended.
    char bytes[typeSize + 1];
};
const TypeName typeNames[] = {
    {Par2PacketType::Main,            "PAR 2.0\0Main\0\0\0\0"},
    {Par2PacketType::FileDescription, "PAR 2.0\0FileDesc"},
    {Par2PacketType::SliceChecksums,  "PAR 2.0\0IFSC\0\0\0\0"},
    {Par2PacketType::RecoverySlice,   "PAR 2.0\0RecvSlic"},
    {Par2PacketType::Creator,         "PAR 2.0\0Creator\0"},
};
// clang-format on

const char* typeBytes(Par2PacketType type)
{
    for (const TypeName& name : typeNames)
        if (name.type == type)
            return name.bytes;
    return nullptr;
}

// memcmp reads 16 bytes whatever the view's size, so `bytes` must hold at least typeSize bytes.
Par2PacketType typeFrom(std::string_view bytes)
{
    for (const TypeName& name : typeNames)
        if (std::memcmp(name.bytes, bytes.data(), typeSize) == 0)
            return name.type;
    return Par2PacketType::Unknown;
}

void appendBytes(std::string& bytes, const Md5Digest& digest)
{
    bytes.append(reinterpret_cast<const char*>(digest.bytes), sizeof digest.bytes);
}

Md5Digest digestAt(std::string_view bytes, std::size_t at)
{
    Md5Digest digest;
    std::memcpy(digest.bytes, bytes.data() + at, sizeof digest.bytes);
    return digest;
}

std::size_t paddedToFour(std::size_t count)
{
    // Rounds up: 13 gives 16, 16 stays 16, 0 stays 0.
    return (count + 3) / 4 * 4;
}

}  // namespace

void appendLittleEndian(std::string& bytes, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

uint64_t readLittleEndian(std::string_view bytes, std::size_t at, int width)
{
    uint64_t value = 0;
    // Walks from the most significant byte down so each shift makes room for the next one; bytes
    // 01 02 give 0x0201. Nothing checks that at + width fits in `bytes`.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

Par2Id par2FileId(const Md5Digest& md5Of16k, uint64_t length, std::string_view name)
{
    std::string bytes;
    appendBytes(bytes, md5Of16k);
    appendLittleEndian(bytes, length, 8);
    bytes.append(name);
    return md5Of(bytes.data(), bytes.size());
}

bool par2IdBefore(const Par2Id& a, const Par2Id& b)
{
    // Byte 15 is the most significant in little-endian order, so the comparison starts there.
    for (int i = 15; i >= 0; --i)
        if (a.bytes[i] != b.bytes[i])
            return a.bytes[i] < b.bytes[i];
    return false;
}

uint64_t par2SliceCount(uint64_t length, uint64_t sliceSize)
{
    // Length 10 with slices of 4 gives 2 + 1 = 3; length 0 gives 0. sliceSize must not be zero.
    return length / sliceSize + (length % sliceSize != 0 ? 1 : 0);
}

std::string par2Packet(const Par2Id& setId, Par2PacketType type, std::string_view body)
{
    std::string hashed;
    appendBytes(hashed, setId);
    hashed.append(typeBytes(type), typeSize);
    hashed.append(body);
    // Pads the body with zeros to a multiple of 4. A 13-byte body makes `hashed` 32 + 16 = 48
    // bytes and the packet 80.
    hashed.resize(hashedFrom + paddedToFour(body.size()), '\0');
    std::string packet(par2Magic, par2MagicSize);
    // The length also counts the 32 bytes of magic, length and hash that precede `hashed`.
    appendLittleEndian(packet, hashedFrom + hashed.size(), 8);
    appendBytes(packet, md5Of(hashed.data(), hashed.size()));
    return packet + hashed;
}

std::string par2MainBody(const Par2Main& main)
{
    std::string body;
    appendLittleEndian(body, main.sliceSize, 8);
    // Only the recovery IDs are counted; they must come before the other IDs, because the parser
    // splits the list at that count.
    appendLittleEndian(body, main.recoveryFiles.size(), 4);
    for (const Par2Id& id : main.recoveryFiles)
        appendBytes(body, id);
    for (const Par2Id& id : main.otherFiles)
        appendBytes(body, id);
    return body;
}

std::string par2FileDescriptionBody(const Par2FileDescription& file)
{
    std::string body;
    appendBytes(body, file.id);
    appendBytes(body, file.md5);
    appendBytes(body, file.md5Of16k);
    appendLittleEndian(body, file.length, 8);
    body.append(file.name);
    return body;
}

std::string par2SliceChecksumsBody(const Par2SliceChecksums& checksums)
{
    std::string body;
    appendBytes(body, checksums.fileId);
    for (const Par2SliceChecksum& slice : checksums.slices) {
        appendBytes(body, slice.md5);
        appendLittleEndian(body, slice.crc32, 4);
    }
    return body;
}

std::string par2CreatorBody()
{
    return "Created by Quorvanteline";
}

Par2Id par2SetIdOf(const Par2Main& main)
{
    const std::string body = par2MainBody(main);
    // Every recovery file ID and the slice size feed the set ID, so changing any of them changes
    // every packet's header and hash.
    return md5Of(body.data(), body.size());
}

void startRecoverySliceHash(Md5Hash& hash, const Par2Id& setId, uint32_t exponent)
{
    std::string start;
    appendBytes(start, setId);
    start.append(typeBytes(Par2PacketType::RecoverySlice), typeSize);
    // This is the packet's hashed part up to the slice data. The caller adds the data and finishes
    // the hash, and that digest is what par2RecoverySliceStart takes.
    appendLittleEndian(start, exponent, 4);
    startMd5(hash);
    addToMd5(hash, start.data(), start.size());
}

std::string par2RecoverySliceStart(const Par2Id& setId, uint32_t exponent, uint64_t sliceSize,
                                   const Md5Digest& packetHash)
{
    std::string start(par2Magic, par2MagicSize);
    // 68 bytes of header and exponent plus the data. A sliceSize that is a multiple of 4 keeps the
    // length valid for parsePar2Header.
    appendLittleEndian(start, par2RecoverySliceStartSize + sliceSize, 8);
    appendBytes(start, packetHash);
    appendBytes(start, setId);
    start.append(typeBytes(Par2PacketType::RecoverySlice), typeSize);
    appendLittleEndian(start, exponent, 4);
    return start;
}

bool parsePar2Header(std::string_view bytes, Par2PacketHeader& header)
{
    if (bytes.size() < par2HeaderSize || std::memcmp(bytes.data(), par2Magic, par2MagicSize) != 0)
        return false;
    header.length = readLittleEndian(bytes, 8, 8);
    if (header.length < par2HeaderSize || header.length % 4 != 0)
        return false;
    header.hash = digestAt(bytes, 16);
    header.setId = digestAt(bytes, 32);
    header.type = typeFrom(bytes.substr(typeAt, typeSize));
    return true;
}

bool par2PacketIntact(std::string_view packet)
{
    if (packet.size() < par2HeaderSize)
        return false;
    // `packet` must be exactly header.length bytes, since the MD5 covers offset 32 to the end.
    return md5Of(packet.data() + hashedFrom, packet.size() - hashedFrom) == digestAt(packet, 16);
}

bool parsePar2MainBody(std::string_view body, Par2Main& main)
{
    // 8 bytes of slice size and 4 of recovery count, then whole 16-byte IDs. A 44-byte body holds
    // 2 IDs, and a count of 1 makes one of them a recovery file and one an other file.
    constexpr std::size_t fixedPart = 12;
    if (body.size() < fixedPart || (body.size() - fixedPart) % 16 != 0)
        return false;
    main.sliceSize = readLittleEndian(body, 0, 8);
    const uint64_t recoveryCount = readLittleEndian(body, 8, 4);
    const uint64_t idCount = (body.size() - fixedPart) / 16;
    // A zero slice size would divide by zero in par2SliceCount. A count above the IDs present
    // cannot be split.
    if (main.sliceSize == 0 || main.sliceSize % 4 != 0 || recoveryCount > idCount)
        return false;
    main.recoveryFiles.clear();
    main.otherFiles.clear();
    for (uint64_t i = 0; i < idCount; ++i)
        (i < recoveryCount ? main.recoveryFiles : main.otherFiles).push_back(digestAt(body, fixedPart + 16 * i));
    return true;
}

bool parsePar2FileDescriptionBody(std::string_view body, Par2FileDescription& file)
{
    // Three 16-byte digests and an 8-byte length come before the name.
    constexpr std::size_t fixedPart = 56;
    if (body.size() < fixedPart)
        return false;
    file.id = digestAt(body, 0);
    file.md5 = digestAt(body, 16);
    file.md5Of16k = digestAt(body, 32);
    file.length = readLittleEndian(body, 48, 8);
    std::string_view name = body.substr(fixedPart);
    // The packet pads the name with zeros to a multiple of 4; a name ends at its first zero.
    name = name.substr(0, name.find('\0'));
    file.name.assign(name);
    return true;
}

bool parsePar2SliceChecksumsBody(std::string_view body, Par2SliceChecksums& checksums)
{
    // Each entry is a 16-byte MD5 and a 4-byte CRC-32, after the 16-byte file ID. A 56-byte body
    // gives 2 entries.
    constexpr std::size_t entrySize = 20;
    if (body.size() < 16 || (body.size() - 16) % entrySize != 0)
        return false;
    checksums.fileId = digestAt(body, 0);
    checksums.slices.resize((body.size() - 16) / entrySize);
    for (std::size_t i = 0; i < checksums.slices.size(); ++i) {
        checksums.slices[i].md5 = digestAt(body, 16 + entrySize * i);
        // Each CRC sits after the file ID and its own entry's MD5, at 16 + 16 + 20i.
        checksums.slices[i].crc32 = static_cast<uint32_t>(readLittleEndian(body, 32 + entrySize * i, 4));
    }
    return true;
}

void xorPar2Window(char* destination, const char* source, std::size_t count)
{
    std::size_t i = 0;
    // Eight bytes at a time through memcpy, which needs no alignment; the loop below XORs the
    // remaining 0 to 7 bytes.
    for (; i + 8 <= count; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, destination + i, 8);
        std::memcpy(&b, source + i, 8);
        a ^= b;
        std::memcpy(destination + i, &a, 8);
    }
    for (; i < count; ++i)
        destination[i] ^= source[i];
}

void addZerosToMd5(Md5Hash& hash, uint64_t count)
{
    // A static zero block fed in pieces, so no buffer is allocated: a count of 70000 adds 65536
    // bytes, then 4464.
    static const char zeros[65536] = {};
    while (count > 0) {
        const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(count, sizeof zeros));
        addToMd5(hash, zeros, piece);
        count -= piece;
    }
}
