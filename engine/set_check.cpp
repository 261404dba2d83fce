#include "engine/set_check.h"

#include "common/file_io.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

// The size most of the full parts share when no size is shared by more than half of them:
// the sizes sorted, the longest run of one size, part 1's on a tie.
int64_t mostSharedSize(const std::vector<int32_t>& sizes, int32_t first)
{
    std::vector<int32_t> full(sizes.begin() + 1, sizes.end() - 1);
    full.erase(std::remove(full.begin(), full.end(), -1), full.end());
    std::sort(full.begin(), full.end());
    int32_t best = first;
    std::ptrdiff_t bestCount = std::count(full.begin(), full.end(), first);
    for (auto run = full.begin(); run != full.end();) {
        const auto runEnd = std::upper_bound(run, full.end(), *run);
        if (runEnd - run > bestCount) {
            best = *run;
            bestCount = runEnd - run;
        }
        run = runEnd;
    }
    return best;
}

}  // namespace

int64_t fullPartSizeOf(const std::vector<int32_t>& sizes)
{
    if (sizes.size() < 3)
        return -1;
    const auto begin = sizes.begin() + 1;
    const auto end = sizes.end() - 1;
    const auto firstFound = std::find_if(begin, end, [](int32_t size) { return size >= 0; });
    if (firstFound == end)
        return -1;
    const int32_t first = *firstFound;
    const auto opened = end - begin - std::count(begin, end, -1);
    // Most sets are sound: part 1 shared by more than half of the full parts decides at once.
    if (2 * std::count(begin, end, first) > opened)
        return first;
    return mostSharedSize(sizes, first);
}

bool partSizeFits(int64_t size, int32_t partNumber, int64_t fullPartSize, const InfoRecord& record)
{
    if (partNumber < record.partCount)
        return size == fullPartSize;
    if (record.partCount == 1)
        return size == record.fileSize;
    if (fullPartSize < 0)
        return size > 0 && size <= record.fileSize;
    return size > 0 && size <= fullPartSize && size == record.fileSize - fullPartSize * (record.partCount - 1);
}

void reserveIdentities(PartIdentities& identities, int32_t partCount)
{
    identities.onDevice.reserve(static_cast<std::size_t>(partCount));
}

void notePartIdentity(PartIdentities& identities, const FileIdentity& identity, int32_t partNumber)
{
    if (!identities.deviceKnown) {
        identities.deviceKnown = true;
        identities.device = identity.device;
    }
    if (identity.device == identities.device)
        identities.onDevice.emplace_back(identity.index, partNumber);
    else
        identities.elsewhere.emplace_back(identity, partNumber);
}

namespace {

// Sorts `parts` by file, and within one file by part number, and adds every part after the
// first of its file to `repeated`. `before` orders files; it is a type rather than a
// function pointer so that the sort of 307,200 parts can inline it.
template <typename File, typename Before>
void addRepeated(std::vector<std::pair<File, int32_t>>& parts, PartList& repeated, Before before)
{
    std::sort(parts.begin(), parts.end(), [before](const auto& a, const auto& b) {
        return before(a.first, b.first) || (!before(b.first, a.first) && a.second < b.second);
    });
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (!before(parts[i - 1].first, parts[i].first))
            repeated.add(parts[i].second);
    }
    parts.clear();
    parts.shrink_to_fit();
}

}  // namespace

void findRepeatedParts(PartIdentities& identities, PartList& repeated)
{
    addRepeated(identities.onDevice, repeated, std::less<uint64_t>());
    addRepeated(identities.elsewhere, repeated, [](const FileIdentity& a, const FileIdentity& b) {
        return std::tie(a.device, a.index) < std::tie(b.device, b.index);
    });
}
