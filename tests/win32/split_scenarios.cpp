/*
 * Scenarios for splitting and merging. Each one writes pattern files into its own fresh directory,
 * drives the window through the shared steps, and then checks three things: the status text, the
 * message boxes and the files on disk. `expectOutcome` is the common wait after a job is started;
 * it also checks that the outcome is not replaced later. Part files follow the names that these
 * checks build: stem_partN.qv for each part and stem_part0.qvo for the info file.
 */
#include "checks.h"
#include "disk_files.h"
#include "support/program_texts.h"
#include "scenarios.h"

namespace {

// After a job has been launched: the outcome replaces the waiting text and stays.
bool expectOutcome(const RunningApp& app, const char* outcome, const std::string& what)
{
    // When the wait fails, the message adds the status actually shown and whether the process has
    // exited, so a crash is told apart from a wrong text.
    if (!expect(waitForStatus(app, outcome), what + ": the status text shows \"" + outcome + "\", it shows \"" +
                                                 statusText(app) + "\"" +
                                                 (isRunning(app) ? "" : "; the program has ended")))
        return false;
    // A second read after a pause catches a waiting text or a later update that overwrites the
    // outcome once it has appeared.
    Sleep(300);
    return expectText(statusText(app), outcome, what + ": the outcome stays in the status text");
}

}  // namespace

void splitByCount(const Workspace& workspace, RunningApp& app)
{
    const std::string directory = scenarioDirectory(workspace, "bycount");
    const std::string file = directory + "\\report.txt";
    const Bytes original = patternBytes(100000, 2);
    if (!openForSplitting(app, file, original))
        return;
    expectSplitPanelLooks(app);
    // 7 parts of 100000 bytes: 14286 bytes each, the last one 14284.
    pressStartSplitting(app, true, "7");
    expectOutcome(app, successText, "split into 7 parts");
    // The part set is checked against the original bytes with a first-part size of 14286: 100000 /
    // 7 is 14285.7, rounded up, and 6 × 14286 = 85716 leaves 14284.
    expectPartSet(directory + "\\report", ".txt", original, 14286, "split into 7 parts");

    expectText(windowText(control(app, IDC_VALUE)), "7", "the Split panel keeps its value after the start");
    expect(isButtonChecked(app, IDC_BY_COUNT), "the Split panel keeps its choice after the start");
    // Start Splitting is refused as if no file were chosen, so the finished split has cleared the
    // chosen file while the panel stays.
    expectRefusal(app, IDC_START_SPLIT, noFileText, "Start Splitting again after the split has ended");
}

void splitBySize(const Workspace& workspace, RunningApp& app)
{
    const std::string directory = scenarioDirectory(workspace, "bysize");
    const std::string file = directory + "\\archive.tar.gz";
    const Bytes original = patternBytes(1000000, 3);
    if (!openForSplitting(app, file, original))
        return;
    struct Click {
        int radio;
        bool countChecked;
    };
    // Each radio is clicked twice in a row, to check that a second click on a selected button
    // keeps it selected and its partner cleared.
    const Click clicks[] = {{IDC_BY_SIZE, false}, {IDC_BY_SIZE, false}, {IDC_BY_COUNT, true}, {IDC_BY_COUNT, true}};
    for (const Click& click : clicks) {
        postCommand(app, click.radio);
        const bool settled = waitUntil(
            [&] {
                return isButtonChecked(app, IDC_BY_COUNT) == click.countChecked &&
                       isButtonChecked(app, IDC_BY_SIZE) == !click.countChecked;
            },
            3000);
        // Each click is allowed 3000 ms to settle.
        expect(settled, "a click on radio " + std::to_string(click.radio) + " leaves exactly it selected");
    }
    postCommand(app, IDC_BY_SIZE);
    typeValue(app, "123");
    postCommand(app, IDM_SPLIT);
    // Actions > Split on a panel that is already shown rebuilds it: By Size and "123" give way to
    // By Count and an empty box.
    expect(waitUntil([&] { return windowText(control(app, IDC_VALUE)).empty() && isButtonChecked(app, IDC_BY_COUNT); }),
           "Actions > Split again brings the panel back new: \"Number of Parts\" and an empty value box");

    // Parts of 100 KB: nine of 102400 bytes and a last one of 78400.
    pressStartSplitting(app, false, "100");
    expectOutcome(app, successText, "split into parts of 100 KB");
    // The stem is archive.tar and the extension .gz, so parts are named from the last dot; 9 ×
    // 102400 = 921600, which leaves 78400 for the tenth part.
    expectPartSet(directory + "\\archive.tar", ".gz", original, 102400, "split into parts of 100 KB");
}

void mergeFromPartAndInfoFile(const Workspace& workspace, RunningApp& app)
{
    const std::string directory = scenarioDirectory(workspace, "merge");
    const std::string file = directory + "\\song.mp3";
    const Bytes original = patternBytes(250000, 4);
    writeFile(file, original);
    const std::string merged = directory + "\\song_merged.mp3";
    if (!openFile(app, file))
        return;
    // `pressStartSplitting` builds the Split panel itself, because only `openFile` has run here.
    pressStartSplitting(app, true, "4");
    expectOutcome(app, successText, "the split before the merge");
    Bytes list;
    // A line is 64 hex digits, two spaces, the name and LF: "song_part1.qv" has 13 characters.
    expect(readFile(directory + "\\song_parts.sha256", list) && list.size() == 4 * (64 + 2 + 14) + (64 + 2 + 15),
           "the split writes the checksum list, a line for each of the 4 parts and the info file, LF ends");

    struct MergeFrom {
        const char* chosen;
        const char* name;
    };
    // A merge is started once from a middle part and once from the info file; both must rebuild
    // song_merged.mp3.
    const MergeFrom starts[] = {{"\\song_part3.qv", "a part file"}, {"\\song_part0.qvo", "the info file"}};
    for (const MergeFrom& start : starts) {
        const std::string what = std::string("a merge from ") + start.name;
        // Spoil an earlier result, so that only a merge written anew can pass.
        writeFile(merged, patternBytes(10, 5));
        if (!openFile(app, directory + start.chosen))
            continue;
        // Choosing a file, even the same set again, must drop whichever panel was shown.
        expect(panelControlsAre(app, false, false), "choosing a file removes the panel");
        postCommand(app, IDM_MERGE);
        if (expect(waitUntil([&] { return panelControlsAre(app, false, true); }),
                   "Actions > Merge shows the Merge panel"))
            expectMergePanelLooks(app);
        postCommand(app, IDC_START_MERGE);
        expectOutcome(app, successText, what);
        Bytes result;
        expect(readFile(merged, result) && result == original, what + ": the merged file holds the original bytes");
        // After a merge the chosen file is cleared as well, so a second Start Merging meets the
        // no-file refusal.
        expectRefusal(app, IDC_START_MERGE, noFileText, what + ": Start Merging again after the merge has ended");
    }

    // The original song.mp3 is chosen, and it has no set beside it of its own name pattern, so the
    // merge must end in the not-mergeable outcome.
    if (openFile(app, file)) {
        postCommand(app, IDM_MERGE);
        waitUntil([&] { return panelControlsAre(app, false, true); });
        postCommand(app, IDC_START_MERGE);
        expectOutcome(app, notMergeableText, "a merge of a file that belongs to no part set");
    }

    // One byte of part 2 changed after the split: the checksum list gives it away.
    Bytes part;
    const std::string partTwo = directory + "\\song_part2.qv";
    if (expect(readFile(partTwo, part) && part.size() > 100, "part 2 can be read back")) {
        // Flipping the low bit of byte 100 keeps the size, so only the checksum list can reveal
        // the change.
        part[100] ^= 0x01;
        writeFile(partTwo, part);
    }
    if (openFile(app, directory + "\\song_part1.qv")) {
        postCommand(app, IDM_MERGE);
        waitUntil([&] { return panelControlsAre(app, false, true); });
        postCommand(app, IDC_START_MERGE);
        // Under the outcome, the file that is not as it was split, by name.
        const std::string outcome = std::string(partChangedText) + "\nMissing or damaged: song_part2.qv";
        expectOutcome(app, outcome.c_str(), "a merge of a set with a changed part");
    }
}

void splitRefusals(const Workspace& workspace, RunningApp& app)
{
    const std::string directory = scenarioDirectory(workspace, "refusals");

    const std::string tenBytes = directory + "\\ten.bin";
    writeFile(tenBytes, patternBytes(10, 6));
    if (openFile(app, tenBytes)) {
        struct ValueRule {
            const char* typed;
            const char* message;
        };
        // Value rules are checked for length first (11 digits), then for emptiness, then for
        // digits only (a leading space, sign, decimal point and exponent all fail), then for zero,
        // including ten zeros that fit the length.
        const ValueRule rules[] = {
            {"12345678901", tooManyCharactersText},
            {"", emptyValueText},
            {" 5", notDigitsText},
            {"-5", notDigitsText},
            {"1.5", notDigitsText},
            {"1e3", notDigitsText},
            {"0", zeroValueText},
            {"0000000000", zeroValueText},
        };
        for (const ValueRule& rule : rules) {
            pressStartSplitting(app, true, rule.typed);
            // These refusals come as Error boxes, while the limits below are reported in the
            // status text.
            expectMessageBox(app, errorCaption, rule.message, BoxIcon::Exclamation,
                             std::string("the value \"") + rule.typed + "\"");
        }
        expectText(statusText(app), tenBytes, "refused values leave the status text and the chosen file");
        pressStartSplitting(app, true, "11");
        // Eleven parts of a 10-byte file pass the value rules but fail against the file, so this
        // refusal lands in the status text.
        expect(waitForStatus(app, tooManyPartsText), "11 parts of a 10-byte file are refused in the status text");
        expect(!fileExists(directory + "\\ten_part1.qv"), "a refused split writes no part");
    }

    struct Limit {
        const char* name;
        uint64_t size;
        bool byCount;
        const char* value;
        const char* message;
    };
    // 314572800 is 300 × 1048576. One byte over is refused by size, the exact size with 9999999999
    // parts is refused for too many parts, 0 and 1 byte are too small, and By Size with 1 KB
    // against 1023 bytes or 4194304 KB against 300 MB is refused as a part too large.
    const Limit limits[] = {
        {"over-limit.bin", 314572801, true, "2", over300MbText},
        {"at-limit.bin", 314572800, true, "9999999999", tooManyPartsText},
        {"one-byte.bin", 1, true, "1", tooSmallText},
        {"empty.bin", 0, false, "1", tooSmallText},
        {"kb-less-one.bin", 1023, false, "1", partTooLargeText},
        {"four-gib-parts.bin", 314572800, false, "4194304", partTooLargeText},
    };
    for (const Limit& limit : limits) {
        const std::string path = directory + "\\" + limit.name;
        // Only the size matters for these refusals, so the files are made sparse instead of
        // filled.
        expect(makeSparseFile(path, limit.size), std::string("make ") + limit.name);
        if (!openFile(app, path))
            continue;
        pressStartSplitting(app, limit.byCount, limit.value);
        expect(waitForStatus(app, limit.message), std::string(limit.name) + " with the value " + limit.value +
                                                      " is refused with \"" + limit.message +
                                                      "\", the status shows \"" + statusText(app) + "\"");
        // The stem is cut at the last dot, giving "over-limit" from "over-limit.bin", and both a
        // first part and an info file must be absent.
        const std::string base = path.substr(0, path.rfind('.'));
        expect(!fileExists(base + "_part1.qv") && !fileExists(base + "_part0.qvo"),
               std::string("a refused split of ") + limit.name + " writes nothing");
    }

    // The chosen file vanishes before the button is pressed.
    const std::string vanishing = directory + "\\vanishing.bin";
    writeFile(vanishing, patternBytes(100, 7));
    if (openFile(app, vanishing)) {
        // The file is deleted after it was chosen, so the status still names it while it no longer
        // exists.
        deleteFile(vanishing);
        pressStartSplitting(app, true, "abc");
        // "abc" is refused as non-digits, not as a missing file, so the value is checked before
        // the file is opened.
        expectMessageBox(app, errorCaption, notDigitsText, BoxIcon::Exclamation,
                         "the value rules come before the file");
        pressStartSplitting(app, true, "2");
        // With a valid value the vanished file gives the input-not-opened box.
        expectMessageBox(app, errorCaption, inputNotOpenedText, BoxIcon::Exclamation,
                         "a chosen file that has vanished");
    }
}
