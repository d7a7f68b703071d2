// The line settings of a serial port as the profile writes them ("[ports] COM1:=9600,n,8,1,x")
// turned into the driver's DCB.
#pragma once

#include "platform/serial_port.h"

namespace taskora {

// Parses "%ld,%c,%d,%f,%c" (baud rate, parity letter, data bits, stop bits, optional
// handshake letter) into dcb, which is cleared first and given id. Parity is one of the
// small letters n o e m s; stop bits 1, 1.5 or 2; handshake 'x' (XON/XOFF) or 'p' (CTS/RTS),
// none when the field is missing. Returns 0 when every field was understood, -1 otherwise
// (a null text or dcb, a missing field, a rate that is not positive, data bits outside 4-8,
// or any other letter or stop-bit value); the fields filled before the fault stay.
int parsePortSettings(int id, const char* text, DCB* dcb);

}  // namespace taskora
