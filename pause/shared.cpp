#include "shared.hpp"

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the handlers need it
Shared shared;
