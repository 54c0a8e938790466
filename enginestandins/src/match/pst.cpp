// Defines pst_keeperline as a weak no-op that a strong definition replaces at link time.
#define PST_LATER(n) __attribute__((weak)) void n(int)
PST_LATER(pst_keeperline);
