#pragma once
#include <windows.h>

#include <bcrypt.h>

#include <cstddef>
#include <cstdint>

// One running hash of CNG, the system's own cryptography (bcrypt.dll), whatever its
// algorithm: SHA-256 (sha256.cpp) and MD5 (md5.cpp) keep one in their hash records. Each
// hash is a CNG hash object of its own, made at the start and destroyed at the finish.
struct CngHash {
    BCRYPT_HASH_HANDLE handle;
    bool failed;
};

// Opens the provider of `algorithm` (such as BCRYPT_MD5_ALGORITHM); null when CNG refuses
// it. Callers open each provider once per process and keep it.
BCRYPT_ALG_HANDLE openCngProvider(LPCWSTR algorithm);

// Starts a hash of `provider`; a null provider, or one CNG refuses, leaves a failed hash.
void startCngHash(CngHash& hash, BCRYPT_ALG_HANDLE provider);

// Adds `count` bytes; once a call failed, the hash stays failed.
void addToCngHash(CngHash& hash, const void* bytes, std::size_t count);

// Starts `copy` as a second hash that has seen what `source` has seen so far.
void copyCngHash(const CngHash& source, CngHash& copy);

// Ends the hash into `digest` (`size` bytes) and destroys it. A failed hash gives a digest
// of zero bytes, which matches nothing, so nothing is ever taken as proven by it.
void finishCngHash(CngHash& hash, uint8_t* digest, ULONG size);
