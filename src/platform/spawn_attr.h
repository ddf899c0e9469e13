// The signal set-up every child program starts with: SIGINT, SIGQUIT and SIGPIPE at their
// default actions (the parent ignores or holds them while the child runs) and nothing blocked.
#pragma once

#include <spawn.h>

// Initialises `attr` with that set-up; the caller destroys it with posix_spawnattr_destroy.
void spawn_attr_child_signals(posix_spawnattr_t* attr);
