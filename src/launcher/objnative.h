// Binding the object methods, one group per module.
#pragma once

void bind_list_natives();     // dialog, movie_player and slideshow lists; script, system, text
void bind_string_natives();   // string
void bind_file_natives();     // file, registry
