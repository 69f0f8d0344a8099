#pragma once

namespace bench {

int usbBench();
int uartBench();
int pollBench(int seconds);

} // namespace bench
