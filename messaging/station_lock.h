// Who holds a lock, so that a lock left behind by a process that died can be told from one
// whose holder still runs: a lock text names its process by host, process id and the
// process's start time (a process id alone may have been given to another program since).
//
// A station directory is used by one process at a time: it holds the lock of its
// station.txt (station.txt.lck) while it runs. A second process on the same directory is
// refused and says who holds it; a lock whose holder is gone (on this host) is taken over.
#pragma once

#include <string>

namespace taskora {

// Takes the lock of name (name.lck, a Latin-1 path) holding text, as CreateLock does, but
// so that the lock never exists without its whole text: the text is written to a hidden
// file beside it, which is then linked in as the lock (the link fails when the lock
// exists). A process killed while it takes the lock leaves either no lock or a whole one.
// Where links cannot be made the lock is created as CreateLock makes it. Yields 1 when
// taken.
int CreateWholeLock(const char* name, const std::string& text);
// Removes the hidden files CreateWholeLock left in a native directory when a process of
// this host was killed while it took a lock; yields how many.
int RemoveDeadHiddenLocks(const std::string& nativeDirectory);

// "host:pid:start" of this process.
std::string ProcessTag();
// Whether the process a tag names may still run. A tag of another host is taken as alive,
// since nothing here can tell; an unreadable tag too.
bool ProcessTagAlive(const std::string& tag);

class StationDirectoryLock {
public:
    StationDirectoryLock() = default;
    ~StationDirectoryLock();
    StationDirectoryLock(const StationDirectoryLock&) = delete;
    StationDirectoryLock& operator=(const StationDirectoryLock&) = delete;

    // Takes the lock of the working directory's station.txt. Yields 1 when taken (a stale
    // lock is taken over), 0 when a live process holds it or the lock cannot be made; why
    // then says which ("it is in use by " and the lock's text, Latin-1).
    int acquire(std::string* why);
    // Drops the lock (also done when this object goes).
    void release();

private:
    bool m_held = false;
};

}  // namespace taskora
