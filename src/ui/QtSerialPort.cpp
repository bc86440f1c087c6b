#include "ui/QtSerialPort.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace plz::ui {

QtSerialPort::QtSerialPort(const std::string& port, int baud, int waitMilliseconds)
    : port_(std::make_unique<QSerialPort>()), wait_(waitMilliseconds) {
    port_->setPortName(QString::fromStdString(port));
    port_->setBaudRate(baud);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    lost_ = !port_->open(QIODevice::ReadWrite);
}

QtSerialPort::~QtSerialPort() = default;

void QtSerialPort::CheckError() {
    // A timeout only says nothing came; anything else means the port is gone
    // (unplugged, closed on the far side, refused).
    switch (port_->error()) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError: break;
    default: lost_ = true; break;
    }
    port_->clearError();
}

bool QtSerialPort::Write(std::string_view bytes) {
    if (lost_) return false;
    const qint64 written = port_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (written != static_cast<qint64>(bytes.size())) {
        lost_ = true;
        return false;
    }
    // Hand the bytes to the device now: the controller counts on them, and
    // the window's event loop may not run before the next read.
    while (!lost_ && port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(1000)) {
            CheckError();
            if (port_->bytesToWrite() > 0) lost_ = true;  // a second without taking a byte
        }
    }
    CheckError();
    return !lost_;
}

std::string QtSerialPort::Read() {
    if (lost_) return {};
    if (port_->bytesAvailable() == 0) port_->waitForReadyRead(wait_);
    CheckError();
    const QByteArray bytes = port_->readAll();
    CheckError();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::vector<SerialPortEntry> QtSerialPortEnumerator::Ports() const {
    std::vector<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back({info.systemLocation().toStdString(), info.description().toStdString(),
                         info.manufacturer().toStdString()});
    return ports;
}

} // namespace plz::ui
