/*
 * Fills a DCB from one line of text, checking the fields in the order they are written. A single
 * sscanf splits the text, and its count of converted fields tells whether a value may be looked
 * at. Two lookups turn the parity letter and stop bits into driver constants, and the fixed fields
 * follow once the four required ones have passed.
 */
#include "output/link/serial_settings.h"

#include <cstdio>

namespace taskora {

namespace {

int parityOf(char letter) {
    switch (letter) {
    case 'n': return NOPARITY;
    case 'o': return ODDPARITY;
    case 'e': return EVENPARITY;
    case 'm': return MARKPARITY;
    case 's': return SPACEPARITY;
    default: return -1;
    }
}

// Exact comparison works because 1, 1.5 and 2 have exact float values. Failure is -1 since
// ONESTOPBIT is itself 0.
int stopBitsOf(float bits) {
    if (bits == 1.0f) return ONESTOPBIT;
    if (bits == 1.5f) return ONE5STOPBITS;
    if (bits == 2.0f) return TWOSTOPBITS;
    return -1;
}

void fillFixedFields(DCB* dcb) {
    dcb->fBinary = 1;
    dcb->XonChar = 17;
    dcb->XoffChar = 19;
    dcb->XonLim = 256;
    dcb->XoffLim = 256;
    dcb->PeChar = '?';
    dcb->EofChar = 26;
}

}  // namespace

int parsePortSettings(int id, const char* text, DCB* dcb) {
    if (!text || !dcb) return -1;
    *dcb = DCB{};
    dcb->Id = id;
    long baud = 0;
    char parity = 0, handshake = 0;
    int dataBits = 0;
    float stopBits = 0;
    // %c does not skip blanks, so "9600, n,8,1" yields a blank as parity and is refused.
    int fields = std::sscanf(text, "%ld,%c,%d,%f,%c", &baud, &parity, &dataBits, &stopBits, &handshake);
    // The rate and data bits are checked here because the DCB's narrower fields would
    // silently turn a wrong number into another valid-looking one.
    if (fields < 1 || baud <= 0 || baud > 4000000L) return -1;
    dcb->BaudRate = uint32_t(baud);
    if (fields < 2) return -1;
    int parityValue = parityOf(parity);
    if (parityValue < 0) return -1;
    dcb->Parity = uint8_t(parityValue);
    if (fields < 3 || dataBits < 4 || dataBits > 8) return -1;
    dcb->ByteSize = uint8_t(dataBits);
    if (fields < 4) return -1;
    int stopValue = stopBitsOf(stopBits);
    if (stopValue < 0) return -1;
    dcb->StopBits = uint8_t(stopValue);
    fillFixedFields(dcb);
    // "9600,n,8,1" ends here with four fields, its handshake flags still zero from the clearing.
    if (fields < 5) return 0;
    if (handshake == 'x') {
        dcb->fOutX = 1;
        dcb->fInX = 1;
        return 0;
    }
    if (handshake == 'p') {
        dcb->fOutxCtsFlow = 1;
        dcb->fRtsflow = 1;
        dcb->CtsTimeout = 5;
        return 0;
    }
    return -1;
}

}  // namespace taskora
