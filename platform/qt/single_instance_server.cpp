// The listening side of the single instance: a Unix socket of this user, watched by the
// message loop; each line received is a system command for the registered window.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/application.h"
#include "platform/qt/internal.h"
#include "platform/single_instance.h"

namespace taskora {
namespace {

struct Registration {
    int fd = -1;
    std::string path;
    WindowHandle window = kNoWindow;
    std::unique_ptr<QSocketNotifier> notifier;
};

Registration& reg() {
    static Registration r;
    return r;
}

void serveOne() {
    int client = ::accept4(reg().fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    // A caller that connects and then says nothing must not hold the message loop.
    timeval wait{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buffer[32] = {};
    ssize_t n = ::read(client, buffer, sizeof buffer - 1);
    ::close(client);
    if (n <= 0) return;  // a probe only asks whether we are here
    unsigned long command = std::strtoul(buffer, nullptr, 10);
    if (command && IsWindow(reg().window)) PostMessage(reg().window, WM_SYSCOMMAND, command, 0);
}

}  // namespace

int RegisterInstance(const std::string& className, const std::string& title, WindowHandle window) {
    if (!StartPlatform()) return 0;
    UnregisterInstance();
    std::string path = InstanceSocketPath(className, title);
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path) return 0;
    if (InstanceExists(className, title)) return 0;
    ::unlink(path.c_str());  // left by a copy that did not end cleanly
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return 0;
    }
    Registration& r = reg();
    r.fd = fd;
    r.path = path;
    r.window = window;
    r.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(r.notifier.get(), &QSocketNotifier::activated, [] { serveOne(); });
    static bool atExit = (std::atexit([] { UnregisterInstance(); }), true);
    (void)atExit;
    return 1;
}

void UnregisterInstance() {
    Registration& r = reg();
    if (r.fd < 0) return;
    if (QCoreApplication::instance()) r.notifier.reset();
    else r.notifier.release();  // at exit, after the loop is gone: nothing left to unhook
    ::close(r.fd);
    ::unlink(r.path.c_str());
    r = Registration{};
}

}  // namespace taskora
