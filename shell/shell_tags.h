// Allocation tags of the shell.
#pragma once

#include <cstdint>

namespace taskora {

enum ShellTag : uint16_t {
    kTagWorkDir = 2002,         // AppContext WorkDir
    kTagCaptionSuffix = 2003,   // AppContext CaptionSuffix
};

}  // namespace taskora
