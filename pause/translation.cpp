#include "translation.hpp"

#if FISIKA_NLS

#include <string>

#include <libintl.h>
#include <unistd.h>

#if defined(__APPLE__)
#include <cstdint>
#include <mach-o/dyld.h>
#endif

namespace {

constexpr const char* domain = "fisika";

// The folder of the running executable, symbolic links resolved; empty where
// the system does not tell.
std::string executable_dir()
{
    std::string path;
#if defined(__linux__)
    constexpr size_t longest_path = 4096; // PATH_MAX
    path.resize(longest_path);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size()) {
        return {};
    }
    path.resize(static_cast<size_t>(n));
#elif defined(__APPLE__)
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size); // tells the size it needs
    path.resize(size);
    if (_NSGetExecutablePath(path.data(), &size) != 0) {
        return {};
    }
    path.resize(path.find('\0'));
#endif
    return path.substr(0, path.rfind('/'));
}

} // namespace

void use_translations()
{
    // Beside the executable: in the build tree, under any install prefix and
    // in an unpacked archive alike. Where that is unknown, the C library
    // looks where its own catalogs are.
    const std::string bin = executable_dir();
    if (!bin.empty()) {
        bindtextdomain(domain, (bin + "/" + LOCALE_DIR_FROM_BIN).c_str());
    }
    textdomain(domain);
}

const char* tr(const char* message)
{
    return gettext(message);
}

#else

void use_translations() {}

const char* tr(const char* message)
{
    return message;
}

#endif
