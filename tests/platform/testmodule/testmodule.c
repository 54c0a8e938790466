/* A tiny run-time library for the module loader's tests. */
int testmodule_answer(int x) { return x * 2 + 1; }
int testmodule_version(void) { return 104; }
