// kecepatan: a motion of distance 5 and time 9 and its speed, computed on a copy.
//
// The constructor and the destructor announce themselves, so a run shows the
// object of main coming into being once and ending twice: first the silent
// copy handed to hitung, then, after the pause, the object itself.
//
// Every line ends with std::endl, which flushes: the lines must all be on the
// console before the pause starts.

#include <cstdlib>
#include <iostream>

class kecepatan {
public:
    kecepatan() { std::cout << "Perhitungan dimulai!" << std::endl << std::endl; }
    ~kecepatan() { std::cout << "Program Selesai!" << std::endl << std::endl; }

    void setS(float distance) { S = distance; }
    void setT(float duration) { T = duration; }
    float getS() { return S; }
    float getT() { return T; }

private:
    friend void hitung(kecepatan copy);

    float V = 0.0F; // speed; only hitung gives it a value
    float S = 0.0F; // distance
    float T = 0.0F; // time
};

// Works on its own copy: the caller's object keeps no speed.
void hitung(kecepatan copy)
{
    copy.V = copy.S / copy.T;
    std::cout << copy.V << std::endl << std::endl;
}

int main()
{
    kecepatan motion;
    motion.setS(5);
    motion.setT(9);
    std::cout << motion.getS() << std::endl << std::endl;
    std::cout << motion.getT() << std::endl << std::endl;
    hitung(motion);

    // Holds the console open. Whether a pause could be run does not matter;
    // a plain (void) cast does not silence glibc's warn_unused_result.
    [[maybe_unused]] const int paused = std::system("PAUSE");
    return 0;
}
