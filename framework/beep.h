// The system beep, with a seam that lets tests count the refusals it signals.
#pragma once

#include <functional>

void Beep();

// Test seam: replaces the sound; empty restores it.
void SetBeepHandler(std::function<void()> handler);
