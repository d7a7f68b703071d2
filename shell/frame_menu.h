// The main frame's menu bar and the numbers of the frame's own commands.
#pragma once

#include <cstdint>

#include "platform/menu.h"

namespace taskora {

// Commands the frame answers besides the standard ones.
enum FrameCommand : uint32_t {
    kCmdPrintChild = 101,        // go to the active child
    kCmdPrinterSetup = 102,      // go to the active child
    kCmdExportCustomers = 201,
    kCmdImportCustomers = 202,
    kCmdDispositions = 401,
    kCmdSalesOrders = 406,
    kCmdAccountEntries = 407,
    kCmdWithholdings = 408,
    kCmdCalendar = 409,
    kCmdProjectPhases = 410,
    kCmdLoadPage = 411,
    kCmdEmptyDisposition = 412,
    kCmdStartWindow = 413,
    kCmdDemoDispositions = 414,
    kCmdChartPage = 501,
    kCmdDepressionList = 601,
    kCmdUserList = 602,
    kCmdLinkOn = 701,
    kCmdLinkOff = 702,
    kCmdOwnNameQuery = 703,
    kCmdNetworkList = 704,
    kCmdPrintHelp = 801,
    kCmdCloseModem = 802,
    kCmdEditList = 851,
    kCmdDispositions2 = 852,
    kCmdResourceDump = 857,
    kCmdCopyright = 999,
};

// "&File", "&Edit", "&Search", "&Print" (801), "&Window" (position 4, lists the children)
// and "&Help" (999).
Menu BuildFrameMenu();
constexpr int kWindowMenuPosition = 4;

}  // namespace taskora
