#include "cli/console.h"

// A terminal here shows the bytes it is given in the locale's encoding; nothing to switch.
void useUtf8Console() {}

void restoreConsole() {}
