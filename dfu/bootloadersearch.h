#pragma once

// How a client looks for a bootloader that may still be starting (after the
// fan emulator's hand-over, a restart or a plug-in): the updater window and
// tachra2-cli try alike, so that a unit one of them finds the other finds.
namespace dfu {

constexpr int kSearchAttempts = 10;
constexpr int kSearchInterval = 500; // ms between two attempts

} // namespace dfu
