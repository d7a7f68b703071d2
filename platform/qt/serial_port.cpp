// The communications driver on Qt SerialPort. Received bytes wait in Qt's read buffer (the
// receive queue); notifications are posted to the window as WM_COMMNOTIFY, at most one of
// each kind waiting at a time, as the original driver did.
#include <QSerialPort>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <memory>

#include "core/native_path.h"
#include "platform/application.h"
#include "platform/profile.h"
#include "platform/qt/internal.h"
#include "platform/serial_port.h"

namespace taskora {
namespace {

// One open port. The table in ports() owns it, and its index there is the id that callers hold.
struct Port {
    std::unique_ptr<QSerialPort> serial;
    DCB dcb;
    int inQueue = 0;
    // The backlog of unsent bytes at which WriteComm starts to refuse data.
    int outQueue = 0;
    WindowHandle notifyWindow = kNoWindow;
    // Negative means no receive notifications; 0 behaves like 1, because the comparisons use at
    // least one byte.
    int rxThreshold = -1;
    int txThreshold = 0;
    // Collects CE_ bits until GetCommError hands them out and clears them. While it is not zero,
    // ReadComm returns its count negated.
    uint16_t errors = 0;
    uint16_t eventMask = 0;
    // Events are recorded only if their bit was in eventMask when they happened, and stay until
    // GetCommEventMask fetches them.
    uint16_t events = 0;
    // Each flag is set when its message is posted and holds back further ones of that kind.
    // ReadComm, WriteComm and GetCommEventMask respectively clear them, so a program that does not
    // react gets no second message.
    bool receivePending = false;
    bool transmitPending = false;
    bool eventPending = false;
};

std::array<std::unique_ptr<Port>, 8>& ports() {
    static std::array<std::unique_ptr<Port>, 8> p;
    return p;
}

// Gives null both for an id out of range and for a port that is not open, so one test covers both
// in the callers.
Port* portOf(int id) {
    if (id < 0 || id >= 8) return nullptr;
    return ports()[id].get();
}

bool exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

void postNotification(int id, uint16_t code) {
    Port* p = portOf(id);
    if (!p || !IsWindow(p->notifyWindow)) return;
    bool& pending = code == CN_RECEIVE ? p->receivePending : code == CN_TRANSMIT ? p->transmitPending : p->eventPending;
    if (pending) return;
    pending = true;
    PostMessage(p->notifyWindow, WM_COMMNOTIFY, static_cast<uintptr_t>(id), MAKELPARAM(code, 0));
}

void onReadyRead(int id) {
    Port* p = portOf(id);
    if (!p) return;
    if (p->eventMask & EV_RXCHAR) {
        p->events |= EV_RXCHAR;
        postNotification(id, CN_EVENT);
    }
    // With a threshold of 10, nothing is posted at 9 waiting bytes and a message goes out at 10.
    if (p->rxThreshold >= 0 && p->serial->bytesAvailable() >= std::max(1, p->rxThreshold))
        postNotification(id, CN_RECEIVE);
}

// OpenComm connects this only after the port has opened, so a failed open is reported by its
// return value and not here.
void onError(int id, QSerialPort::SerialPortError e) {
    Port* p = portOf(id);
    if (!p || e == QSerialPort::NoError) return;
    switch (e) {
    case QSerialPort::ResourceError: p->errors |= CE_MODE; break;
    case QSerialPort::WriteError: p->errors |= CE_TXFULL; break;
    case QSerialPort::ReadError: p->errors |= CE_RXOVER; break;
    default: p->errors |= CE_FRAME; break;
    }
    if (p->eventMask & EV_ERR) {
        p->events |= EV_ERR;
        postNotification(id, CN_EVENT);
    }
}

void onBytesWritten(int id) {
    Port* p = portOf(id);
    if (!p) return;
    // Posts when the backlog has fallen below the threshold: for 100, 99 unsent bytes qualify and
    // 100 do not.
    if (p->txThreshold > 0 && p->serial->bytesToWrite() < p->txThreshold) postNotification(id, CN_TRANSMIT);
    if (p->serial->bytesToWrite() == 0 && (p->eventMask & EV_TXEMPTY)) {
        p->events |= EV_TXEMPTY;
        postNotification(id, CN_EVENT);
    }
}

QSerialPort::Parity parityOf(uint8_t parity) {
    switch (parity) {
    case ODDPARITY: return QSerialPort::OddParity;
    case EVENPARITY: return QSerialPort::EvenParity;
    case MARKPARITY: return QSerialPort::MarkParity;
    case SPACEPARITY: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

}  // namespace

// Accepts COM1 to COM8 in either case with one optional colon: "com3:" gives 3, while "COM9" and
// "COM10" give 0, which means no port.
int CommPortNumber(const char* portName) {
    if (!portName) return 0;
    std::string name(portName);
    if (!name.empty() && name.back() == ':') name.pop_back();
    if (name.size() != 4 || !SameNameIgnoringCase(name.substr(0, 3), "COM")) return 0;
    if (name[3] < '1' || name[3] > '8') return 0;
    return name[3] - '0';
}

// An entry for the port in the user's profile takes precedence; otherwise COM1 maps to /dev/ttyS0,
// COM2 to /dev/ttyS1 and so on.
std::string CommDevicePath(const char* portName) {
    int n = CommPortNumber(portName);
    if (!n) return {};
    std::string key = "COM" + std::to_string(n);
    std::string device = UserProfile().get("portdevices", key);
    return device.empty() ? "/dev/ttyS" + std::to_string(n - 1) : device;
}

uint32_t PresentCommPorts() {
    uint32_t mask = 0;
    for (int n = 1; n <= 8; ++n) {
        std::string name = "COM" + std::to_string(n);
        // Bit 0 stands for COM1, so COM1 and COM3 together give 5. Only the existence of the path
        // is checked; the port may still fail to open.
        if (exists(CommDevicePath(name.c_str()))) mask |= 1u << (n - 1);
    }
    return mask;
}

// Returns the id, one less than the port number (COM2 gives 1), or an IE_ code. The port enters
// the table only at the end, so a failed attempt leaves its slot free.
int OpenComm(const char* portName, int inQueue, int outQueue) {
    int n = CommPortNumber(portName);
    if (!n) return IE_BADID;
    int id = n - 1;
    if (ports()[id]) return IE_OPEN;
    std::string device = CommDevicePath(portName);
    // Checked before StartPlatform, so a missing device is reported without starting the platform.
    if (!exists(device)) return IE_HARDWARE;
    if (!StartPlatform()) return IE_DEFAULT;
    auto port = std::make_unique<Port>();
    port->serial = std::make_unique<QSerialPort>();
    port->serial->setPortName(QString::fromStdString(device));
    if (!port->serial->open(QIODevice::ReadWrite)) {
        return port->serial->error() == QSerialPort::DeviceNotFoundError ? IE_HARDWARE : IE_DEFAULT;
    }
    port->inQueue = std::max(inQueue, 16);
    port->outQueue = std::max(outQueue, 16);
    port->serial->setReadBufferSize(0);  // the driver never drops bytes; ReadComm drains
    port->dcb.Id = id;
    port->dcb.BaudRate = static_cast<uint32_t>(port->serial->baudRate());
    port->dcb.ByteSize = static_cast<uint8_t>(port->serial->dataBits());
    port->dcb.fBinary = 1;
    QSerialPort* serial = port->serial.get();
    // The handlers capture the id and not the Port, and look it up on each call; they do nothing
    // if the slot is empty.
    QObject::connect(serial, &QSerialPort::readyRead, [id] { onReadyRead(id); });
    QObject::connect(serial, &QSerialPort::errorOccurred, [id](QSerialPort::SerialPortError e) { onError(id, e); });
    QObject::connect(serial, &QSerialPort::bytesWritten, [id](qint64) { onBytesWritten(id); });
    ports()[id] = std::move(port);
    return id;
}

int CloseComm(int id) {
    Port* p = portOf(id);
    if (!p) return -1;
    p->serial->close();
    ports()[id].reset();
    return 0;
}

int GetCommState(int id, DCB* dcb) {
    Port* p = portOf(id);
    if (!p || !dcb) return -1;
    *dcb = p->dcb;
    dcb->Id = id;
    return 0;
}

// The values are checked before the port is touched, and the DCB is stored only at the end, so
// that GetCommState returns settings that got through.
int SetCommState(const DCB* dcb) {
    if (!dcb) return IE_BADID;
    Port* p = portOf(dcb->Id);
    if (!p) return IE_NOPEN;
    if (dcb->ByteSize < 5 || dcb->ByteSize > 8) return IE_BYTESIZE;
    if (dcb->BaudRate == 0) return IE_BAUDRATE;
    if (dcb->Parity > SPACEPARITY || dcb->StopBits > TWOSTOPBITS) return IE_DEFAULT;
    QSerialPort* s = p->serial.get();
    if (!s->setBaudRate(static_cast<qint32>(dcb->BaudRate))) return IE_BAUDRATE;
    if (!s->setDataBits(static_cast<QSerialPort::DataBits>(dcb->ByteSize))) {
        if (p->dcb.BaudRate) s->setBaudRate(static_cast<qint32>(p->dcb.BaudRate));  // the previous state stays
        return IE_BYTESIZE;
    }
    s->setParity(parityOf(dcb->Parity));
    s->setStopBits(dcb->StopBits == TWOSTOPBITS ? QSerialPort::TwoStop
                   : dcb->StopBits == ONE5STOPBITS ? QSerialPort::OneAndHalfStop
                                                  : QSerialPort::OneStop);
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (dcb->fOutX || dcb->fInX) flow = QSerialPort::SoftwareControl;
    // Hardware flow control comes second and therefore wins when both kinds are requested.
    if (dcb->fOutxCtsFlow || dcb->fRtsflow) flow = QSerialPort::HardwareControl;
    s->setFlowControl(flow);
    p->dcb = *dcb;
    return 0;
}

int ReadComm(int id, void* buffer, int count) {
    Port* p = portOf(id);
    if (!p || !buffer || count < 0) return -1;
    // Cleared before reading, or the check further down could not post again for bytes that are
    // still waiting.
    p->receivePending = false;
    qint64 got = p->serial->read(static_cast<char*>(buffer), count);
    if (got < 0) {
        p->errors |= CE_RXOVER;
        return 0;
    }
    int n = static_cast<int>(got);
    if (p->rxThreshold >= 0 && p->serial->bytesAvailable() >= std::max(1, p->rxThreshold))
        postNotification(id, CN_RECEIVE);  // more came in meanwhile
    // The sign tells of an error: 12 bytes read with an error outstanding return -12. The bytes in
    // the buffer are valid, and results stay negative until GetCommError is called.
    return p->errors ? -n : n;
}

int WriteComm(int id, const void* buffer, int count) {
    Port* p = portOf(id);
    if (!p || !buffer || count < 0) return -1;
    // The limit looks only at what is already waiting: with a limit of 16 and 10 bytes unsent, a
    // write of 100 is still accepted.
    if (p->serial->bytesToWrite() >= p->outQueue) {  // the transmit queue is full
        p->errors |= CE_TXFULL;
        return -1;
    }
    p->transmitPending = false;
    qint64 put = p->serial->write(static_cast<const char*>(buffer), count);
    if (put < 0) return -1;
    // Starts sending at once instead of waiting for the message loop to come round.
    p->serial->flush();
    return static_cast<int>(put);
}

// Without a window, receive notifications are switched off. Clearing the flags lets the new window
// get a message even if the previous one never answered its own.
int EnableCommNotification(int id, WindowHandle window, int rxThreshold, int txThreshold) {
    Port* p = portOf(id);
    if (!p) return 0;
    p->notifyWindow = window;
    p->rxThreshold = window ? rxThreshold : -1;
    p->txThreshold = txThreshold;
    p->receivePending = false;
    p->eventPending = false;
    // Bytes that arrived earlier raise no new signal, so the window is told about them here.
    if (window && p->rxThreshold >= 0 && p->serial->bytesAvailable() >= std::max(1, p->rxThreshold))
        postNotification(id, CN_RECEIVE);
    return 1;
}

int GetCommError(int id, COMSTAT* stat) {
    Port* p = portOf(id);
    if (!p) {
        if (stat) *stat = {};
        return CE_MODE;
    }
    if (stat) {
        stat->status = 0;
        // The counts in COMSTAT have 16 bits; 70000 waiting bytes are reported as 65535 and do not
        // wrap round.
        stat->cbInQue = static_cast<uint16_t>(std::min<qint64>(p->serial->bytesAvailable(), 0xFFFF));
        stat->cbOutQue = static_cast<uint16_t>(std::min<qint64>(p->serial->bytesToWrite(), 0xFFFF));
    }
    int e = p->errors;
    p->errors = 0;
    return e;
}

// Affects later events only; those already recorded remain to be fetched.
uint16_t SetCommEventMask(int id, uint16_t mask) {
    Port* p = portOf(id);
    if (!p) return 0;
    p->eventMask = mask;
    return mask;
}

uint16_t GetCommEventMask(int id, uint16_t mask) {
    Port* p = portOf(id);
    if (!p) return 0;
    p->eventPending = false;
    // Only the requested bits are returned and removed: with events 5 and mask 1 the result is 1,
    // and 4 stays recorded.
    uint16_t got = p->events & mask;
    p->events &= ~mask;
    return got;
}

}  // namespace taskora
