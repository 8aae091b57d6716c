#pragma once
// Per-thread COM initialisation. Each thread counts its initialisations; every
// successful CoInitialize or OleInitialize is balanced by one CoUninitialize or
// OleUninitialize. Objects can be created only on a thread whose count is above 0.
// The run time initialises OLE around the whole program; the program's own
// CoInitialize and CoUninitialize nest inside that span.

#include <cstdint>

#include "platform/com/interfaces.h"

namespace tavrel {

// S_OK for the thread's first initialisation, S_FALSE for a nested one.
HRESULT CoInitialize(void* reserved = nullptr);
// Undoes one initialisation; does nothing on a thread that has none.
void CoUninitialize();

// The run time's OLE span: counted the same way.
HRESULT OleInitialize(void* reserved = nullptr);
void OleUninitialize();

// How many initialisations the calling thread holds.
std::int32_t ComInitializationCount();

}  // namespace tavrel
