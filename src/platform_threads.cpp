#include "platform_threads.h"

#ifdef GP2X
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Written once before any other thread starts, read in signal handlers.
pid_t mainProcess;
rlimit launcherStack;
bool stackNoted;

}  // namespace

void NoteMainThread()
{
    mainProcess = getpid();
    stackNoted = getrlimit(RLIMIT_STACK, &launcherStack) == 0;
}

bool PassedToMainThread(int signalNumber)
{
    if (!mainProcess || getpid() == mainProcess)
        return false;
    kill(mainProcess, signalNumber);
    return true;
}

void EndOtherThreads()
{
    pthread_kill_other_threads_np();
    // The threads shared the descriptors: with them gone nothing uses them,
    // and the display and the sound device are free for the launcher.
    rlimit files{};
    const int limit = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 1024
                          ? static_cast<int>(files.rlim_cur)
                          : 1024;
    for (int fd = STDERR_FILENO + 1; fd < limit; ++fd)
        close(fd);
    // Each thread's process limits its stack to the thread's; the main
    // thread's is the launcher's, unless something changed it since.
    if (stackNoted)
        setrlimit(RLIMIT_STACK, &launcherStack);
}
#else
void NoteMainThread() { }

bool PassedToMainThread(int)
{
    return false;
}

void EndOtherThreads() { }
#endif
