// Loads libvzuninst.so from the program's folder, calls UninstInitialize and
// UninstUnInitialize, and prints what they returned.  Its own command line
// is what the hook reads, as with the real uninstaller.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

int main()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return 2;
    buf[n] = 0;
    std::string dir = buf;
    dir.resize(dir.rfind('/') + 1);
    void* h = dlopen((dir + "libvzuninst.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto init = (int32_t (*)())dlsym(h, "UninstInitialize");
    auto uninit = (int32_t (*)())dlsym(h, "UninstUnInitialize");
    if (!init || !uninit)
        return 2;
    int a = init();
    int b = uninit();
    printf("%d %d\n", a, b);
    dlclose(h);
    return 0;
}
