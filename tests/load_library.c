/* The public headers compile as C, and the library loads, with every symbol bound, into a process that has
 * neither a JVM nor the C++ runtime. */
#include <dlfcn.h>
#include <korvo/korvo.h>
#include <stdio.h>

int main(int argc, char** argv) {
    void* library = argc == 2 ? dlopen(argv[1], RTLD_NOW) : NULL;
    if (!library || !dlsym(library, "ZIRUDEROR_Parser")) {
        fprintf(stderr, "cannot load the library: %s\n", dlerror());
        return 1;
    }
    return 0;
}
