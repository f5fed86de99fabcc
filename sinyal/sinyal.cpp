// sinyal: a periodic signal of period 10 and its frequency, computed on a copy.
//
// The constructor and the destructor announce themselves, so a run shows the
// object of main coming into being once and ending twice: first the silent
// copy handed to hitungTF, then, after the pause, the object itself.

#include <cstdlib>
#include <iostream>

class sinyal {
public:
    sinyal() { std::cout << "Jalan!" << std::endl << std::endl; }

    // The implicit member-wise copy is wanted: it must stay silent.
    // NOLINTNEXTLINE(cppcoreguidelines-special-member-functions,hicpp-special-member-functions)
    ~sinyal() { std::cout << "Mati!" << std::endl << std::endl; }

    void setT(float t) { T = t; }
    // Accessors are deliberately not const.
    float getT() { return T; } // NOLINT(readability-make-member-function-const)

private:
    friend void hitungTF(sinyal s);

    float T = 0.0F; // period
    float F = 0.0F; // frequency; only hitungTF gives it a value
};

// Works on its own copy: the caller's object keeps no frequency.
void hitungTF(sinyal s) // NOLINT(performance-unnecessary-value-param)
{
    s.F = 1 / s.T;
    std::cout << s.F << std::endl << std::endl;
    std::cout << s.T << std::endl << std::endl;
}

int main()
{
    sinyal s;
    s.setT(10);
    std::cout << s.getT() << std::endl << std::endl;
    hitungTF(s);

    // Holds the console open. Whether a pause could be run does not matter;
    // a plain (void) cast does not silence glibc's warn_unused_result.
    // NOLINTNEXTLINE(cert-env33-c,concurrency-mt-unsafe): running PAUSE is the point
    [[maybe_unused]] const int paused = std::system("PAUSE");
    return 0;
}
