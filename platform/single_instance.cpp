// The client side needs no event loop: a connect and one line, so that a second start can
// ask before it sets anything up.
#include "platform/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <cstdio>

namespace taskora {

std::string InstanceSocketPath(const std::string& className, const std::string& title) {
    std::string dir;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) dir = r;
    else dir = "/tmp";
    // The name is hashed (FNV-1a, the same in every build): class and title are free
    // texts and a socket path is short.
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : className + '\x01' + title) h = (h ^ c) * 0x100000001b3ull;
    char name[96];
    std::snprintf(name, sizeof name, "/taskora-%u-%016llx.sock", static_cast<unsigned>(::getuid()),
                  static_cast<unsigned long long>(h));
    return dir + name;
}

static int connectTo(const std::string& path) {
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path) return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int InstanceExists(const std::string& className, const std::string& title) {
    int fd = connectTo(InstanceSocketPath(className, title));
    if (fd < 0) return 0;
    ::close(fd);
    return 1;
}

int SignalInstance(const std::string& className, const std::string& title, uintptr_t sysCommand) {
    int fd = connectTo(InstanceSocketPath(className, title));
    if (fd < 0) return 0;
    std::string line = std::to_string(sysCommand) + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return ok ? 1 : 0;
}

}  // namespace taskora
