/*
 * Makes every row of the file-call table, each starting with its current and original function set
 * to the platform's own function. constinit sets each row at compile time, so a call made before
 * main never finds a row unset. A test that swaps `current` leaves `original` pointing at the
 * platform's function.
 */
#include "common/system_file_calls.h"

// The platform's own functions (unix/file_io.cpp, win/file_io.cpp), declared here alone,
// each with the signature of its row.
namespace platformCalls {
// Each line declares a function of the row's exact signature under the row's own name. The
// namespace keeps it apart from the row object of that name, and a platform file gives the
// definition.
decltype(openToRead)::Signature openToRead;
decltype(openToWrite)::Signature openToWrite;
decltype(factsOfOpenFile)::Signature factsOfOpenFile;
decltype(factsOfName)::Signature factsOfName;
decltype(removeName)::Signature removeName;
decltype(renameNoReplace)::Signature renameNoReplace;
decltype(readOnce)::Signature readOnce;
decltype(writeOnce)::Signature writeOnce;
decltype(copyRangeOnce)::Signature copyRangeOnce;
decltype(cutToZero)::Signature cutToZero;
decltype(seekOnce)::Signature seekOnce;
decltype(closeOnce)::Signature closeOnce;
decltype(freeBytesOf)::Signature freeBytesOf;
decltype(namesInFolder)::Signature namesInFolder;
}  // namespace platformCalls

// The rows, set to the platform's own functions before any code of the program runs.
constinit decltype(openToRead) openToRead{"openToRead", platformCalls::openToRead};
// Each row's name string is its variable's own name, which is how a test picks the call. A new row
// is made here as well as declared and listed in fileCallTable.
constinit decltype(openToWrite) openToWrite{"openToWrite", platformCalls::openToWrite};
constinit decltype(factsOfOpenFile) factsOfOpenFile{"factsOfOpenFile", platformCalls::factsOfOpenFile};
constinit decltype(factsOfName) factsOfName{"factsOfName", platformCalls::factsOfName};
constinit decltype(removeName) removeName{"removeName", platformCalls::removeName};
constinit decltype(renameNoReplace) renameNoReplace{"renameNoReplace", platformCalls::renameNoReplace};
constinit decltype(readOnce) readOnce{"readOnce", platformCalls::readOnce};
constinit decltype(writeOnce) writeOnce{"writeOnce", platformCalls::writeOnce};
constinit decltype(copyRangeOnce) copyRangeOnce{"copyRangeOnce", platformCalls::copyRangeOnce};
constinit decltype(cutToZero) cutToZero{"cutToZero", platformCalls::cutToZero};
constinit decltype(seekOnce) seekOnce{"seekOnce", platformCalls::seekOnce};
constinit decltype(closeOnce) closeOnce{"closeOnce", platformCalls::closeOnce};
constinit decltype(freeBytesOf) freeBytesOf{"freeBytesOf", platformCalls::freeBytesOf};
constinit decltype(namesInFolder) namesInFolder{"namesInFolder", platformCalls::namesInFolder};
