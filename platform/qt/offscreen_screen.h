// The one screen of the offscreen platform (tests, headless runs, the start-up benchmark):
// fixed, so that layouts do not depend on the machine they run on. The configuration text is
// what Qt's offscreen platform reads for it (-platform offscreen:configfile=...).
#pragma once

namespace taskora {

inline constexpr int kOffscreenWidth = 1024;
inline constexpr int kOffscreenHeight = 768;
inline constexpr int kOffscreenDpi = 96;
// The same screen as Qt's offscreen configuration.
inline constexpr char kOffscreenConfig[] = R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
  "screens": [{"name": "taskora", "x": 0, "y": 0, "width": 1024, "height": 768,
  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

}  // namespace taskora
