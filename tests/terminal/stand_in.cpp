/*
 * Supplies the terminal tests with the text they compare against, a PATH to run commands with, and
 * the message to skip with when locales are missing. prompt_in() builds on golden(), while
 * missing_locales() tries each locale in turn and, only if some fail to load, runs a CMake script
 * through the shell and returns what it prints.
 */
#include "stand_in.hpp"

#include <gtest/gtest.h>

#include "test_locales.hpp"

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

std::string golden(const std::string& name)
{
    std::ifstream file(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string prompt_in(const std::string& language)
{
    std::string line = golden("stand-in." + language);
    // A file that cannot be opened reads as empty, so it fails here too; ADD_FAILURE() lets the
    // test go on.
    if (line.empty() || line.back() != '\n') {
        ADD_FAILURE() << "golden/stand-in." << language << " holds no line";
        return line;
    }
    line.pop_back();
    return line;
}

std::string path_with_bin()
{
    const char* path = std::getenv("PATH");
    return std::string(PATH_FIRST) + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

namespace {

// A word for sh, as it stands.
std::string quoted(const std::string& word)
{
    std::string text = "'";
    for (const char character : word) {
        // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
        text += character == '\'' ? std::string("'\\''") : std::string(1, character);
    }
    return text + "'";
}

} // namespace

std::string missing_locales(const std::vector<std::string>& needed)
{
    std::string missing;
    for (const std::string& name : needed) {
        const locale_t installed = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
        if (installed == locale_t{}) {
            // The semicolon makes a CMake list of the names; quoted() keeps sh from ending the
            // command at it.
            missing += (missing.empty() ? "" : ";") + name;
        } else {
            freelocale(installed);
        }
    }
    if (missing.empty()) {
        return {};
    }
    // The how-to is the test scripts' own.
    const std::string command = quoted(cmake_command) + " " + quoted("-DLOCALES=" + missing) +
                                " -P " + quoted(locales_how_to_script) + " 2>&1";
    std::string text;
    if (FILE* const how_to = popen(command.c_str(), "r"); how_to != nullptr) {
        std::array<char, 512> buffer{};
        std::size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), how_to)) > 0) {
            text.append(buffer.data(), got);
        }
        pclose(how_to);
    }
    // An empty result means nothing is missing, so a how-to that printed nothing still needs a
    // text.
    if (text.empty()) {
        text = "SKIPPED: not installed: " + missing + "\n";
    }
    return text;
}

std::string missing_locales()
{
    return missing_locales({test_locales.begin(), test_locales.end()});
}
