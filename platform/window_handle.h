// Window handles, as the core defines them: outside its own code a window is named by its
// handle, never by a pointer.
#pragma once

#include "core/window_handle.h"
