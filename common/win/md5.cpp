#include "common/md5.h"

#include "common/win/cng_hash.h"

// MD5 through CNG, as SHA-256 (sha256.cpp): the provider is opened once per process. A copy
// is a duplicate made by CNG (BCryptDuplicateHash).

namespace {

CngHash& stateOf(Md5Hash& hash)
{
    static_assert(sizeof(CngHash) <= sizeof(Md5Hash::storage));
    return *reinterpret_cast<CngHash*>(hash.storage);
}

BCRYPT_ALG_HANDLE md5Provider()
{
    static const BCRYPT_ALG_HANDLE provider = openCngProvider(BCRYPT_MD5_ALGORITHM);
    return provider;
}

}  // namespace

void startMd5(Md5Hash& hash)
{
    startCngHash(stateOf(hash), md5Provider());
}

void addToMd5(Md5Hash& hash, const void* bytes, std::size_t count)
{
    addToCngHash(stateOf(hash), bytes, count);
}

void copyMd5(Md5Hash& source, Md5Hash& copy)
{
    copyCngHash(stateOf(source), stateOf(copy));
}

Md5Digest finishMd5(Md5Hash& hash)
{
    Md5Digest digest;
    finishCngHash(stateOf(hash), digest.bytes, sizeof digest.bytes);
    return digest;
}
