// KESTO_TRACE=FILE: one text file of trace lines for checks of a whole
// headless run.  The match's lines (system/bind/bindtrace.cpp) and the
// front end's lines ("fe ...") share it: it is opened once, on first use,
// and written a line at a time.
#pragma once
#include <cstdint>
#include <cstdio>

// The trace file; null when KESTO_TRACE is unset or cannot be written (said
// once on standard error).
FILE* TRACE_file();
// Writes one line (the format gives no newline; it is added).  Nothing
// without a trace file.
void TRACE_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The number of the frame being drawn: the frames the 3D driver presented
// so far plus one (the frame dump's numbering); 1 without a driver.
uint64_t TRACE_frame();
// Closes the file; the next use opens KESTO_TRACE afresh (tests).
void TRACE_close();
