#include "stand_in.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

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
