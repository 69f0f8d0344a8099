#pragma once

// What a run-mode pass asks the program to do next. Any other value ends the
// process with status 1.
enum RunMode { Exit = 0, Console = 1, Updater = 2 };
