/*
 * Checks that the C and C++ runtime the program is linked with does what it should, one feature at
 * a time. It covers static constructors, the standard library, exceptions, file calls at an
 * offset, errno, rand(), the memory functions and thread start. Each result goes through check(),
 * which prints a line and counts the failures, and main turns that count into the exit status. The
 * memory functions are compared with plain byte loops over patterned buffers. The order in main
 * matters around the scratch file: the errno check needs it already deleted.
 */
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

int failures = 0;

// A failure is counted and the run goes on, so one run shows every check that fails.
void check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok)
        ++failures;
}

struct Counted {
    Counted() { ++constructed; }
    static int constructed;
};
// Set to 0 as a constant, before any constructor runs; early's constructor then makes it 1. If the
// runtime skipped static constructors, main would still find 0.
int Counted::constructed = 0;
Counted early;

void* idle(void* arg)
{
    return arg;
}

// The runtime's word-wise copies, compares and fills against one byte at a time, on
// every alignment of source and destination, lengths across the ends and the
// eight-word blocks, and overlapping moves both ways.
unsigned char Pattern(size_t at, unsigned step)
{
    // The cast keeps the low byte: at 40 with step 7 gives 281, stored as 25. The steps used are
    // odd, so 256 neighbouring positions hold 256 different values and a byte copied from the
    // wrong place shows.
    return static_cast<unsigned char>(at * step + 1);
}

// Returns the difference of the first unequal bytes, taken as unsigned, or 0 when all n are equal
// or n is 0.
int ByteCompare(const unsigned char* a, const unsigned char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] - b[i];
    return 0;
}

bool CopiesAsBytes()
{
    // The furthest byte touched is below 7 + 273, so 400 leaves room behind every copy. Lengths go
    // 0 to 70 one by one, then 99, 128 and so on to 273.
    unsigned char from[400], to[400], want[400];
    for (size_t source = 0; source < 8; ++source)
        for (size_t target = 0; target < 8; ++target)
            for (size_t n = 0; n < 300; n += n < 70 ? 1 : 29) {
                for (size_t i = 0; i < sizeof to; ++i) {
                    from[i] = Pattern(i, 7);
                    to[i] = want[i] = Pattern(i, 13);
                }
                for (size_t i = 0; i < n; ++i)
                    want[target + i] = from[source + i];
                // The whole buffer is compared, not just the n bytes, so a write before or past
                // the target fails too.
                if (std::memcpy(to + target, from + source, n) != to + target ||
                    ByteCompare(to, want, sizeof to) != 0)
                    return false;
            }
    return true;
}

bool MovesAsBytes()
{
    unsigned char buffer[400], want[400];
    for (size_t source = 0; source < 40; ++source)
        for (size_t target = 0; target < 40; ++target)
            for (size_t n = 0; n < 300; n += n < 70 ? 1 : 29) {
                for (size_t i = 0; i < sizeof buffer; ++i)
                    buffer[i] = want[i] = Pattern(i, 7);
                // The expected bytes come from the pattern, not from the buffer, because an
                // overlapping move overwrites part of its own source. With source 0 and target 39
                // the move must run backwards, the other way round forwards.
                for (size_t i = 0; i < n; ++i)
                    want[target + i] = Pattern(source + i, 7);
                if (std::memmove(buffer + target, buffer + source, n) != buffer + target ||
                    ByteCompare(buffer, want, sizeof buffer) != 0)
                    return false;
            }
    return true;
}

bool ComparesAsBytes()
{
    unsigned char a[400], b[400];
    for (size_t i = 0; i < sizeof a; ++i)
        a[i] = b[i] = Pattern(i, 3);
    for (size_t start = 0; start < 8; ++start)
        for (size_t n = 0; n < 300; n += n < 70 ? 1 : 29) {
            if (std::memcmp(a + start, b + start, n) != 0)
                return false;
            // Asks for the exact byte difference, which is stricter than the C standard: that
            // promises no more than the sign.
            for (size_t other = 0; other < 8; ++other)
                if (n &&
                    std::memcmp(a + start, a + other, n) != ByteCompare(a + start, a + other, n))
                    return false;
            for (size_t at = 0; at < n; ++at) {
                // One byte differs at a time, in its lowest or highest bit. The high bit catches a
                // signed comparison: 1 against 129 must give -128, not 128.
                for (unsigned char flip : {0x01, 0x80}) {
                    b[start + at] ^= flip;
                    const bool same = std::memcmp(a + start, b + start, n) ==
                                      ByteCompare(a + start, b + start, n);
                    // Flipping again restores b before the result is looked at, so the next
                    // position starts from equal buffers.
                    b[start + at] ^= flip;
                    if (!same)
                        return false;
                }
            }
        }
    return true;
}

bool SetsAsBytes()
{
    unsigned char buffer[400], want[400];
    // memset uses the low byte of its value, so 0x1FF must fill with 0xFF.
    for (int value : {0x00, 0xA5, 0x1FF})
        for (size_t target = 0; target < 8; ++target)
            for (size_t n = 0; n < 300; n += n < 70 ? 1 : 29) {
                for (size_t i = 0; i < sizeof buffer; ++i)
                    buffer[i] = want[i] = Pattern(i, 7);
                for (size_t i = 0; i < n; ++i)
                    want[target + i] = static_cast<unsigned char>(value);
                if (std::memset(buffer + target, value, n) != buffer + target ||
                    ByteCompare(buffer, want, sizeof buffer) != 0)
                    return false;
            }
    return true;
}

}  // namespace

int main()
{
    check(Counted::constructed == 1, "static constructors ran before main");

    std::vector<std::string> words;
    for (int i = 0; i < 100; ++i)
        words.push_back("card " + std::to_string(i * 7 - 30));
    // The ends are 0 * 7 - 30 = -30 and 99 * 7 - 30 = 663, so a negative number is formatted as
    // well.
    check(words.size() == 100 && words[0] == "card -30" && words[99] == "card 663",
          "string, vector, to_string");

    std::mutex lock;
    {
        std::lock_guard<std::mutex> held(lock);
    }
    check(lock.try_lock(), "a mutex released by its guard is free");
    lock.unlock();

    std::atomic<int> count{0};
    for (int i = 0; i < 10; ++i)
        count.fetch_add(3);
    int expected = 30;
    check(count.compare_exchange_strong(expected, 7) && count.load() == 7,
          "atomic read-modify-write");

    bool caught = false;
    try {
        throw std::runtime_error("thrown");
    } catch (const std::exception& e) {
        caught = std::string(e.what()) == "thrown";
    }
    check(caught, "an exception is caught");

    // A read at an offset: the old ABI passes the 64-bit offset in r3 and r4,
    // where the compiler's convention leaves it on the stack.
    const char* path = "runtime-probe.bytes";
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
    char read[4] = {};
    // The pwrite replaces the last two digits, leaving "01234567ab". Three bytes from offset 7 are
    // then "7ab", and the size stays 10.
    const bool written =
        fd >= 0 && write(fd, "0123456789", 10) == 10 && pwrite(fd, "ab", 2, 8) == 2;
    check(written && pread(fd, read, 3, 7) == 3 && std::string(read, 3) == "7ab",
          "pread and pwrite at an offset");
    struct stat64 status { };
    check(fd >= 0 && fstat64(fd, &status) == 0 && status.st_size == 10,
          "fstat64 in the old ABI's layout: the size");
    if (fd >= 0)
        close(fd);
    unlink(path);

    check(open(path, O_RDONLY) == -1 && errno == ENOENT, "errno set by a failed call");

    // glibc's generator, as on a desktop: the same seed deals the same cards.
    srand(4242);
    // The two calls are sequenced left to right, so first really is the first number after the
    // seed.
    const int first = rand(), second = rand();
    check(first == 475847265 && second == 515213143, "rand() as glibc's");

    check(CopiesAsBytes(), "memcpy on every alignment, as byte by byte");
    check(MovesAsBytes(), "memmove overlapping both ways, as byte by byte");
    check(ComparesAsBytes(), "memcmp on every alignment, as byte by byte");
    check(SetsAsBytes(), "memset on every alignment, as byte by byte");

    // Where a thread cannot start (qemu-user refuses the kernel's clone as
    // LinuxThreads makes it), the caller gets the error and the process goes on.
    pthread_t thread;
    // pthread_create returns its error code and does not report through errno, so the result
    // itself is compared with EAGAIN.
    int started = pthread_create(&thread, nullptr, idle, nullptr);
    if (started == 0) {
        check(pthread_join(thread, nullptr) == 0, "a thread started and joined");
    } else {
        check(started == EAGAIN, "a thread that cannot start is reported as EAGAIN");
        check(pthread_create(&thread, nullptr, idle, nullptr) == EAGAIN, "and so is the next try");
    }
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
