#pragma once
// File replacement shared by eeprom.nv and settings.ini.
#include <cstddef>

// Writes size bytes to path through a temporary file beside it that is renamed
// over path only after every byte and the close succeeded, so a failed write
// never costs the previous file. 0, or -1.
int tq_replace_file(const char* path, const void* data, size_t size);
