// The communications driver the serial windows talk to: ports COM1 ... COM8, opened by
// name, set from a DCB, read and written through queues, with receive and event
// notifications posted to a window as WM_COMMNOTIFY. Each COMn is a device file named by
// the profile ([portdevices] COMn=...; /dev/ttyS<n-1> by default).
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_handle.h"

namespace taskora {

// OpenComm failures (negative port identifiers).
constexpr int IE_BADID = -1;      // no such port name
constexpr int IE_OPEN = -2;       // already open
constexpr int IE_NOPEN = -3;      // not open
constexpr int IE_MEMORY = -4;     // queues could not be made
constexpr int IE_DEFAULT = -5;    // the device refused its default settings
constexpr int IE_HARDWARE = -10;  // the port is not present
constexpr int IE_BYTESIZE = -11;  // unsupported data bits
constexpr int IE_BAUDRATE = -12;  // unsupported speed

// Parity values of DCB::Parity.
constexpr uint8_t NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4;
// Stop bits values of DCB::StopBits.
constexpr uint8_t ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2;

// Line state of a port. Cleared to zero, then filled by the caller. BaudRate is the rate in
// bits per second; it is 32 bits wide so that 57600 and 115200 survive.
struct DCB {
    int Id = 0;
    uint32_t BaudRate = 0;
    uint8_t ByteSize = 0;
    uint8_t Parity = 0;
    uint8_t StopBits = 0;
    uint16_t RlsTimeout = 0;
    uint16_t CtsTimeout = 0;
    uint16_t DsrTimeout = 0;
    unsigned fBinary : 1 = 0;
    unsigned fRtsDisable : 1 = 0;
    unsigned fParity : 1 = 0;
    unsigned fOutxCtsFlow : 1 = 0;
    unsigned fOutxDsrFlow : 1 = 0;
    unsigned fDtrDisable : 1 = 0;
    unsigned fOutX : 1 = 0;
    unsigned fInX : 1 = 0;
    unsigned fPeChar : 1 = 0;
    unsigned fNull : 1 = 0;
    unsigned fChEvt : 1 = 0;
    unsigned fDtrflow : 1 = 0;
    unsigned fRtsflow : 1 = 0;
    char XonChar = 0;
    char XoffChar = 0;
    uint16_t XonLim = 0;
    uint16_t XoffLim = 0;
    char PeChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    uint16_t TxDelay = 0;
};

// Queue state returned by GetCommError.
struct COMSTAT {
    uint8_t status = 0;     // line status bits (CSTF_*)
    uint16_t cbInQue = 0;   // bytes waiting to be read
    uint16_t cbOutQue = 0;  // bytes waiting to be sent
};
constexpr uint8_t CSTF_CTSHOLD = 0x01, CSTF_DSRHOLD = 0x02, CSTF_RLSDHOLD = 0x04,
                  CSTF_XOFFHOLD = 0x08, CSTF_XOFFSENT = 0x10, CSTF_EOF = 0x20, CSTF_TXIM = 0x40;

// Error bits of GetCommError.
constexpr uint16_t CE_RXOVER = 0x0001, CE_OVERRUN = 0x0002, CE_RXPARITY = 0x0004,
                   CE_FRAME = 0x0008, CE_BREAK = 0x0010, CE_TXFULL = 0x0100, CE_MODE = 0x8000;

// Event bits of GetCommEventMask.
constexpr uint16_t EV_RXCHAR = 0x0001, EV_RXFLAG = 0x0002, EV_TXEMPTY = 0x0004, EV_CTS = 0x0008,
                   EV_DSR = 0x0010, EV_RLSD = 0x0020, EV_BREAK = 0x0040, EV_ERR = 0x0080,
                   EV_RING = 0x0100;

// lParam low word of WM_COMMNOTIFY (wParam is the port identifier).
constexpr uint16_t CN_RECEIVE = 0x0001, CN_TRANSMIT = 0x0002, CN_EVENT = 0x0004;

// Opens "COM1" ... "COM8" (case-insensitive, a trailing colon allowed) with the given queue
// sizes. Returns the port identifier (>= 0) or a negative IE_* code: IE_HARDWARE when the
// device file does not exist, IE_OPEN when this program already has it open.
[[nodiscard]] int OpenComm(const char* portName, int inQueue, int outQueue);

// Closes the port. 0 on success, -1 for an identifier that is not open.
int CloseComm(int id);

// The port's current line state (Id set); 0 on success, -1 for a bad identifier.
[[nodiscard]] int GetCommState(int id, DCB* dcb);

// Applies dcb to the port dcb->Id. 0 on success, a negative IE_* code when the device
// rejects a value (the previous state then stays).
[[nodiscard]] int SetCommState(const DCB* dcb);

// Reads up to count bytes that have arrived. Returns the bytes read; when a line error is
// pending the result is the negated count (see GetCommError). -1 and nothing read for a bad
// identifier is indistinguishable from one byte with an error, as with the original driver;
// callers stop their read loop on any result <= 0.
[[nodiscard]] int ReadComm(int id, void* buffer, int count);

// Queues count bytes for sending. Returns the bytes queued (all of them), or a negative
// value when the port is not open or the transmit queue overflows (CE_TXFULL).
[[nodiscard]] int WriteComm(int id, const void* buffer, int count);

// Switches notifications to window on (window 0: off). A CN_RECEIVE is posted when at
// least rxThreshold bytes wait (-1: never); CN_TRANSMIT when fewer than txThreshold bytes
// wait to go; CN_EVENT when an event of the event mask happens. Returns 1, or 0 for a bad id.
int EnableCommNotification(int id, WindowHandle window, int rxThreshold, int txThreshold);

// Returns and clears the error bits; fills stat when given. A bad identifier gives CE_MODE.
int GetCommError(int id, COMSTAT* stat);

// Chooses which events are recorded; returns the mask now in force.
uint16_t SetCommEventMask(int id, uint16_t mask);

// Returns the recorded events within mask and clears them.
uint16_t GetCommEventMask(int id, uint16_t mask);

// Bit n-1 is set when the device file of COMn exists.
uint32_t PresentCommPorts();

// The device file that COMn stands for (profile entry, else /dev/ttyS<n-1>); empty for a
// name that is not COM1 ... COM8.
std::string CommDevicePath(const char* portName);

// Number 1..8 of "COMn" (case-insensitive, optional colon), 0 for anything else.
int CommPortNumber(const char* portName);

}  // namespace taskora
