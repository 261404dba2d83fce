// Speed of the GF(2^16) multiply-add kernels: input bytes per second added into one
// recovery slice (dst ^= c * src), for each kernel, on a stripe that stays in the cache and
// on a region far larger than it, with a fresh factor prepared for every call as the
// recovery writer and the rebuild do. Also the plain XOR of exponent 0, and how long the
// rebuild's matrix inversion takes as the number of missing slices grows.
//
// usage: qv-gf16-speed [SECONDS_PER_FIGURE]   (default 0.5)
#include "engine/par2/gf16.h"
#include "engine/par2/gf16_matrix.h"
#include "engine/par2/gf16_region.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> randomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

// One pass of `kernel` over the region; without a kernel, the XOR of exponent 0.
void onePass(const Gf16Kernel* kernel, std::vector<uint8_t>& dst, const std::vector<uint8_t>& src, int32_t input)
{
    if (kernel == nullptr) {
        gf16AddRegion(dst.data(), src.data(), src.size());
        return;
    }
    const Gf16Factor factor = gf16PrepareFactor(par2InputFactor(input % par2MaxInputSlices, 1));
    gf16MultiplyAddWith(*kernel, dst.data(), src.data(), src.size(), factor);
}

// The best rate of five rounds, each of whole passes lasting at least `seconds`.
double gibPerSecond(const Gf16Kernel* kernel, size_t regionBytes, double seconds)
{
    const std::vector<uint8_t> src = randomBytes(regionBytes, 1);
    std::vector<uint8_t> dst = randomBytes(regionBytes, 2);
    double best = 0;
    for (int round = 0; round < 5; ++round) {
        const Clock::time_point start = Clock::now();
        double elapsed = 0;
        int32_t passes = 0;
        while (elapsed < seconds / 5) {
            onePass(kernel, dst, src, passes++);
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        }
        best = std::max(best, double(regionBytes) * passes / elapsed / (1024.0 * 1024 * 1024));
    }
    return best;
}

void printKernelRates(double seconds)
{
    const size_t regions[] = {256 * 1024, 64 * 1024 * 1024};
    std::printf("%-8s %12s %12s\n", "kernel", "256 KiB", "64 MiB");
    const Gf16Kernel kernels[] = {Gf16Kernel::Scalar, Gf16Kernel::Ssse3};
    for (const Gf16Kernel& kernel : kernels) {
        if (!gf16KernelAvailable(kernel)) {
            std::printf("%-8s %12s %12s\n", gf16KernelName(kernel), "n/a", "n/a");
            continue;
        }
        std::printf("%-8s %8.2f GiB/s %6.2f GiB/s\n", gf16KernelName(kernel),
                    gibPerSecond(&kernel, regions[0], seconds), gibPerSecond(&kernel, regions[1], seconds));
    }
    std::printf("%-8s %8.2f GiB/s %6.2f GiB/s\n", "xor", gibPerSecond(nullptr, regions[0], seconds),
                gibPerSecond(nullptr, regions[1], seconds));
}

void printPlanTimes()
{
    std::printf("\nrebuild plan (matrix inversion), missing slices of 32,768 inputs:\n");
    for (int32_t missingCount : {2, 10, 100, 500, 1000}) {
        std::vector<int32_t> missing(missingCount);
        std::iota(missing.begin(), missing.end(), 0);
        std::vector<uint32_t> exponents(missingCount);
        std::iota(exponents.begin(), exponents.end(), 0u);
        Par2RebuildPlan plan;
        const Clock::time_point start = Clock::now();
        const Par2PlanOutcome outcome = par2PlanRebuild(missing, exponents, plan);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("  M = %4d: %9.4f s%s\n", missingCount, seconds,
                    outcome == Par2PlanOutcome::Ready ? "" : " (not ready!)");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
    std::printf("GF(2^16) multiply-add, input bytes per second into one recovery slice (fastest: %s)\n",
                gf16KernelName(gf16FastestKernel()));
    printKernelRates(seconds > 0 ? seconds : 0.5);
    printPlanTimes();
    return 0;
}
