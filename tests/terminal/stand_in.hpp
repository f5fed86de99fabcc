// What the terminal tests know of the build: the golden lines the stand-in
// writes, and where its programs are.

#pragma once

#include <string>
#include <vector>

// A golden file, as its bytes.
std::string golden(const std::string& name);

// The stand-in's prompt in a language, without the newline that ends its line.
std::string prompt_in(const std::string& language);

// PATH with the build's programs, and so its PAUSE, first (for a cross
// build, the emulated PAUSE that runs it before them).
std::string path_with_bin();

// Empty where every locale needed loads; otherwise which do not, and how to
// make them (as the test scripts say it, tests/Locales.cmake). Without them
// an Indonesian case would see English, an English case could not tell why,
// and a key would be read in the wrong character set: such a case skips
// with it, since a build root may make no locale. Without an argument, every
// locale the tests run in (tests/locales.txt).
std::string missing_locales(const std::vector<std::string>& needed);
std::string missing_locales();
