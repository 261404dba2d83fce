#pragma once
#include "common/md5.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The packets of a PAR 2.0 recovery set, built and parsed as plain byte strings. Every
// integer is little-endian. A packet is a 64-byte header (magic, length of the whole packet
// as a multiple of 4, MD5 of everything from the set ID on, the recovery set ID, the type)
// and a body. Nothing here reads or writes a file.

// A file ID or a recovery set ID: 16 bytes that are MD5 digests.
using Par2Id = Md5Digest;

constexpr std::size_t par2HeaderSize = 64;
constexpr std::size_t par2MagicSize = 8;
extern const char par2Magic[par2MagicSize];

// The largest number of input slices a set may have: exponents and input numbers are
// 16-bit quantities, and the constants run out at 32,768.
constexpr uint64_t par2MostInputSlices = 32768;

enum class Par2PacketType { Main, FileDescription, SliceChecksums, RecoverySlice, Creator, Unknown };

struct Par2PacketHeader {
    uint64_t length = 0;  // the whole packet, header included
    Md5Digest hash;
    Par2Id setId;
    Par2PacketType type = Par2PacketType::Unknown;
};

struct Par2SliceChecksum {
    Md5Digest md5;
    uint32_t crc32 = 0;
    bool operator==(const Par2SliceChecksum&) const = default;
};

struct Par2Main {
    uint64_t sliceSize = 0;
    std::vector<Par2Id> recoveryFiles;  // sorted as little-endian 128-bit integers
    std::vector<Par2Id> otherFiles;
};

struct Par2FileDescription {
    Par2Id id;
    Md5Digest md5;
    Md5Digest md5Of16k;
    uint64_t length = 0;
    std::string name;  // UTF-8 bytes as the packet holds them; data, never a path
};

struct Par2SliceChecksums {
    Par2Id fileId;
    std::vector<Par2SliceChecksum> slices;
};

// How many bytes of a file its 16k hash covers.
constexpr uint64_t par2HashedStart = 16384;

// The file ID: MD5 of the 16k hash, the length and the name's bytes.
Par2Id par2FileId(const Md5Digest& md5Of16k, uint64_t length, std::string_view name);

// True when `a` comes before `b` as little-endian 128-bit integers, Main's order.
bool par2IdBefore(const Par2Id& a, const Par2Id& b);

// How many slices of `sliceSize` bytes a file of `length` bytes has (the last one padded).
uint64_t par2SliceCount(uint64_t length, uint64_t sliceSize);

// A whole packet: header and body, the body padded with zeros to a multiple of 4 bytes.
std::string par2Packet(const Par2Id& setId, Par2PacketType type, std::string_view body);

std::string par2MainBody(const Par2Main& main);
std::string par2FileDescriptionBody(const Par2FileDescription& file);
std::string par2SliceChecksumsBody(const Par2SliceChecksums& checksums);
// The Creator packet's text: the same on every system, so that both builds write the
// same bytes.
std::string par2CreatorBody();

// The recovery set ID: MD5 of Main's body.
Par2Id par2SetIdOf(const Par2Main& main);

// A recovery slice packet is written as a stream: its MD5 covers the set ID, the type, the
// exponent and the slice's data, hashed as they are produced; its header comes last.
void startRecoverySliceHash(Md5Hash& hash, const Par2Id& setId, uint32_t exponent);
// The 68 bytes before the slice's data: header and exponent.
std::string par2RecoverySliceStart(const Par2Id& setId, uint32_t exponent, uint64_t sliceSize,
                                   const Md5Digest& packetHash);
constexpr std::size_t par2RecoverySliceStartSize = par2HeaderSize + 4;

// Reads a header from the first 64 bytes of `bytes`. False when the magic is not there
// or the length cannot be a packet's (below 64 or not a multiple of 4); nothing else in
// it is trusted before the packet's MD5 is checked.
bool parsePar2Header(std::string_view bytes, Par2PacketHeader& header);

// True when `packet` (the whole packet, of header.length bytes) matches its MD5.
bool par2PacketIntact(std::string_view packet);

// The body parsers take a body whose packet passed its MD5, and still check every count
// and length against the bytes there are. False when the body cannot be that packet.
bool parsePar2MainBody(std::string_view body, Par2Main& main);
bool parsePar2FileDescriptionBody(std::string_view body, Par2FileDescription& file);
bool parsePar2SliceChecksumsBody(std::string_view body, Par2SliceChecksums& checksums);

// destination ^= source: exponent 0's arithmetic, for writing and for rebuilding.
void xorPar2Window(char* destination, const char* source, std::size_t count);

// Adds `count` zero bytes to an MD5: a slice's padding.
void addZerosToMd5(Md5Hash& hash, uint64_t count);

// Little-endian integers in byte strings.
void appendLittleEndian(std::string& bytes, uint64_t value, int width);
uint64_t readLittleEndian(std::string_view bytes, std::size_t at, int width);
