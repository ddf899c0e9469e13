/*
 * Holds one non-owning pointer to the current host, null until set.
 */
#include "platform/host.h"

#include <cassert>

namespace {
Host* g_host = nullptr;
}

Host& host() {
  assert(g_host != nullptr);
  return *g_host;
}

void host_set(Host* h) { g_host = h; }

bool host_present() { return g_host != nullptr; }
