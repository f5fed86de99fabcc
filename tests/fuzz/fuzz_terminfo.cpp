// libFuzzer: compiled terminfo entries, damaged in any way, read as PAUSE
// reads TERM's, then every key name and string looked at. A damaged entry
// is one with fewer keys, or none; never a read past it.
//
// Input: the bytes of a compiled entry, in a buffer of exactly their size,
// so that AddressSanitizer sees any read past its end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "terminfo.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<unsigned char> entry(data, data + size);
    std::array<TerminfoKey, 512> keys{};
    const std::size_t count = keys_of_entry(entry.data(), entry.size(), keys.data(), keys.size());
    std::size_t seen = 0;
    // Each key's bytes, and an extended key's name, lie within the entry (a
    // standard key's name is PAUSE's own), and hold no NUL: every byte of
    // them read.
    const auto within = [&entry](std::string_view text) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): compared as bytes
        const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
        return begin >= entry.data() && begin + text.size() <= entry.data() + entry.size();
    };
    for (std::size_t i = 0; i < count; ++i) {
        const TerminfoKey& key = keys.at(i);
        for (const std::string_view text : {key.name, key.bytes}) {
            if (text.empty() || std::memchr(text.data(), '\0', text.size()) != nullptr) {
                __builtin_trap();
            }
            seen += text.size();
        }
        if (!within(key.bytes)) {
            __builtin_trap();
        }
    }
    return seen == static_cast<std::size_t>(-1) ? 1 : 0;
}
