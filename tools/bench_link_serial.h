// bench_link's serial leg over ptycable (found beside the program); false
// when a target was missed under check.
#pragma once

bool benchserialleg(const char* argv0, bool check);
