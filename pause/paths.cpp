/*
 * Asks the system for the running executable's path, then overwrites its last component in the
 * same buffer with a relative path.
 */
#include "paths.hpp"

#include <unistd.h>

#if defined(__APPLE__)
#include <cstdint>
#include <mach-o/dyld.h>
#endif

bool beside_executable(Path& path, std::string_view relative)
{
    // cppcheck-suppress unreadVariable ; set by each system's branch
    std::size_t size = 0;
#if defined(__linux__)
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    // readlink() adds no NUL and truncates silently, so a result that fills the buffer may be cut
    // short and is refused.
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) {
        return false;
    }
    size = static_cast<std::size_t>(n);
#elif defined(__APPLE__)
    auto capacity = static_cast<std::uint32_t>(path.size());
    if (_NSGetExecutablePath(path.data(), &capacity) != 0) {
        return false;
    }
    size = std::string_view(path.data()).size();
#else
    return false;
#endif
    const std::size_t slash = std::string_view(path.data(), size).rfind('/');
    // Keeps a byte for the NUL: with the slash at index 8, relative may have at most 4086
    // characters.
    if (slash == std::string_view::npos || slash + 1 + relative.size() >= path.size()) {
        return false;
    }
    std::memcpy(&path[slash + 1], relative.data(), relative.size());
    path[slash + 1 + relative.size()] = '\0';
    return true;
}
