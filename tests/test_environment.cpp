// Every test executable knows where the sources, the build and the shared test data are,
// whether it is started by ctest or by hand; an environment set by the caller wins.
#include <cstdlib>

namespace {

const bool g_environmentSet = [] {
    setenv("TASKORA_SOURCE_DIR", TASKORA_SOURCE_DIR_DEFAULT, 0);
    setenv("TASKORA_BINARY_DIR", TASKORA_BINARY_DIR_DEFAULT, 0);
    setenv("TASKORA_SHARED_DIR", TASKORA_SHARED_DIR_DEFAULT, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

}  // namespace
