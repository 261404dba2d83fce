#pragma once

// The ids and texts of the window programs as a user meets them, written out once for
// every window test (the shell logic's, the Qt window's and the Win32 driver's), apart
// from the program's own copy so that a wrong id or word in the program is caught rather
// than copied. Plain constants only: the Win32 driver is built with MinGW.

// Menu commands.
constexpr int IDM_OPEN = 101;
constexpr int IDM_EXIT = 102;
constexpr int IDM_SPLIT = 103;
constexpr int IDM_MERGE = 104;
constexpr int IDM_HOWTO = 105;
constexpr int IDM_ABOUT = 106;
constexpr int IDM_RECOVERY = 107;

// Controls of the main window.
constexpr int IDC_STATUS = 111;
constexpr int IDC_BY_COUNT = 112;
constexpr int IDC_BY_SIZE = 113;
constexpr int IDC_VALUE = 114;
constexpr int IDC_START_SPLIT = 115;
constexpr int IDC_START_MERGE = 116;

// The main window and its menu bar.
constexpr const char* windowClassText = "WindowsApp";
constexpr const char* windowTitleText = "Quorvanteline";

struct MenuItemText {
    const char* popupTitle;
    const char* text;
    int commandId;
    bool checkable = false;
};
// clang-format off
constexpr MenuItemText menuTexts[] = {
    {"&File", "&Open", IDM_OPEN},        {"&File", "E&xit", IDM_EXIT},
    {"&Actions", "&Split", IDM_SPLIT},   {"&Actions", "&Merge", IDM_MERGE},
    {"&Actions", "Add &Recovery Data to Splits", IDM_RECOVERY, true},
    {"&Help", "H&ow To Use", IDM_HOWTO}, {"&Help", "&About", IDM_ABOUT},
};
// clang-format on

// Control texts.
constexpr const char* startText =
    "No File currently open; Select File to open file.\nSelect help to know how to use the software";
constexpr const char* countRadioText = "Number of Parts";
constexpr const char* sizeRadioText = "Part Size in KBs";
constexpr const char* startSplitText = "Start Splitting";
constexpr const char* startMergeText = "Start Merging";

// Message boxes.
constexpr const char* errorCaption = "Error";
constexpr const char* busyText = "Please wait while the current action is being performed";
constexpr const char* noFileText = "Please choose a file first";
constexpr const char* notStartedText = "The job could not be started; please try again.";
constexpr const char* closeQuestionText = "The current file is not finished processing. Are you sure you want to exit";
constexpr const char* sorryCaption = "Sorry";
constexpr const char* helpNotLoadedText = "Help could not be loaded";
constexpr const char* aboutCaption = "About This Program";
constexpr const char* aboutFirstLine = "Quorvanteline v 1.0";
constexpr const char* howToUseFileName = "How To Use Quorvanteline.txt";

// Refusals of a split: the value rules and the unopenable file in a box, the limits in the
// status text.
constexpr const char* tooManyCharactersText = "You can at most write 10 characters";
constexpr const char* emptyValueText = "Please Write Something in the textbox provided";
constexpr const char* notDigitsText = "Please write positive integers only";
constexpr const char* zeroValueText = "Not an acceptable value";
constexpr const char* inputNotOpenedText = "Input File cannot be opened";
constexpr const char* over300MbText = "Maximum file size limit is 300 MB in this version; can't continue";
constexpr const char* tooSmallText = "Size of the selected file is too small ; can't continue.";
constexpr const char* tooManyPartsText = "Selected value for Number of Parts is too large; can't continue.";
constexpr const char* partTooLargeText = "The Partsize was greater than the file size; can't continue.";
constexpr const char* extensionNotRecordableText =
    "The extension of the selected file cannot be recorded; rename the file and try again.";
constexpr const char* partNamesTooLongText =
    "The names of the parts would be too long; move or rename the file and try again.";

// The status text while a job runs, and its outcome by status code.
constexpr const char* splittingText = "Please wait, your file is being split...";
constexpr const char* mergingText = "Please wait, your file is being merged...";
constexpr const char* successText = "The operation was successful.";
constexpr const char* recoveryOnText =
    "Splits add recovery data: NAME_parts.par2 and NAME_parts.vol0+1.par2 rebuild any one lost or damaged file";
constexpr const char* recoveryOffText = "Splits add no recovery data";
constexpr const char* tooManyPartsForRecoveryText = "With recovery data a file can be split into at most 32,767 parts";
constexpr const char* inputMissingText = "The File was not found; operation unsuccessful.";
constexpr const char* partNotCreatedText =
    "One or more output files could not be created. The operation might not be fully successful.";
constexpr const char* infoNotCreatedText =
    "Part0.qvo file, which contains the information, could not be created. Please Try again.";
constexpr const char* infoMissingText =
    "Part0.qvo file, which contains the information, could not be found. operation failed.";
constexpr const char* notMergeableText =
    "The file selected is not valid for merging; please choose files with extensions 'qv' and 'qvo' only";
constexpr const char* badPartNameText = "The name of the file selected is not valid for merging.";
constexpr const char* partMissingText =
    "One or more input files couldn't be found. The operation might not be fully successful.";
constexpr const char* infoInvalidText = "part0.qvo does not contain valid information; operation failed.";
constexpr const char* noSpaceText =
    "There is not enough free space available for this action in the selected drive. Please free some space and "
    "try again";
constexpr const char* mergedNotWrittenText = "The merged file could not be written; operation unsuccessful.";
constexpr const char* sizeMismatchText =
    "The merged file does not have the size of the original file; the parts may be damaged.";
constexpr const char* inputChangedText =
    "The selected file changed after it was checked; nothing was written. Please try again.";
constexpr const char* partChangedText =
    "A part of the set is not as it was split; the merged file is not the original.";
