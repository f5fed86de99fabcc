#include "stand_in.hpp"

#include <gtest/gtest.h>

#include <clocale>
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

std::string missing_locales()
{
    std::vector<std::string> missing;
    for (const std::string name :
         {"id_ID.UTF-8", "en_US.UTF-8", "id_ID.ISO-8859-1", "ja_JP.EUC-JP", "zh_CN.GB18030"}) {
        const locale_t installed = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
        if (installed == locale_t{}) {
            missing.push_back(name);
        } else {
            freelocale(installed);
        }
    }
    if (missing.empty()) {
        return {};
    }
    std::ostringstream names;
    std::ostringstream as_root;
    std::ostringstream as_user;
    for (const std::string& name : missing) {
        const auto dot = name.find('.');
        const std::string options = "-i " + name.substr(0, dot) + " -f " + name.substr(dot + 1);
        names << (&name == &missing.front() ? "" : ", ") << name;
        as_root << "  sudo localedef " << options << " " << name << "\n";
        as_user << "  localedef " << options << " <folder>/" << name << "\n";
    }
    std::ostringstream text;
    text << (missing.size() == 1 ? "the locale " : "the locales ") << names.str()
         << (missing.size() == 1 ? " is not installed; make it with\n"
                                 : " are not installed; make them with\n")
         << as_root.str()
         << "or, without root, into a folder of your own, which LOCPATH then names for the tests "
            "(with LOCPATH set, the C library loads no other locale: copy /usr/lib/locale/C.utf8 "
            "there too):\n"
         << as_user.str() << "  LOCPATH=<folder> ctest\n"
         << "(on Debian and Ubuntu, scripts/setup test makes every locale the tests need)";
    return text.str();
}
