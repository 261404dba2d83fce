#include "common/md5.h"

// The one MD5 call that needs no system of its own: the platforms' files (unix/md5.cpp,
// win/md5.cpp) hold the running hash.

Md5Digest md5Of(const void* bytes, std::size_t count)
{
    Md5Hash hash;
    startMd5(hash);
    addToMd5(hash, bytes, count);
    return finishMd5(hash);
}
