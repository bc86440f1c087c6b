#pragma once
// A serial link to a controller, as the G-code machine procedures see it:
// bytes out, the bytes that have arrived, and whether the port is gone. The
// window opens a real port (Qt Serial Port); tests use a simulated controller
// in memory or on a pseudo-terminal.
#include <string>
#include <string_view>
#include <vector>

namespace plz {

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // False when the bytes could not be handed over (the port is lost).
    virtual bool Write(std::string_view bytes) = 0;
    // The bytes that arrived since the last call; empty when none did.
    virtual std::string Read() = 0;
    // The port was unplugged or failed; nothing more will pass.
    virtual bool Lost() const = 0;
};

// A serial port the system lists, for the person to pick from.
struct SerialPortEntry {
    std::string Name;         // what opens it: "/dev/ttyUSB0", "COM3"
    std::string Description;  // "USB Serial", may be empty
    std::string Maker;        // the USB device's maker, "FTDI", may be empty
};
// The ports of the system; the window's lists the ports Qt finds, tests give
// their own.
class SerialPortEnumerator {
public:
    virtual ~SerialPortEnumerator() = default;
    virtual std::vector<SerialPortEntry> Ports() const = 0;
};
// "/dev/ttyUSB0 — USB Serial (FTDI)": what a list shows of a port.
std::string SerialPortCaption(const SerialPortEntry& entry);

// A port on a POSIX file descriptor (a tty or a pseudo-terminal), raw mode,
// never blocking. Owns the descriptor.
class FdSerialPort : public SerialPort {
public:
    // Opens path in raw mode at the baud rate; Lost() is true when it failed.
    // A read that finds nothing waits up to waitMilliseconds for a byte, so
    // that a procedure polling on the wall clock sleeps between two replies.
    FdSerialPort(const std::string& path, int baud, int waitMilliseconds = 0);
    ~FdSerialPort() override;
    FdSerialPort(const FdSerialPort&) = delete;
    FdSerialPort& operator=(const FdSerialPort&) = delete;

    bool Write(std::string_view bytes) override;
    std::string Read() override;
    bool Lost() const override { return fd_ < 0 || lost_; }

private:
    int fd_ = -1;
    bool lost_ = false;
    int waitMilliseconds_ = 0;
};

} // namespace plz
