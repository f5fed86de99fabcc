// Paths built in place, without allocation (see pause/CMakeLists.txt), and
// the folder of the running executable.

#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>

constexpr std::size_t longest_path = 4096; // PATH_MAX
using Path = std::array<char, longest_path>;

// Below, no accessor that throws (substr(), copy(), at()): a throw would
// bring the C++ runtime into PAUSE.

// parts one after the other in into, and a NUL; false where they do not fit.
template <std::size_t capacity>
bool joined_into(std::array<char, capacity>& into, std::initializer_list<std::string_view> parts)
{
    std::size_t size = 0;
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index): within, as checked
    for (const std::string_view part : parts) {
        if (part.size() >= capacity - size) {
            return false;
        }
        if (!part.empty()) { // an empty one may have no bytes at all to copy from
            std::memcpy(&into[size], part.data(), part.size());
        }
        size += part.size();
    }
    into[size] = '\0';
    // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)
    return true;
}

// The folder of the running executable, symbolic links resolved, and '/'
// and relative after it, into path; false where the system does not tell,
// or it does not fit.
bool beside_executable(Path& path, std::string_view relative);
