#include "common/sha256.h"

#include <nettle/sha2.h>

#include <new>

// Nettle rather than OpenSSL's libcrypto. Both use the CPU's SHA instructions; measured on
// the 2-core build machine, one core, data in memory, best of 3 runs:
//
//                                     Nettle 3.8.1    OpenSSL 3.0.19 (EVP)
//   300 MiB in pieces of 256 KiB      0.178 s         0.158 s
//   307,200 hashes of 1 KiB each      0.189 s         0.228 s
//
// The one large file is 11 % slower with Nettle, the many small parts 17 % faster; Nettle's
// state is a plain record on the caller's side (no allocation, no call that can fail) and
// its library is a tenth of libcrypto's size, which keeps the memory of a run small.

namespace {
sha256_ctx& contextOf(Sha256Hash& hash)
{
    static_assert(sizeof(sha256_ctx) <= sizeof(Sha256Hash::storage));
    static_assert(alignof(sha256_ctx) <= alignof(Sha256Hash));
    return *std::launder(reinterpret_cast<sha256_ctx*>(hash.storage));
}
}  // namespace

void startSha256(Sha256Hash& hash)
{
    sha256_init(new (hash.storage) sha256_ctx);
}

void addToSha256(Sha256Hash& hash, const char* bytes, std::size_t count)
{
    sha256_update(&contextOf(hash), count, reinterpret_cast<const uint8_t*>(bytes));
}

Sha256Digest finishSha256(Sha256Hash& hash)
{
    Sha256Digest digest;
    sha256_digest(&contextOf(hash), sizeof digest.bytes, digest.bytes);
    return digest;
}
