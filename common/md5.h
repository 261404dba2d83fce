#pragma once
#include <cstddef>
#include <cstdint>

// MD5 from the system's own cryptography, as SHA-256 is (unix/md5.cpp, win/md5.cpp). The
// recovery files' format is built on it; nothing here trusts it for more than finding damage.

struct Md5Digest {
    uint8_t bytes[16] = {};
    bool operator==(const Md5Digest&) const = default;
};

// The state of one running hash; a hash belongs to one thread at a time. It is never
// copied as a record (on Windows it holds a handle): copyMd5 makes a second running hash.
struct Md5Hash {
    alignas(16) unsigned char storage[128];
};

// Starts a new hash in `hash`.
void startMd5(Md5Hash& hash);

// Adds `count` bytes to the hash.
void addToMd5(Md5Hash& hash, const void* bytes, std::size_t count);

// Starts `copy` as a second hash that has seen what `source` has seen so far, so that a
// file's hash can be finished while the same stream goes on with its padding.
void copyMd5(Md5Hash& source, Md5Hash& copy);

// Ends the hash and returns its digest; `hash` must be started again before it is used
// once more. Where the system cannot hash, the digest is all zero bytes.
Md5Digest finishMd5(Md5Hash& hash);

// The digest of `count` bytes at once.
Md5Digest md5Of(const void* bytes, std::size_t count);
