#pragma once
// The serial port of a G-code machine through Qt Serial Port: the byte
// stream the core's GRBL link reads and writes, with no protocol here.
#include <memory>
#include <string>

#include "machine/grbl/SerialPort.h"

class QSerialPort;

namespace plz::ui {

class QtSerialPort : public SerialPort {
public:
    // Opens the port (a device name such as ttyUSB0 or a path) at the baud
    // rate, 8N1, no flow control; Lost() is true when it could not be opened.
    // A read that finds nothing waits up to waitMilliseconds for a byte, so a
    // procedure polling a real controller does not spin: tests whose clock
    // is virtual pass 0.
    QtSerialPort(const std::string& port, int baud, int waitMilliseconds);
    ~QtSerialPort() override;

    bool Write(std::string_view bytes) override;
    std::string Read() override;
    bool Lost() const override { return lost_; }

private:
    void CheckError();

    std::unique_ptr<QSerialPort> port_;
    int wait_ = 0;
    bool lost_ = false;
};

// The serial ports Qt finds on the system, by their system location.
class QtSerialPortEnumerator : public SerialPortEnumerator {
public:
    std::vector<SerialPortEntry> Ports() const override;
};

} // namespace plz::ui
