/* Times the game's ticks from outside, as a debugger would: reads the tick
   counter in the game's memory every 5 ms for SECONDS and the CPU time of
   another of its processes (the search's) once a second, and prints

     ticks T seconds S gap-at-most G gap-at-least L interval I cpu C1,C2,...

   T ticks run in S seconds; the longest time between two ticks in a row was
   at most G and at least L ms (each tick falls between the last sample that
   did not see it and the first that did); I ms the longest between two
   samples; C1, C2... the process's clock ticks of CPU in each whole second
   of the window. A 4-byte read every 5 ms takes little from the game, where
   the shell's own reads fork two programs each.

     tick-times GAME_PID COUNTER_ADDRESS CPU_PID SECONDS */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

/* utime + stime of PID, from the fields after its name in /proc/PID/stat. */
static long CpuTime(const char* pid)
{
    char path[64], stat[1024];
    unsigned long utime = 0, stime = 0;
    snprintf(path, sizeof path, "/proc/%s/stat", pid);
    FILE* file = fopen(path, "r");
    if (!file)
        return -1;
    const size_t got = fread(stat, 1, sizeof stat - 1, file);
    fclose(file);
    stat[got] = '\0';
    const char* after = strrchr(stat, ')');
    if (!after || sscanf(after + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                         &stime) != 2)
        return -1;
    return (long)(utime + stime);
}

static uint32_t Counter(int mem, off_t address)
{
    uint32_t value;
    if (pread(mem, &value, sizeof value, address) != (ssize_t)sizeof value) {
        perror("tick-times: the game's memory");
        exit(1);
    }
    return value;
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: tick-times GAME_PID COUNTER_ADDRESS CPU_PID SECONDS\n");
        return 2;
    }
    char path[64];
    snprintf(path, sizeof path, "/proc/%s/mem", argv[1]);
    const int mem = open(path, O_RDONLY);
    if (mem < 0) {
        perror("tick-times: the game's memory");
        return 1;
    }
    const off_t address = (off_t)strtoul(argv[2], NULL, 0);
    const long long start = Now(), end = start + atoll(argv[4]) * 1000000LL;
    const uint32_t first = Counter(mem, address);
    uint32_t seen = first;
    /* The samples around the last tick seen, and the widest gaps. */
    long long sample = start, before = -1, seenAt = -1, most = 0, least = 0, interval = 0;
    long cpu = CpuTime(argv[3]);
    if (cpu < 0) {
        fprintf(stderr, "tick-times: no process %s\n", argv[3]);
        return 1;
    }
    char seconds[256] = "";
    long long nextSecond = start + 1000000;
    while (sample < end) {
        usleep(5000);
        const long long now = Now();
        const uint32_t ticks = Counter(mem, address);
        if (now - sample > interval)
            interval = now - sample;
        if (ticks != seen) {
            if (seenAt >= 0 && ticks == seen + 1) {
                if (now - before > most)
                    most = now - before;
                if (sample - seenAt > least)
                    least = sample - seenAt;
            }
            before = sample;
            seenAt = now;
            seen = ticks;
        }
        sample = now;
        if (now >= nextSecond) {
            const long c = CpuTime(argv[3]);
            const size_t used = strlen(seconds);
            snprintf(seconds + used, sizeof seconds - used, "%s%ld", used ? "," : "", c - cpu);
            cpu = c;
            nextSecond += 1000000;
        }
    }
    printf("ticks %u seconds %.3f gap-at-most %lld gap-at-least %lld interval %lld cpu %s\n",
           (unsigned)(seen - first), (sample - start) / 1e6, most / 1000, least / 1000,
           interval / 1000, seconds);
    return 0;
}
