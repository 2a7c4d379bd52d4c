/* Calls a function through a pointer of another type, as a host would call
 * a method registered with a signature other than its own.  WebAssembly
 * traps on such a call; the wasm32 check runs this to see that the build
 * still enforces exact types, so that the case table's runs there show every
 * method called with its own. */
#include <stdio.h>

static void takes_double(void *x, double f)
{
    printf("called with %p and %g\n", x, f);
}

int main(void)
{
    /* volatile, so that the call stays a call through the pointer */
    void (*volatile as_float)(void *, float) = (void (*)(void *, float))takes_double;
    as_float(0, 1.0f);
    puts("the mistyped call ran");
    return 0;
}
