#pragma once

// What a run-mode pass asks the program to do next. Any other value ends the
// process with status 1.
enum RunMode { Exit = 0, Console = 1, Updater = 2 };

// The lines on which an updater pass can look for the bootloader, under the
// names the updater window takes. A pass that hands over to the updater
// names one of them along with the mode.
namespace transport {
inline constexpr char usb[] = "usb";
inline constexpr char rs485[] = "rs485";
} // namespace transport
