// The text naming one frame of a captured call stack.
#pragma once

#include <string>

// The mangled name of the function that returnAddress returns into, from its module's static symbol
// table, else from the dynamic one; without a name, "module+0xoffset" (or "0xaddress").
std::string StackFrameName(const void* returnAddress);
