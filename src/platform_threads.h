// The game's other threads at its endings. On the console each thread is a
// process of its own (LinuxThreads): a signal sent to one of them is that
// process's alone, and an exec by one ends none of the others, which would
// live on beside the launcher with the game's memory, its display mapped and
// its sound device open. On a desktop the threads are one process, and these
// do nothing.
#pragma once

// Notes the main thread and the launcher's stack limit: before any other
// thread starts.
void NoteMainThread();
// In a signal handler: passes the signal on to the main thread and returns
// true where it came to another thread's process, false in the main thread.
bool PassedToMainThread(int signalNumber);
// In the main thread, just before the exec of the launcher, in a signal
// handler too: ends every other thread and the threads' manager and waits
// until each is gone, closes every descriptor but the standard three, and
// gives the launcher its own stack limit back.
void EndOtherThreads();
