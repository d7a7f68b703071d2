// Name numbers the code relies on. The environment file beside the program is the first
// definition text a run reads, so the names at its head receive these numbers in order;
// CheckNameNumbers (settings.h) confirms them at start-up.
#pragma once

#include <cstdint>

namespace taskora {

using NameNumber = uint32_t;

// Display text of disposition entries, screen fields and help documents.
constexpr NameNumber kNameTeksti = 2;
// Area keys of screen and page layouts: width, height, left x, top y, text height.
constexpr NameNumber kNameAreaWidth = 3;     // "leveys"
constexpr NameNumber kNameAreaHeight = 4;    // "korkeus"
constexpr NameNumber kNameAreaLeft = 5;      // "vasen x"
constexpr NameNumber kNameAreaTop = 6;       // "ylä y"
constexpr NameNumber kNameFontSize = 7;      // "fontsize", also the areas' text height

// Numbered settings of the running application block.
constexpr NameNumber kSettingClassName = 9;      // frame class name, application identifier
constexpr NameNumber kSettingMenuBar = 11;       // present: menu bar, user list, Info window
constexpr NameNumber kSettingExitQuestion = 12;  // "quick" ends without asking
constexpr NameNumber kSettingStartDisposition = 13;
constexpr NameNumber kSettingStartMode = 14;     // "pen", "setup", "ftp", "modem"
constexpr NameNumber kSettingTitle = 15;
constexpr NameNumber kSettingProgramInfoTemplate = 16;
constexpr NameNumber kSettingTransferCommand = 17;
constexpr NameNumber kSettingScriptFirstLine = 18;
constexpr NameNumber kSettingScriptLastLine = 19;
constexpr NameNumber kSettingUserName = 20;
constexpr NameNumber kSettingRequestDirectory = 21;
constexpr NameNumber kSettingLinkMode = 22;      // "modem", "transmit", "readwrite"
constexpr NameNumber kSettingTimerSeconds = 23;
constexpr NameNumber kSettingTalleScrambled = 25;  // "TRUE"

// Keys of help documents.
constexpr NameNumber kNameFontStyle = 35;
constexpr NameNumber kNameFontHeight = 36;
constexpr NameNumber kNameFontWidth = 37;
constexpr NameNumber kNameParagraph = 38;
constexpr NameNumber kNameFontColor = 39;
constexpr NameNumber kNameLeftMargin = 40;
constexpr NameNumber kNameRightMargin = 41;
constexpr NameNumber kNameFontWeight = 42;

}  // namespace taskora
