#pragma once
// The engine's records are the C structs of the public interface; the engine
// internals use them from there so that what the program walks is exactly
// what the engine builds.

#include <zembrik/zembrik_web_engine.h>
