// SHA256_Init and its kin are marked deprecated from OpenSSL 3.0 on, in favour of EVP. They
// are kept for what they are: a plain record on the caller's side, no allocation and no
// call that can fail, and the fastest path in both shapes of work the program has.
#define OPENSSL_API_COMPAT 10101
#include "common/sha256.h"

#include <openssl/sha.h>

#include <new>

// OpenSSL's libcrypto rather than Nettle. Both use the CPU's SHA instructions; measured on
// the 2-core build machine, one core, data in memory, best of 3 runs:
//
//                                     Nettle 3.8.1    OpenSSL 3.0 (SHA256_*)   (EVP)
//   300 MiB in pieces of 256 KiB      0.204 s         0.175 s                  0.183 s
//   307,200 hashes of 1 KiB each      0.212 s         0.188 s
//
// Nettle hashes one 64-byte block per call of its compression function; OpenSSL hands the
// whole piece to its assembly, which is 15 % faster on a large file and 11 % on many small
// parts. A checked merge is bound by the hash, so that is its speed.

namespace {
SHA256_CTX& contextOf(Sha256Hash& hash)
{
    static_assert(sizeof(SHA256_CTX) <= sizeof(Sha256Hash::storage));
    static_assert(alignof(SHA256_CTX) <= alignof(Sha256Hash));
    return *std::launder(reinterpret_cast<SHA256_CTX*>(hash.storage));
}
}  // namespace

void startSha256(Sha256Hash& hash)
{
    SHA256_Init(new (hash.storage) SHA256_CTX);
}

void addToSha256(Sha256Hash& hash, const char* bytes, std::size_t count)
{
    SHA256_Update(&contextOf(hash), bytes, count);
}

Sha256Digest finishSha256(Sha256Hash& hash)
{
    Sha256Digest digest;
    SHA256_Final(digest.bytes, &contextOf(hash));
    return digest;
}
