#pragma once

namespace bench {

// Each flash runs `repeat` times; the run of median duration is reported.
int usbBench(int repeat);
int uartBench(int repeat);
int pollBench(int seconds);
// Restore Backup… on a folder of `count` backups.
int backupBench(int count);

} // namespace bench
