#include "common/sha256.h"

#include "common/win/cng_hash.h"

// SHA-256 through CNG, the system's own cryptography (bcrypt.dll), so that the programs
// import only system libraries. The algorithm provider is opened once per process.

namespace {

CngHash& stateOf(Sha256Hash& hash)
{
    static_assert(sizeof(CngHash) <= sizeof(Sha256Hash::storage));
    return *reinterpret_cast<CngHash*>(hash.storage);
}

BCRYPT_ALG_HANDLE sha256Provider()
{
    static const BCRYPT_ALG_HANDLE provider = openCngProvider(BCRYPT_SHA256_ALGORITHM);
    return provider;
}

}  // namespace

void startSha256(Sha256Hash& hash)
{
    startCngHash(stateOf(hash), sha256Provider());
}

void addToSha256(Sha256Hash& hash, const char* bytes, std::size_t count)
{
    addToCngHash(stateOf(hash), bytes, count);
}

Sha256Digest finishSha256(Sha256Hash& hash)
{
    Sha256Digest digest;
    finishCngHash(stateOf(hash), digest.bytes, sizeof digest.bytes);
    return digest;
}
