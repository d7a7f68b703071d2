// The tokens the two ends of a modem link exchange, each sent as one packet.
#pragma once

namespace taskora {

constexpr const char* kTokenWakeUp = "<WAKE UP>";
constexpr const char* kTokenIAmWake = "<I AM WAKE>";
constexpr const char* kTokenDirectory = "<DIRECTORY>";   // followed by the directory
constexpr const char* kTokenEndOfDir = "<END OF DIR>";
constexpr const char* kTokenPutFile = "<PUTFILE>";       // followed by the file's path
constexpr const char* kTokenEndOfFile = "<END OF FILE>";
constexpr const char* kTokenOk = "<OK>";
constexpr const char* kTokenError = "<ERROR>";
constexpr const char* kTokenQuit = "<QUITQUITQUIT>";

}  // namespace taskora
