// The speed of the recovery format's arithmetic on this machine, one core, data in memory:
// MD5, CRC-32 and the XOR of exponent 0, each over 256 MiB in stripes of the writer's
// width. Prints one line per operation in GiB/s (best of 3).

#include "common/crc32.h"
#include "common/md5.h"
#include "engine/par2/par2_packets.h"
#include "engine/par2/par2_writer.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr std::size_t totalBytes = std::size_t{256} << 20;

double bestGibPerSecond(const std::function<void(const std::string&)>& work, const std::string& stripe)
{
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t done = 0; done < totalBytes; done += stripe.size())
            work(stripe);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        const double rate = static_cast<double>(totalBytes) / seconds.count() / (1 << 30);
        best = rate > best ? rate : best;
    }
    return best;
}

}  // namespace

int main()
{
    std::string stripe(par2StripeWidth, '\0');
    for (std::size_t i = 0; i < stripe.size(); ++i)
        stripe[i] = static_cast<char>(i * 2654435761u >> 13);
    std::string accumulator(stripe.size(), '\0');
    Md5Hash hash;
    startMd5(hash);
    uint32_t crc = 0;
    const double md5 = bestGibPerSecond([&](const std::string& s) { addToMd5(hash, s.data(), s.size()); }, stripe);
    const double crc32 =
        bestGibPerSecond([&](const std::string& s) { crc = addToCrc32(crc, s.data(), s.size()); }, stripe);
    const double xorRate =
        bestGibPerSecond([&](const std::string& s) { xorPar2Window(accumulator.data(), s.data(), s.size()); }, stripe);
    const Md5Digest digest = finishMd5(hash);
    std::printf("md5    %.2f GiB/s\ncrc32  %.2f GiB/s\nxor    %.2f GiB/s\n", md5, crc32, xorRate);
    // The results are used, so that no work is left out by the optimiser.
    return (digest.bytes[0] ^ crc ^ static_cast<unsigned char>(accumulator[7])) == 0x1ff ? 1 : 0;
}
