// Waits for started programs on the message loop: a process descriptor becomes readable
// when its process ends (a timer looks instead where the kernel has none), and the end is
// reported from the loop, never from inside the call that started the program.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/application.h"

namespace taskora {
namespace {

// Reaps the process when it has ended; true once done has been called.
bool reaped(int pid, const std::function<void(int)>& done) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) return false;
    done(r == pid ? status : 255 << 8);  // reaped elsewhere: its status is lost
    return true;
}

int processDescriptor(int pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

}  // namespace

void WatchProcessEnd(int pid, std::function<void(int status)> done) {
    if (!StartPlatform()) return;
    int fd = processDescriptor(pid);
    if (fd >= 0) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, pid, done] {
            if (!reaped(pid, done)) return;
            notifier->setEnabled(false);
            notifier->deleteLater();
            ::close(fd);
        });
        return;
    }
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, done] {
        if (!reaped(pid, done)) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start(50);
}

}  // namespace taskora
