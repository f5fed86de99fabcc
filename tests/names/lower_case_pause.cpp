// A program as those written for Windows often are: it runs "pause" in lower
// case, which cmd takes as PAUSE. Then it writes the line left on its
// standard input, so that a run shows that the pause took one key and left
// the rest.

#include <cstdlib>
#include <iostream>
#include <string>

int main()
{
    std::cout << "Before the pause." << std::endl;
    [[maybe_unused]] const int paused = std::system("pause");
    std::string rest;
    std::getline(std::cin, rest);
    std::cout << "Left for the program: " << rest << std::endl;
    return 0;
}
