#include "state.hpp"

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the handlers need it
SharedState state;
