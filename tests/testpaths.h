// The folders a test program finds things in: KESTO_BIN_DIR holds the
// build's programs and run-time loaded libraries, KESTO_TEST_DATA the test
// data.  Included in every test source by the build; the values come from
// a file generated in the build folder, so no test object holds a folder's
// name and a clone elsewhere reuses the cached objects.
#pragma once

extern const char kesto_bin_dir[];
extern const char kesto_test_data[];

#define KESTO_BIN_DIR kesto_bin_dir
#define KESTO_TEST_DATA kesto_test_data
