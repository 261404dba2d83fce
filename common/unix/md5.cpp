// MD5_Init and its kin are deprecated from OpenSSL 3.0 on, like SHA256_Init (see
// sha256.cpp): kept for the same reasons, a plain record on our side and no call that fails.
#define OPENSSL_API_COMPAT 10101
#include "common/md5.h"

#include <openssl/md5.h>

#include <new>

namespace {
MD5_CTX& contextOf(Md5Hash& hash)
{
    static_assert(sizeof(MD5_CTX) <= sizeof(Md5Hash::storage));
    static_assert(alignof(MD5_CTX) <= alignof(Md5Hash));
    return *std::launder(reinterpret_cast<MD5_CTX*>(hash.storage));
}
}  // namespace

void startMd5(Md5Hash& hash)
{
    MD5_Init(new (hash.storage) MD5_CTX);
}

void addToMd5(Md5Hash& hash, const void* bytes, std::size_t count)
{
    MD5_Update(&contextOf(hash), bytes, count);
}

void copyMd5(Md5Hash& source, Md5Hash& copy)
{
    new (copy.storage) MD5_CTX(contextOf(source));
}

Md5Digest finishMd5(Md5Hash& hash)
{
    Md5Digest digest;
    MD5_Final(digest.bytes, &contextOf(hash));
    return digest;
}
