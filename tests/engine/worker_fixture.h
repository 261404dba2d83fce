#pragma once
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// A fresh directory per test, a volume with room to spare, and the workers run to their end.
class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Runs a split of `input` with `partSize` on a thread of its own; returns its final code.
    // `checkedSize` is the size the checks measured (-1: none); `outputFolder` where the set
    // goes (empty: beside the input).
    int32_t split(const std::string& input, uint32_t partSize, int64_t checkedSize = -1,
                  const std::string& outputFolder = "");
    // Runs a merge from `setFile` on a thread of its own; returns its final code.
    int32_t merge(const std::string& setFile, const std::string& outputFolder = "");
    // Splits 10 bytes of "report.txt" into parts of 4: three parts and the info file.
    std::string makeReportSet();

    TempDir dir;
};
