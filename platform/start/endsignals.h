#pragma once
#include <functional>

namespace platform {

// Calls `end` from the event loop when the process is asked to end by SIGTERM, SIGINT or SIGHUP
// (a session logging out, Ctrl+C in the terminal that started it), so that the program closes
// its windows and leaves as it does on Exit rather than being cut off. A signal that was ignored
// when the program started stays ignored. Call once, after QApplication exists.
void onEndSignals(std::function<void()> end);

} // namespace platform
