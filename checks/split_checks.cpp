#include "checks/split_checks.h"

#include "common/file_io.h"
#include "common/text.h"
#include "engine/part_set.h"
#include "engine/split_recovery.h"

#include <cmath>
#include <cstring>

namespace {

// The number that an accepted value text spells.
uint64_t typedValueOf(const char* valueText)
{
    uint64_t value = 0;
    for (const char* digit = valueText; *digit != '\0'; ++digit)
        value = value * 10 + static_cast<uint64_t>(*digit - '0');
    return value;
}

// The message of the first value rule that `valueText` breaks, or nullptr when it spells
// an acceptable number.
const char* validateValueText(const char* valueText)
{
    if (std::strlen(valueText) > 10)
        return "You can at most write 10 characters";
    if (valueText[0] == '\0')
        return "Please Write Something in the textbox provided";
    if (!isDigitsOnly(valueText))
        return "Please write positive integers only";
    if (typedValueOf(valueText) == 0)
        return "Not an acceptable value";
    return nullptr;
}

// The message of the first limit that the request breaks, or nullptr within them all.
const char* splitLimitRefusal(bool byCount, uint64_t typedValue, uint64_t inputSize)
{
    if (inputSize > static_cast<uint64_t>(largestSplitFile))
        return "Maximum file size limit is 300 MB in this version; can't continue";
    if (inputSize < 2)
        return "Size of the selected file is too small ; can't continue.";
    if (byCount && typedValue > inputSize)
        return "Selected value for Number of Parts is too large; can't continue.";
    if (!byCount && typedValue * 1024 > inputSize)
        return "The Partsize was greater than the file size; can't continue.";
    return nullptr;
}

// Bytes per part: the smallest size of which `typedValue` parts cover the file, or
// `typedValue` kilobytes of 1024 bytes.
uint32_t partSizeFor(bool byCount, uint64_t typedValue, uint64_t inputSize)
{
    if (byCount)
        return static_cast<uint32_t>(std::ceil(static_cast<double>(inputSize) / static_cast<double>(typedValue)));
    return static_cast<uint32_t>(typedValue * 1024);
}

// The length of the file, measured without reading it; false when it cannot be opened
// for reading as a regular file.
bool measureInput(const char* inputPath, uint64_t& inputSize, FileProblem& problem)
{
    SystemFile input = openForReading(inputPath);
    if (!input.isOpen()) {
        problem = input.problem;
        return false;
    }
    closeFile(input);
    inputSize = static_cast<uint64_t>(input.length);
    return true;
}

// The message when the set that the split would write could not be merged back: its
// extension cannot be recorded, or one of its names would be too long to be chosen.
const char* unmergeableSetRefusal(const char* inputPath, const char* outputFolder, uint32_t partSize,
                                  uint64_t inputSize)
{
    SplitNames names = splitNamesOf(inputPath);
    names.baseName = placedIn(outputFolder, names.baseName);
    const auto fileSize = static_cast<int32_t>(inputSize);
    const InfoRecord record{partCountFor(fileSize, partSize), names.extension, fileSize};
    switch (mergeabilityOf(names.baseName, record)) {
    case Mergeability::Mergeable:
        return nullptr;
    case Mergeability::ExtensionNotRecordable:
        return "The extension of the selected file cannot be recorded; rename the file and try again.";
    case Mergeability::NamesTooLong:
        return "The names of the parts would be too long; move or rename the file and try again.";
    }
    return nullptr;
}
}  // namespace

SplitPlan planSplit(bool byCount, const char* valueText, const char* inputPath, const char* outputFolder)
{
    SplitPlan plan;
    if ((plan.refusal = validateValueText(valueText)))
        return plan;
    uint64_t inputSize = 0;
    if (!measureInput(inputPath, inputSize, plan.inputProblem)) {
        plan.refusal = "Input File cannot be opened";
        return plan;
    }
    plan.shownAs = RefusalShownAs::StatusText;
    const uint64_t typedValue = typedValueOf(valueText);
    if ((plan.refusal = splitLimitRefusal(byCount, typedValue, inputSize)))
        return plan;
    const uint32_t partSize = partSizeFor(byCount, typedValue, inputSize);
    if ((plan.refusal = unmergeableSetRefusal(inputPath, outputFolder, partSize, inputSize)))
        return plan;
    plan.partSize = partSize;
    plan.inputSize = inputSize;
    return plan;
}

SplitPlan withRecovery(SplitPlan plan)
{
    if (plan.refusal != nullptr)
        return plan;
    if (partCountFor(static_cast<int64_t>(plan.inputSize), plan.partSize) > mostPartsWithRecovery) {
        plan.refusal = "With recovery data a file can be split into at most 32,767 parts";
        plan.shownAs = RefusalShownAs::MessageBox;
    }
    return plan;
}
