/* A program for the process tests: writes a line telling whether its
   standard streams are the null device, then each argument on a line of
   its own, to the file KESTO_ARGECHO_OUT names; exits with the code
   KESTO_ARGECHO_EXIT gives (0 without it). */
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

static int isnull(int fd, const struct stat* null)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == null->st_rdev;
}

int main(int argc, char** argv)
{
    const char* out = getenv("KESTO_ARGECHO_OUT");
    const char* code = getenv("KESTO_ARGECHO_EXIT");
    if (out) {
        FILE* f = fopen(out, "w");
        struct stat null;
        if (!f)
            return 99;
        int streams = stat("/dev/null", &null) == 0 && isnull(0, &null) && isnull(1, &null) && isnull(2, &null);
        fprintf(f, "%s\n", streams ? "null" : "not-null");
        for (int i = 1; i < argc; ++i)
            fprintf(f, "%s\n", argv[i]);
        fclose(f);
    }
    return code ? atoi(code) : 0;
}
