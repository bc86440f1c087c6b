/*
 * Carries bytes to and from a serial device through a non-blocking POSIX descriptor. The
 * constructor opens and configures it, Write and Read then work on it, and the first failure sets
 * a lost flag that is not cleared again, after which both return at once. A separate function
 * builds the caption of a listed port.
 */
#include "machine/grbl/SerialPort.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace plz {
namespace {

speed_t SpeedOf(int baud) {
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 230400: return B230400;
    case 500000: return B500000;
    case 1000000: return B1000000;
    // 115200 itself and any rate not listed above end up here.
    default: return B115200;
    }
}

} // namespace

FdSerialPort::FdSerialPort(const std::string& path, int baud, int waitMilliseconds)
    : waitMilliseconds_(waitMilliseconds) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    termios tio{};
    // Line settings apply only to a terminal; for another kind of file they are skipped and the
    // descriptor stays open.
    if (::tcgetattr(fd_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, SpeedOf(baud));
        ::cfsetospeed(&tio, SpeedOf(baud));
        tio.c_cflag |= CLOCAL | CREAD;
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
}

FdSerialPort::~FdSerialPort() {
    if (fd_ >= 0) ::close(fd_);
}

bool FdSerialPort::Write(std::string_view bytes) {
    if (Lost()) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // The output queue is full, so wait briefly and try again; the call lasts until the
            // queue takes all bytes or the port fails.
            if (errno == EAGAIN) {
                ::usleep(200);
                continue;
            }
            lost_ = true;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string FdSerialPort::Read() {
    std::string out;
    if (Lost()) return out;
    char buffer[4096];
    if (waitMilliseconds_ > 0) {
        pollfd ready{fd_, POLLIN, 0};
        ::poll(&ready, 1, waitMilliseconds_);
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // No byte waiting is normal; a hang-up or an error means the port is gone.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        // A read of 0 bytes also lands here. Bytes gathered before the loss are still returned.
        lost_ = true;
        break;
    }
    return out;
}

std::string SerialPortCaption(const SerialPortEntry& entry) {
    std::string caption = entry.Name;
    if (!entry.Description.empty()) caption += " \u2014 " + entry.Description;
    if (!entry.Maker.empty() && entry.Maker != entry.Description) caption += " (" + entry.Maker + ")";
    return caption;
}

} // namespace plz
