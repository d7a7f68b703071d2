// Allocation tags of the shell.
#pragma once

#include <cstdint>

namespace taskora {

enum ShellTag : uint16_t {
    kTagShellNode = 2001,       // Moles and records the dispatcher makes
    kTagWorkDir = 2002,         // AppContext WorkDir
    kTagCaptionSuffix = 2003,   // AppContext CaptionSuffix
};

}  // namespace taskora
