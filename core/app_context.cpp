/*
 * Keeps the one shared record in static storage, reached through App().
 */
#include "core/app_context.h"

namespace taskora {

static AppContext g_appContext;

AppContext& App() { return g_appContext; }

// Assigns in place, so references from App() stay valid.
void ResetAppContext() { g_appContext = AppContext{}; }

}  // namespace taskora
