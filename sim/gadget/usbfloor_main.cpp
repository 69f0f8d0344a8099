// tachra2-usbfloor: the floors of a flash through the real stack, for the
// benchmark figures of the guest (tests/realusb/guest/tests/floors.sh).
//   tachra2-usbfloor reports HIDRAW COUNT
//       COUNT 64-byte output reports (a command report with no meaning) and
//       COUNT 14-byte status feature reads; prints the mean of each in us
//   tachra2-usbfloor bulk USBNODE ENDPOINT COUNT
//       COUNT 512-byte transfers to the bulk OUT ENDPOINT of interface 1,
//       each closed by a zero-length packet; prints their mean in us
// Nothing here is what the program does; it is what no program can beat.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double meanMicros(Clock::time_point begin, int count)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / count;
}

int reports(const char *node, int count)
{
    const int fd = ::open(node, O_RDWR);
    if (fd < 0) {
        std::fprintf(stderr, "tachra2-usbfloor: %s: %s\n", node, std::strerror(errno));
        return 1;
    }
    unsigned char out[64] = {1, 0}; // command report, code 0: the device ignores it
    auto begin = Clock::now();
    for (int i = 0; i < count; ++i)
        if (::write(fd, out, sizeof out) != ssize_t(sizeof out)) {
            std::fprintf(stderr, "tachra2-usbfloor: output report: %s\n", std::strerror(errno));
            return 1;
        }
    const double output = meanMicros(begin, count);
    begin = Clock::now();
    for (int i = 0; i < count; ++i) {
        unsigned char status[15] = {3};
        if (::ioctl(fd, HIDIOCGFEATURE(sizeof status), status) < 0) {
            std::fprintf(stderr, "tachra2-usbfloor: status report: %s\n", std::strerror(errno));
            return 1;
        }
    }
    std::printf("output-report-us %.0f\nfeature-read-us %.0f\n", output, meanMicros(begin, count));
    ::close(fd);
    return 0;
}

int bulk(const char *node, unsigned endpoint, int count)
{
    const int fd = ::open(node, O_RDWR);
    unsigned interface = 1;
    if (fd < 0 || ::ioctl(fd, USBDEVFS_CLAIMINTERFACE, &interface) < 0) {
        std::fprintf(stderr, "tachra2-usbfloor: %s: %s\n", node, std::strerror(errno));
        return 1;
    }
    unsigned char chunk[512] = {};
    const auto begin = Clock::now();
    for (int i = 0; i < count; ++i) {
        usbdevfs_bulktransfer data{endpoint, sizeof chunk, 5000, chunk};
        usbdevfs_bulktransfer zlp{endpoint, 0, 5000, chunk};
        if (::ioctl(fd, USBDEVFS_BULK, &data) != int(sizeof chunk) || ::ioctl(fd, USBDEVFS_BULK, &zlp) < 0) {
            std::fprintf(stderr, "tachra2-usbfloor: bulk transfer: %s\n", std::strerror(errno));
            return 1;
        }
    }
    std::printf("bulk-512-us %.0f\n", meanMicros(begin, count));
    ::ioctl(fd, USBDEVFS_RELEASEINTERFACE, &interface);
    ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "reports") == 0)
        return reports(argv[2], std::max(1, std::atoi(argv[3])));
    if (argc == 5 && std::strcmp(argv[1], "bulk") == 0)
        return bulk(argv[2], unsigned(std::strtoul(argv[3], nullptr, 0)), std::max(1, std::atoi(argv[4])));
    std::fprintf(stderr, "usage: tachra2-usbfloor reports HIDRAW COUNT | bulk USBNODE ENDPOINT COUNT\n");
    return 2;
}
