/* Runs a program with every signal at its default action and none blocked,
   as the console's launcher starts a game: the emulated console's shell
   cannot, since busybox's `&` starts a command with SIGINT and SIGQUIT
   ignored and a shell may not undo what it was started with. With -u, as
   that user and group (busybox here has no command that can).

     default-signals [-u ID] PROGRAM [ARGUMENT...] */
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    sigset_t none;
    int first = 1;
    int s;
    if (argc > 3 && strcmp(argv[1], "-u") == 0) {
        const int id = atoi(argv[2]);
        if (setgroups(0, NULL) != 0 || setgid(id) != 0 || setuid(id) != 0) {
            perror("default-signals: -u");
            return 126;
        }
        first = 3;
    }
    if (argc <= first) {
        fprintf(stderr, "usage: default-signals [-u ID] PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    /* SIGKILL and SIGSTOP refuse, and are at their defaults anyway. */
    for (s = 1; s < NSIG; ++s)
        signal(s, SIG_DFL);
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, NULL);
    execv(argv[first], argv + first);
    perror(argv[first]);
    return 127;
}
