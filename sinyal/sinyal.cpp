// sinyal: a periodic signal of period 10 and its frequency, computed on a copy.
//
// The constructor and the destructor announce themselves, so a run shows the
// object of main coming into being once and ending twice: first the silent
// copy handed to hitungTF, then, after the pause, the object itself.
//
// Every line ends with std::endl, which flushes: the lines must all be on the
// console before the pause starts.

#include <cstdlib>
#include <iostream>

class sinyal {
public:
    sinyal() { std::cout << "Jalan!" << std::endl << std::endl; }
    ~sinyal() { std::cout << "Mati!" << std::endl << std::endl; }

    void setT(float period) { T = period; }
    float getT() { return T; }

private:
    friend void hitungTF(sinyal copy);

    float T = 0.0F; // period
    float F = 0.0F; // frequency; only hitungTF gives it a value
};

// Works on its own copy: the caller's object keeps no frequency.
void hitungTF(sinyal copy)
{
    copy.F = 1 / copy.T;
    std::cout << copy.F << std::endl << std::endl;
    std::cout << copy.T << std::endl << std::endl;
}

int main()
{
    sinyal wave;
    wave.setT(10);
    std::cout << wave.getT() << std::endl << std::endl;
    hitungTF(wave);

    // Holds the console open. Whether a pause could be run does not matter;
    // a plain (void) cast does not silence glibc's warn_unused_result.
    [[maybe_unused]] const int paused = std::system("PAUSE");
    return 0;
}
