// The framework's hooks (fehooks.h) filled with the fades, the mouse and
// the drawn dialogs.  The program binds them once (SETUP_bindservices);
// tests that want them call it too.
#pragma once

void FE_bindModules();
