/*
 * Keeps the map from names to functions and searches it. Registration converts the UTF-8 spelling
 * to Latin-1, so a lookup with an entry's own bytes can match exactly.
 */
#include "shell/builtin_functions.h"

#include <map>

#include "core/latin1.h"
#include "core/tree_queries.h"
#include "shell/dispo_window.h"

namespace taskora {

namespace {

// Built on first use, so a registration made from another file's static initialiser finds it
// constructed, whatever order those run in.
std::map<std::string, BuiltinFunction>& table() {
    static std::map<std::string, BuiltinFunction> functions;
    return functions;
}

}  // namespace

const char* EntryCall::key(const char* utf8Name) const {
    return ValueIn(entry, L1(utf8Name).c_str());
}

WindowHandle EntryCall::frame() const {
    Window* frame = window.frame();
    return frame ? frame->hwnd() : kNoWindow;
}

void RegisterBuiltinFunction(const char* utf8Name, BuiltinFunction function) {
    if (!utf8Name || !function) return;
    table()[L1(utf8Name)] = function;
}

BuiltinFunction FindBuiltinFunction(const char* latin1Name) {
    if (!latin1Name) return nullptr;
    const auto it = table().find(latin1Name);
    return it == table().end() ? nullptr : it->second;
}

}  // namespace taskora
