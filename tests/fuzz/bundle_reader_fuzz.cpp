// Walks arbitrary bytes as a backup bundle: every record handed out and every damaged span
// must lie inside the bytes, in order and without overlapping, and together they must cover
// the bundle from its first byte to its last, so that nothing is read out of bounds and no
// byte is both restored and reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "messaging/bundle_reader.h"

using namespace taskora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    BundleBytes source(bytes);
    uint64_t covered = 0;
    int whole = WalkBundle(
        source,
        [&](const BundleRecord& record) {
            // The record's header lies between where the last span ended and its data.
            if (record.offset != covered + record.name.size() + 11 || record.offset > bytes.size()) std::abort();
            if (bytes.size() - record.offset < record.size) std::abort();
            if (record.name.find('\0') != std::string::npos) std::abort();
            covered = record.offset + record.size;
        },
        [&](const BundleDamage& damage) {
            if (damage.offset != covered || damage.length == 0 || damage.what.empty()) std::abort();
            if (damage.offset + damage.length > bytes.size()) std::abort();
            covered = damage.offset + damage.length;
        });
    if (covered != bytes.size()) std::abort();
    if (whole != 1 && whole != 0) std::abort();
    return 0;
}
