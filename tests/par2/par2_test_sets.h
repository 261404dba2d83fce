#pragma once
#include "engine/par2/par2_reader.h"
#include "engine/par2/par2_writer.h"

#include <string>
#include <vector>

// Recovery sets made and read in memory, for the PAR2 room's tests.

struct MemoryFile {
    std::string name;
    std::string bytes;
};

struct MemorySet {
    std::string index;
    std::vector<std::string> volumes;  // one per exponent
};

// Protects `files` with the writer, stripe by stripe, as the file layer does.
MemorySet protectInMemory(const std::vector<MemoryFile>& files, uint64_t sliceSize,
                          const std::vector<uint32_t>& exponents = {0}, const Par2Arithmetic& arithmetic = {});

Par2Source memorySource(const std::string& bytes);

// Scans each string as a file of its own (source number = index) and assembles the set.
Par2SetStatus readInMemory(const std::vector<std::string>& files, Par2Set& set, Par2Findings* findings = nullptr);

// Bytes that are no PAR2 file, `count` of them.
std::string noise(std::size_t count, unsigned seed);
