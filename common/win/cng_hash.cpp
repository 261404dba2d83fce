/*
 * Keeps one CNG hash object in a CngHash record whose failed flag, once set, stays set: start
 * creates the object, add feeds it, copy duplicates it and finish writes the digest and destroys
 * it. After a failure each step is skipped and finish writes zeros.
 */
#include "common/win/cng_hash.h"

#include <cstring>

BCRYPT_ALG_HANDLE openCngProvider(LPCWSTR algorithm)
{
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, algorithm, nullptr, 0)))
        return nullptr;
    return opened;
}

void startCngHash(CngHash& hash, BCRYPT_ALG_HANDLE provider)
{
    hash = {nullptr, false};
    // Without a buffer of ours, CNG keeps the hash object itself until BCryptDestroyHash.
    hash.failed =
        provider == nullptr || !BCRYPT_SUCCESS(BCryptCreateHash(provider, &hash.handle, nullptr, 0, nullptr, 0, 0));
}

void addToCngHash(CngHash& hash, const void* bytes, std::size_t count)
{
    auto* input = static_cast<PUCHAR>(const_cast<void*>(bytes));
    // CNG takes at most 4 GiB - 1 bytes per call.
    while (!hash.failed && count > 0) {
        // Pieces of at most 0x40000000 bytes: 3 GiB goes in as three calls.
        const ULONG piece = count > 0x40000000u ? 0x40000000u : static_cast<ULONG>(count);
        hash.failed = !BCRYPT_SUCCESS(BCryptHashData(hash.handle, input, piece, 0));
        input += piece;
        count -= piece;
    }
}

void copyCngHash(const CngHash& source, CngHash& copy)
{
    copy = {nullptr, source.failed};
    if (!copy.failed)
        copy.failed = !BCRYPT_SUCCESS(BCryptDuplicateHash(source.handle, &copy.handle, nullptr, 0, 0));
}

void finishCngHash(CngHash& hash, uint8_t* digest, ULONG size)
{
    if (hash.failed || !BCRYPT_SUCCESS(BCryptFinishHash(hash.handle, digest, size, 0)))
        std::memset(digest, 0, size);
    if (hash.handle != nullptr)
        BCryptDestroyHash(hash.handle);
    // The record ends failed with no handle, so a second finish only zeroes the digest.
    hash = {nullptr, true};
}
