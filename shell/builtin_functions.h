// The built-in functions a disposition entry calls by name with its key "function". The
// table is a registry: each part of the program registers its functions in its own
// registration call (RegisterShellFunctions(), RegisterFormsFunctions() ...), which the
// program's composition root makes at start-up, so the dispatcher's order and questions
// never change when a function arrives.
//
//     void run(EntryCall& call) { ... }
//     RegisterBuiltinFunction("lattatiedot", &run);
#pragma once

#include <string>

#include "core/window_handle.h"

namespace taskora {

struct Node;
class DispoWindow;

// What a function gets: the disposition window the entry was run in and the entry's block
// (its extra keys: "hakemisto", "tempfile", "docname" ...).
struct EntryCall {
    DispoWindow& window;
    Node* entry;
    // The value of one of the entry's keys (the first of that name), or null.
    const char* key(const char* utf8Name) const;
    // The frame the window's children are opened in, kNoWindow when there is none.
    WindowHandle frame() const;
};

using BuiltinFunction = void (*)(EntryCall& call);

// name is the function's name as the definition files spell it, written in UTF-8 source
// ("lähetä tavara"); it is compared with the entry's Latin-1 value exactly. A second
// registration of the same name replaces the first.
void RegisterBuiltinFunction(const char* utf8Name, BuiltinFunction function);
// The function registered under a Latin-1 name, or null.
BuiltinFunction FindBuiltinFunction(const char* latin1Name);

}  // namespace taskora
