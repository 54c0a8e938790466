// The screens' handlers, registered with the screen manager once at
// program start.
#pragma once

void FE_registerScreens();
