#pragma once
#include "common/file_io.h"

#include <cstdint>

// The decisions behind Start Splitting that need no window system: the rules for the
// typed value (at most 10 characters, not empty, digits only, not 0), the limits on the
// chosen file (at most 300 MB, at least 2 bytes, no more parts than bytes, no part larger
// than the file, a set that can be merged back), and the part size they lead to. The window
// and the command line both go through planSplit, so every rule and text lives here once.

// Capacity of the buffer the value box is read into: 11 characters and the NUL.
constexpr int valueTextCapacity = 12;

// How a refused request is shown: a value or open refusal as a message box, a limit as
// the status text.
enum class RefusalShownAs { MessageBox, StatusText };

struct SplitPlan {
    const char* refusal = nullptr;  // nullptr when the split may start
    RefusalShownAs shownAs = RefusalShownAs::MessageBox;
    uint32_t partSize = 0;
    uint64_t inputSize = 0;    // the chosen file's size as measured, for the worker to hold it to
    FileProblem inputProblem;  // why the chosen file could not be opened, when that is the refusal
};

// Runs every check of Start Splitting in order (value rules, the chosen file opens as a
// regular file, the limits, the set's extension and names) and, when all pass, computes
// the part size. The set's names are judged in `outputFolder` (empty: beside the input).
SplitPlan planSplit(bool byCount, const char* valueText, const char* inputPath, const char* outputFolder = "");

// A split of the plan with recovery data: the same plan, refused (as a message box) when it
// makes more parts than PAR2 holds beside the info file.
SplitPlan withRecovery(SplitPlan plan);
