#pragma once
// One reset of the platform's process state between tests, over the resets of
// the facilities it calls.

namespace tavrel {

// Destroys every loaded window and every other window, forgets the program's
// event handlers, empties the message queue and forgets the capture, the pointer
// and whether the message loop ran. Registered window classes and component kinds,
// the display driver and the test hooks' settings stay.
void ResetPlatformForTesting();

}  // namespace tavrel
