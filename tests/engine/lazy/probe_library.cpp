// A library for the lazy-loading stubs to open: functions whose results show whether every
// kind of argument arrived (six and more integers, eight and more doubles, varargs).
#include <cstdarg>
#include <cstddef>
#include <cstdio>

extern "C" {

// Seven integers: the seventh is passed on the stack.
long probe_ints(long a, long b, long c, long d, long e, long f, long g) {
    return a + 10 * b + 100 * c + 1000 * d + 10000 * e + 100000 * f + 1000000 * g;
}

// Nine doubles and an integer: the ninth double is passed on the stack.
double probe_doubles(double a, double b, double c, double d, double e, double f, double g, double h,
                     double i, int scale) {
    return scale * (a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i);
}

// Varargs: a double read through va_arg needs %al, the count of vector registers used.
int probe_format(char* out, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, size, format, args);
    va_end(args);
    return n;
}
}
