#include "platform/printer.h"

#include "core/native_path.h"
#include "platform/profile.h"

namespace taskora {
namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = s.find(',', start);
        parts.push_back(trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

}  // namespace

bool PrinterInfo::isPdf() const {
    if (SameNameIgnoringCase(driver, "PDF")) return true;
    return port.size() > 4 && SameNameIgnoringCase(port.substr(port.size() - 4), ".pdf");
}

PrinterInfo ParsePrinterEntry(const std::string& value) {
    std::vector<std::string> parts = splitCommas(value);
    PrinterInfo p;
    p.device = parts.size() > 0 ? parts[0] : "";
    p.driver = parts.size() > 1 ? parts[1] : "";
    p.port = parts.size() > 2 ? parts[2] : "";
    return p;
}

PrinterInfo DefaultPrinter() { return ParsePrinterEntry(UserProfile().get("windows", "device")); }

std::vector<PrinterInfo> ProfilePrinters() {
    std::vector<PrinterInfo> out;
    const Profile& p = UserProfile();
    for (const std::string& name : p.keys("devices")) {
        std::vector<std::string> parts = splitCommas(p.get("devices", name));
        for (size_t i = 1; i < parts.size(); ++i) out.push_back({name, parts[0], parts[i]});
        if (parts.size() == 1) out.push_back({name, parts[0], ""});
    }
    return out;
}

}  // namespace taskora
