#include "common/md5.h"

#include <windows.h>

#include <bcrypt.h>

// MD5 through CNG, as SHA-256 (sha256.cpp): the provider is opened once per process and
// each hash is a CNG hash object of its own, destroyed at its finish. A copy is a
// duplicate made by CNG (BCryptDuplicateHash).

namespace {

struct CngHash {
    BCRYPT_HASH_HANDLE handle;
    bool failed;
};

CngHash& stateOf(Md5Hash& hash)
{
    static_assert(sizeof(CngHash) <= sizeof(Md5Hash::storage));
    return *reinterpret_cast<CngHash*>(hash.storage);
}

// The MD5 provider, opened at the first use; null when CNG refuses it.
BCRYPT_ALG_HANDLE md5Provider()
{
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, BCRYPT_MD5_ALGORITHM, nullptr, 0)))
            return BCRYPT_ALG_HANDLE{nullptr};
        return opened;
    }();
    return provider;
}

}  // namespace

void startMd5(Md5Hash& hash)
{
    CngHash& state = stateOf(hash);
    state = {nullptr, false};
    const BCRYPT_ALG_HANDLE provider = md5Provider();
    state.failed =
        provider == nullptr || !BCRYPT_SUCCESS(BCryptCreateHash(provider, &state.handle, nullptr, 0, nullptr, 0, 0));
}

void addToMd5(Md5Hash& hash, const void* bytes, std::size_t count)
{
    CngHash& state = stateOf(hash);
    auto* input = static_cast<PUCHAR>(const_cast<void*>(bytes));
    // CNG takes at most 4 GiB - 1 bytes per call.
    while (!state.failed && count > 0) {
        const ULONG piece = count > 0x40000000u ? 0x40000000u : static_cast<ULONG>(count);
        state.failed = !BCRYPT_SUCCESS(BCryptHashData(state.handle, input, piece, 0));
        input += piece;
        count -= piece;
    }
}

void copyMd5(Md5Hash& source, Md5Hash& copy)
{
    CngHash& from = stateOf(source);
    CngHash& to = stateOf(copy);
    to = {nullptr, from.failed};
    if (!to.failed)
        to.failed = !BCRYPT_SUCCESS(BCryptDuplicateHash(from.handle, &to.handle, nullptr, 0, 0));
}

Md5Digest finishMd5(Md5Hash& hash)
{
    CngHash& state = stateOf(hash);
    Md5Digest digest;
    if (state.failed || !BCRYPT_SUCCESS(BCryptFinishHash(state.handle, digest.bytes, sizeof digest.bytes, 0)))
        digest = {};
    if (state.handle != nullptr)
        BCryptDestroyHash(state.handle);
    state = {nullptr, true};
    return digest;
}

Md5Digest md5Of(const void* bytes, std::size_t count)
{
    Md5Hash hash;
    startMd5(hash);
    addToMd5(hash, bytes, count);
    return finishMd5(hash);
}
