#pragma once
#include <cstddef>
#include <cstdint>

// SHA-256 from the system's own cryptography: a packaged library on Linux, CNG on Windows
// (unix/sha256.cpp, win/sha256.cpp). No hash is written by hand here.

struct Sha256Digest {
    uint8_t bytes[32] = {};
    bool operator==(const Sha256Digest&) const = default;
};

// The state of one running hash. Each platform keeps what it needs in `storage`; a hash
// belongs to one thread at a time.
struct Sha256Hash {
    alignas(16) unsigned char storage[128];
};

// Starts a new hash in `hash`.
void startSha256(Sha256Hash& hash);

// Adds `count` bytes to the hash.
void addToSha256(Sha256Hash& hash, const char* bytes, std::size_t count);

// Ends the hash and returns its digest; `hash` must be started again before it is used
// once more. Where the system cannot hash (on Windows, when CNG refuses), the digest is all
// zero bytes, which matches no line of a checksum list, so a set is never taken as proven.
Sha256Digest finishSha256(Sha256Hash& hash);
