// kecepatan: a motion of distance 5 and time 9 and its speed, computed on a copy.
//
// The constructor and the destructor announce themselves, so a run shows the
// object of main coming into being once and ending twice: first the silent
// copy handed to hitung, then, after the pause, the object itself.

#include <cstdlib>
#include <iostream>

class kecepatan {
public:
    kecepatan() { std::cout << "Perhitungan dimulai!" << std::endl << std::endl; }

    // The implicit member-wise copy is wanted: it must stay silent.
    // NOLINTNEXTLINE(cppcoreguidelines-special-member-functions,hicpp-special-member-functions)
    ~kecepatan() { std::cout << "Program Selesai!" << std::endl << std::endl; }

    void setS(float s) { S = s; }
    void setT(float t) { T = t; }
    // Accessors are deliberately not const.
    float getS() { return S; } // NOLINT(readability-make-member-function-const)
    float getT() { return T; } // NOLINT(readability-make-member-function-const)

private:
    friend void hitung(kecepatan k);

    float V = 0.0F; // speed; only hitung gives it a value
    float S = 0.0F; // distance
    float T = 0.0F; // time
};

// Works on its own copy: the caller's object keeps no speed.
void hitung(kecepatan k) // NOLINT(performance-unnecessary-value-param)
{
    k.V = k.S / k.T;
    std::cout << k.V << std::endl << std::endl;
}

int main()
{
    kecepatan k;
    k.setS(5);
    k.setT(9);
    std::cout << k.getS() << std::endl << std::endl;
    std::cout << k.getT() << std::endl << std::endl;
    hitung(k);

    // Holds the console open. Whether a pause could be run does not matter;
    // a plain (void) cast does not silence glibc's warn_unused_result.
    // NOLINTNEXTLINE(cert-env33-c,concurrency-mt-unsafe): running PAUSE is the point
    [[maybe_unused]] const int paused = std::system("PAUSE");
    return 0;
}
