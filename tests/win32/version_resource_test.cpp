// Reads the version resource back from both built programs, as a file's Properties do.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Program {
    const char* path;  // as the build wrote it
    const char* originalName;
};

class VersionResourceTest : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        DWORD ignored = 0;
        // A size of 0 means the file has no version resource; the handle output is not needed.
        const DWORD size = GetFileVersionInfoSizeA(GetParam().path, &ignored);
        // An `ASSERT` failure in `SetUp` stops the test before the body reads an empty block.
        ASSERT_NE(size, 0u) << GetParam().path << " carries no version resource";
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(GetParam().path, 0, size, block.data()));
    }

    // A value of the resource's U.S. English, Unicode string table.
    std::string text(const char* name)
    {
        // The key picks the string table of language 0409 and code page 04B0.
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        char* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
            return "<missing>";
        return std::string(value);
    }

    std::vector<char> block;
};

TEST_P(VersionResourceTest, NamesTheProductAndTheProjectVersion)
{
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    const DWORD major = QV_VERSION_MAJOR, minor = QV_VERSION_MINOR, patch = QV_VERSION_PATCH;
    // Major and minor share the high DWORD and the patch takes the high half of the low one, so
    // 1.2.3 packs as 0x00010002 and 0x00030000, with the fourth field 0.
    EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwProductVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(text("ProductName"), "Quorvanteline");
    EXPECT_EQ(text("FileVersion"), QV_VERSION);
    EXPECT_EQ(text("ProductVersion"), QV_VERSION);
    EXPECT_EQ(text("OriginalFilename"), GetParam().originalName);
    EXPECT_EQ(text("CompanyName"), "Lena Quorvant");
    const std::string description = text("FileDescription");
    // `rfind` from position 0 matches only at the start, so the description must begin with the
    // product name and may go on after it.
    EXPECT_EQ(description.rfind("Quorvanteline", 0), 0u) << description;
}

// One block of checks is run for each of both programs, each with its own original file name; the
// name lambda gives them readable test names by index.
INSTANTIATE_TEST_SUITE_P(BothPrograms, VersionResourceTest,
                         ::testing::Values(Program{QV_WINDOW_PROGRAM, "Quorvanteline.exe"},
                                           Program{QV_CLI_PROGRAM, "quorvanteline-cli.exe"}),
                         [](const auto& info) { return info.index == 0 ? "WindowProgram" : "CommandLine"; });

}  // namespace
