#include "common/sha256.h"

#include <windows.h>

#include <bcrypt.h>

// SHA-256 through CNG, the system's own cryptography (bcrypt.dll), so that the programs
// import only system libraries. The algorithm provider is opened once per process; each
// hash is its own CNG hash object, made at the start and destroyed at the finish.

namespace {

struct CngHash {
    BCRYPT_HASH_HANDLE handle;
    bool failed;
};

CngHash& stateOf(Sha256Hash& hash)
{
    static_assert(sizeof(CngHash) <= sizeof(Sha256Hash::storage));
    return *reinterpret_cast<CngHash*>(hash.storage);
}

// The SHA-256 provider, opened at the first use; null when CNG refuses it.
BCRYPT_ALG_HANDLE sha256Provider()
{
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
            return BCRYPT_ALG_HANDLE{nullptr};
        return opened;
    }();
    return provider;
}

}  // namespace

void startSha256(Sha256Hash& hash)
{
    CngHash& state = stateOf(hash);
    state = {nullptr, false};
    const BCRYPT_ALG_HANDLE provider = sha256Provider();
    // Without a buffer of ours, CNG keeps the hash object itself until BCryptDestroyHash.
    state.failed =
        provider == nullptr || !BCRYPT_SUCCESS(BCryptCreateHash(provider, &state.handle, nullptr, 0, nullptr, 0, 0));
}

void addToSha256(Sha256Hash& hash, const char* bytes, std::size_t count)
{
    CngHash& state = stateOf(hash);
    // CNG takes at most 4 GiB - 1 bytes per call.
    while (!state.failed && count > 0) {
        const ULONG piece = count > 0x40000000u ? 0x40000000u : static_cast<ULONG>(count);
        auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes));
        state.failed = !BCRYPT_SUCCESS(BCryptHashData(state.handle, input, piece, 0));
        bytes += piece;
        count -= piece;
    }
}

Sha256Digest finishSha256(Sha256Hash& hash)
{
    CngHash& state = stateOf(hash);
    Sha256Digest digest;
    if (state.failed || !BCRYPT_SUCCESS(BCryptFinishHash(state.handle, digest.bytes, sizeof digest.bytes, 0)))
        digest = {};
    if (state.handle != nullptr)
        BCryptDestroyHash(state.handle);
    state = {nullptr, true};
    return digest;
}
