#include "libc_files.hpp"

#include <algorithm>

#include "paths.hpp"

namespace {

// The parts of a locale name, as bits of the names made of them.
constexpr unsigned normalized_part = 1;
constexpr unsigned codeset_part = 2;
constexpr unsigned territory_part = 4;
constexpr unsigned modifier_part = 8;

} // namespace

std::string_view between(std::string_view text, std::size_t from, std::size_t end)
{
    end = std::min(end, text.size());
    text.remove_suffix(text.size() - end);
    text.remove_prefix(std::min(from, end));
    return text;
}

std::string_view first_taken(std::string_view& list, char separator)
{
    const std::size_t end = std::min(list.find(separator), list.size());
    const std::string_view first = between(list, 0, end);
    list.remove_prefix(std::min(end + 1, list.size()));
    return first;
}

std::string_view normalized(std::string_view codeset, CodesetName& into)
{
    // ASCII's, as the C library's own C locale has them: isalnum() and
    // tolower() would be two more of its symbols for the loader to find.
    const auto digit = [](char byte) { return byte >= '0' && byte <= '9'; };
    const auto upper = [](char byte) { return byte >= 'A' && byte <= 'Z'; };
    const auto alphanumeric = [&](char byte) {
        return digit(byte) || upper(byte) || (byte >= 'a' && byte <= 'z');
    };
    const auto kept =
        static_cast<std::size_t>(std::count_if(codeset.begin(), codeset.end(), alphanumeric));
    const bool digits_alone =
        static_cast<std::size_t>(std::count_if(codeset.begin(), codeset.end(), digit)) == kept;
    const std::string_view prefix = digits_alone ? "iso" : "";
    if (!joined_into(into, {prefix}) || kept >= into.size() - prefix.size()) {
        return {};
    }
    std::size_t size = prefix.size();
    for (const char byte : codeset) {
        if (alphanumeric(byte)) {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): fits, as above
            into[size++] = upper(byte) ? static_cast<char>(byte - 'A' + 'a') : byte;
        }
    }
    return {into.data(), size};
}

NameVariants::NameVariants(std::string_view name)
{
    if (name.size() > longest_name) {
        next_ = -1;
        return;
    }
    const std::size_t language_end = std::min(name.find_first_of("_.@"), name.size());
    language_ = between(name, 0, language_end);
    std::string_view rest = between(name, language_end, name.size());
    if (language_.empty()) {
        // No language: the name as it is, alone.
        language_ = name;
        return;
    }
    if (!rest.empty() && rest.front() == '_') {
        const std::size_t end = std::min(rest.find_first_of(".@"), rest.size());
        territory_ = between(rest, 1, end);
        rest.remove_prefix(end);
        parts_ |= territory_part;
    }
    if (!rest.empty() && rest.front() == '.') {
        const std::size_t end = std::min(rest.find('@'), rest.size());
        codeset_ = between(rest, 1, end);
        rest.remove_prefix(end);
        if (!codeset_.empty()) {
            parts_ |= codeset_part;
            normalized_codeset_ = normalized(codeset_, normalized_);
            if (!normalized_codeset_.empty() && normalized_codeset_ != codeset_) {
                parts_ |= normalized_part;
            }
        }
    }
    if (rest.size() > 1) { // '@' and the modifier
        modifier_ = between(rest, 1, rest.size());
        parts_ |= modifier_part;
    }
    next_ = static_cast<int>(parts_);
}

std::string_view NameVariants::next()
{
    // Every choice of the name's parts, from all of them down to none, but
    // never the codeset twice.
    for (; next_ >= 0; --next_) {
        const auto parts = static_cast<unsigned>(next_);
        if ((parts & ~parts_) != 0 ||
            ((parts & codeset_part) != 0 && (parts & normalized_part) != 0)) {
            continue;
        }
        --next_;
        const auto with = [parts](unsigned part, std::string_view text) {
            return (parts & part) != 0 ? text : std::string_view();
        };
        // They fit: the name has at most 255 bytes, and the normalized
        // codeset fewer than 64.
        joined_into(name_, {language_, with(territory_part, "_"), with(territory_part, territory_),
                            with(codeset_part, "."), with(codeset_part, codeset_),
                            with(normalized_part, "."), with(normalized_part, normalized_codeset_),
                            with(modifier_part, "@"), with(modifier_part, modifier_)});
        return name_.data();
    }
    return {};
}
