#pragma once

// Settings that cannot be saved are told in a box (and on the terminal),
// once per process, when the event loop runs: by then the interface
// language is loaded and the box has a window to sit on.
void reportSettingsInBoxes();
