/*
 * Holds the one driver table and module that all tests share.
 */
#include "gsfixture.h"

GsApi Glimra::api;
plat::Module* Glimra::module = nullptr;
