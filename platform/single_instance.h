// One running copy per user and window: the first copy registers its main window under
// its class name and title; a second start finds it and tells it to maximise, as a search
// for the window by class and title and a WM_SYSCOMMAND did.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_handle.h"

namespace taskora {

// Makes this process the instance for (className, title): a system command another
// process sends arrives at window as WM_SYSCOMMAND. 1 registered, 0 when another live
// process already holds it or it cannot be set up.
int RegisterInstance(const std::string& className, const std::string& title, WindowHandle window);
// Gives the registration up (also done at exit).
void UnregisterInstance();

// 1 when another process of this user has registered (className, title).
int InstanceExists(const std::string& className, const std::string& title);
// Sends the system command (SC_MAXIMIZE) to that instance; 1 delivered, 0 none there.
int SignalInstance(const std::string& className, const std::string& title, uintptr_t sysCommand);

// Where the registration of (className, title) lives (a Unix socket of this user).
std::string InstanceSocketPath(const std::string& className, const std::string& title);

}  // namespace taskora
