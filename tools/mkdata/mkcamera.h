// The match camera's script (mkcamera.cpp).
#pragma once
#include <string>

// The text of "dataingame/camera.scr".
std::string mkcamera_script();
