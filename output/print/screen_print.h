// The screen print (F7 in most windows): the whole display copied into a
// device-independent bitmap and printed on the current printer, fitted to the paper width,
// with its own progress dialog "Printing", band by band on a printer that bands. The date
// and time of the print stand at the top-left corner of the page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/geometry.h"
#include "platform/printer.h"

namespace taskora {

class DeviceContext;

// A device-independent bitmap: 24 bits a pixel, rows bottom-up, each padded to 4 bytes.
struct Dib {
    BitmapInfoHeader header;
    std::vector<unsigned char> bits;
    bool isEmpty() const { return header.biWidth <= 0 || header.biHeight <= 0; }
};

// The bitmap as a DIB (an empty one for an empty bitmap); the image size is
// ((width x 24 + 31) / 32) x 4 x height.
Dib BitmapToDib(const Bitmap& bitmap);
// What the display shows in rect, clipped to the display, as a DIB; empty when nothing is left.
Dib CaptureScreenDib(const Rect& rect);

// Where PrintDib puts the picture on the paper, in printer pixels.
enum DibPlacement { kFitToWidth = 1, kScaled = 3, kWholePage = 0 };
// kFitToWidth: the paper's width, the height from the picture's aspect and the printer's
// pixels per inch, and a top offset of a quarter of (paper width - that height) when that is
// positive; kScaled: the picture's size times the scales at the origin; anything else: the
// whole paper.
Rect PlaceDib(int placement, Size picture, Size paper, int dpiX, int dpiY, double xScale, double yScale);

// The printer as the screen print drives it: a page (one) drawn whole, or band by band
// when the device bands.
class ScreenPrintDevice {
public:
    virtual ~ScreenPrintDevice() = default;
    virtual DeviceContext& dc() = 0;
    // Whether the device prints in bands (NEXTBAND).
    virtual bool bands() const = 0;
    // The next band's rectangle; an empty one when the page is done.
    virtual Rect nextBand() = 0;
    // The page is complete (NEWFRAME) and the document ends; 1 ok, negative on failure.
    virtual int endDoc() = 0;
    virtual void abortDoc() = 0;
};

// Starts the document jobName on the printer; null when that cannot be done.
std::unique_ptr<ScreenPrintDevice> StartScreenPrint(const PrinterInfo& printer, const std::string& jobName);

// Prints the DIB on the current printer under jobName. 0 on success; 1 no printer or no
// picture, 2 the document did not start, 3 the user aborted, 4 the document did not end.
int PrintDib(const Dib& dib, int placement, double xScale, double yScale, const std::string& jobName);
// The same on a device that has been started (printer names the printer for the dialog).
int PrintDibOn(ScreenPrintDevice& device, const PrinterInfo& printer, const Dib& dib, int placement, double xScale,
               double yScale, const std::string& jobName);

// The job name of the screen print: "Näyttö".
std::string ScreenPrintJobName();
// Prints the whole display under ScreenPrintJobName(), the hourglass showing meanwhile.
// Nothing is shown when it fails (no printer, nothing captured).
void PrintScreen();

}  // namespace taskora
