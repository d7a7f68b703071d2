/*
 * Checks the parsing of a port settings text (baud, parity, data bits, stop bits and an optional
 * handshake) into a DCB. The first test compares the filled fields, including fixed values the
 * text does not mention. The second feeds faulty texts and expects -1, with the values read before
 * the fault still in place.
 */
#include "output/link/serial_settings.h"

#include <gtest/gtest.h>

namespace taskora {
namespace {

TEST(SerialSettings, UnderstoodTextsFillTheDcb) {
    struct Case {
        const char* text;
        uint32_t baud;
        uint8_t parity, byteSize, stopBits;
        bool xonXoff, hardware;
    };
    // The handshake letter picks the flow control: x turns on XON/XOFF in both directions, p turns
    // on the CTS and RTS flags, and no letter leaves both kinds off.
    const Case cases[] = {
        {"300,n,8,1,x", 300, NOPARITY, 8, ONESTOPBIT, true, false},
        {"9600,e,7,2", 9600, EVENPARITY, 7, TWOSTOPBITS, false, false},
        {"1200,o,7,1.5,p", 1200, ODDPARITY, 7, ONE5STOPBITS, false, true},
        {"115200,m,8,1", 115200, MARKPARITY, 8, ONESTOPBIT, false, false},
        {"2400,s,5,1,x", 2400, SPACEPARITY, 5, ONESTOPBIT, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DCB dcb;
        // A nonzero value is planted here so that the zero expected below proves the parse resets
        // the structure.
        dcb.TxDelay = 99;  // cleared by the parse
        ASSERT_EQ(parsePortSettings(7, c.text, &dcb), 0);
        EXPECT_EQ(dcb.Id, 7);
        EXPECT_EQ(dcb.BaudRate, c.baud);
        EXPECT_EQ(dcb.Parity, c.parity);
        EXPECT_EQ(dcb.ByteSize, c.byteSize);
        EXPECT_EQ(dcb.StopBits, c.stopBits);
        EXPECT_EQ(bool(dcb.fOutX), c.xonXoff);
        EXPECT_EQ(bool(dcb.fInX), c.xonXoff);
        EXPECT_EQ(bool(dcb.fOutxCtsFlow), c.hardware);
        EXPECT_EQ(bool(dcb.fRtsflow), c.hardware);
        // The timeout goes with the hardware handshake: "1200,o,7,1.5,p" gives 5, while
        // "300,n,8,1,x" gives 0.
        EXPECT_EQ(dcb.CtsTimeout, c.hardware ? 5 : 0);
        EXPECT_EQ(dcb.fBinary, 1u);
        EXPECT_EQ(dcb.XonChar, 17);
        EXPECT_EQ(dcb.XoffChar, 19);
        EXPECT_EQ(dcb.XonLim, 256);
        EXPECT_EQ(dcb.XoffLim, 256);
        EXPECT_EQ(dcb.PeChar, '?');
        EXPECT_EQ(dcb.EofChar, 26);
        EXPECT_EQ(dcb.TxDelay, 0);
    }
}

TEST(SerialSettings, FaultyTextsFailKeepingWhatWasFilled) {
    struct Case {
        const char* text;
        uint32_t baud;     // what stays filled
        uint8_t byteSize;
    };
    // Fields are taken from left to right, so the byte size tells how far a text got: "300,q,8,1"
    // stops at the parity and leaves 0, while "300,n,8,3" has stored 8 before the stop bits fail.
    // A rejected size, as in "300,n,9,1", is not stored.
    const Case cases[] = {
        {"300,N,8,1,x", 300, 0},    // parity letters are small letters only
        {"300,q,8,1", 300, 0},
        {"300,n,8,3", 300, 8},      // no such stop bits
        {"300,n,8,1.2", 300, 8},
        {"300,n,8,1,h", 300, 8},    // unknown handshake
        {"300,n,8,1,X", 300, 8},
        {"300,n,9,1", 300, 0},      // data bits the DCB cannot mean
        {"300,n,8", 300, 8},        // stop bits missing
        {"300", 300, 0},
        {"", 0, 0},
        {"fast,n,8,1", 0, 0},
        {"-9600,n,8,1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DCB dcb;
        EXPECT_EQ(parsePortSettings(3, c.text, &dcb), -1);
        EXPECT_EQ(dcb.BaudRate, c.baud);
        EXPECT_EQ(dcb.ByteSize, c.byteSize);
        EXPECT_EQ(dcb.fOutX, 0u);
    }
    // A null text or a null DCB gives the same -1 as a faulty text.
    DCB dcb;
    EXPECT_EQ(parsePortSettings(0, nullptr, &dcb), -1);
    EXPECT_EQ(parsePortSettings(0, "300,n,8,1", nullptr), -1);
}

}  // namespace
}  // namespace taskora
