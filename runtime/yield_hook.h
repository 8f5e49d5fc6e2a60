// The one yield point the library's loops call; a no-op until the cooperative threads install theirs.
#pragma once

using YieldHook = void (*)();

// Installs hook (nullptr restores the no-op); returns the previous one.
YieldHook SetYieldHook(YieldHook hook);
// Lets other cooperative threads run.
void YieldToOthers();
