// The screens' handlers, registered with the screen manager at start-up.
#pragma once

void FE_registerScreens();
