// The standard headers most of the tree's sources include, precompiled once
// for the sanitizer build's libraries and programs (cmake/kesto.cmake).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
