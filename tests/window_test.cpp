// The game in a real window of a real X server with a window manager: after
// the window has been covered and uncovered, or minimised and restored, it
// shows the game's screen again, although an idle game pushes no frame that
// it pushed before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game.h"
#include "input.h"
#include "support.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Brings up an X server and the openbox window manager as child processes, then runs the game's
// event loop on the test's main thread while a second thread plays the user. That thread finds the
// game window by its caption over a separate Xlib connection, covers, uncovers, minimises and
// restores it, and polls until a screenshot matches or differs from the game's own screen. Set-up
// order matters: server, environment, connection, window manager, then the base fixture. The loop
// ends when the second thread pushes a quit event, which it also does if it finds no window.
pid_t Spawn(const std::vector<std::string>& command, int keepFd = -1)
{
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stderr) || !freopen("/dev/null", "w", stdout))
            _exit(127);
        // Without this the child would keep inherited pipes and sockets open. The default keepFd
        // of -1 matches no descriptor, so all from 3 to 255 are closed.
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd)
                close(fd);
        // execvp returns only on failure. _exit then leaves without running the parent's exit
        // handlers or flushing its copied stdio buffers.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

void Stop(pid_t child)
{
    // kill with pid 0 would signal the test's own process group, and -1 nearly every process of
    // the user, so an unstarted or failed child is skipped.
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

bool Within(int ms, const std::function<bool()>& done)
{
    // Only the sleeps count towards ms: 3000 gives 150 rounds of 20 ms plus the last check below,
    // and slow checks make the wait longer.
    for (int waited = 0; waited < ms; waited += 20) {
        if (done())
            return true;
        SDL_Delay(20);
    }
    return done();
}

// Xlib's default handler ends the process on a protocol error, for instance when a window vanishes
// during the search. With this one the calls report failure through their results.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The top-level window whose name is the game's caption.
Window FindNamed(Display* display, Window under, const char* name)
{
    char* found = nullptr;
    if (XFetchName(display, under, &found) && found) {
        const bool same = std::strcmp(found, name) == 0;
        XFree(found);
        if (same)
            return under;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window result = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count)) {
        // Depth first, stopping at the first match. The search must descend because a window
        // manager usually puts a client window inside a frame of its own.
        for (unsigned i = 0; i < count && !result; ++i)
            result = FindNamed(display, children[i], name);
        XFree(children);
    }
    return result;
}

class IdleWindow : public GameTest {
protected:
    void SetUp() override
    {
        int numberPipe[2];
        ASSERT_EQ(pipe(numberPipe), 0);
        server = Spawn(XvfbArguments(numberPipe[1], "1280x1024x24"), numberPipe[1]);
        // With the parent's write end closed, read returns 0 if the server dies before reporting a
        // number, instead of blocking for good.
        close(numberPipe[1]);
        std::string number;
        char c;
        while (read(numberPipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(numberPipe[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (Debian package xvfb)";
        const std::string name = ":" + number;
        ASSERT_TRUE(DisplayAnswers(name)) << "Xvfb on " << name << " does not answer";
        setenv("DISPLAY", name.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        XSetErrorHandler(IgnoreXErrors);
        x = XOpenDisplay(name.c_str());
        ASSERT_NE(x, nullptr);
        // openbox runs its start-up command once it manages windows; a
        // window mapped before may never be managed.
        started = folder / "started";
        manager = Spawn({"openbox", "--startup", "touch " + started});
        ASSERT_TRUE(Within(5000, [this] { return access(started.c_str(), F_OK) == 0; }))
            << "openbox did not start (Debian package openbox)";
        GameTest::SetUp();
    }

    void TearDown() override
    {
        // The base fixture goes down while the display still exists, and the connection closes
        // before its server stops, since Xlib treats a lost connection as fatal.
        GameTest::TearDown();
        if (x)
            XCloseDisplay(x);
        Stop(manager);
        Stop(server);
    }

    // Pixels of the game's screen that the window does not show; the
    // window may be scaled by a whole factor.
    int PixelsAmiss()
    {
        XWindowAttributes seen{};
        // -1 means nothing could be compared, so a wait for 0 goes on. A window of 640x480 passes
        // with scale 2.
        if (!XGetWindowAttributes(x, window, &seen) || seen.map_state != IsViewable ||
            seen.width % 320 != 0 || seen.width / 320 != seen.height / 240)
            return -1;
        const int scale = seen.width / 320;
        // The image of a window includes other windows lying over it, which is how a cover shows
        // up as wrong pixels.
        XImage* shot = XGetImage(x, window, 0, 0, unsigned(seen.width), unsigned(seen.height),
                                 AllPlanes, ZPixmap);
        if (!shot)
            return -1;
        const std::vector<Uint16> frame = Locked([] { return ScreenCopy(); });
        int amiss = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x0 = 0; x0 < 320; ++x0) {
                // Samples the middle of the scaled block: at scale 4, game column 10 is read at
                // window column 42.
                const unsigned long p =
                    XGetPixel(shot, x0 * scale + scale / 2, y * scale + scale / 2);
                // Cuts 8-bit channels down to the 5, 6 and 5 bits of the game's frame, so white
                // 0xFFFFFF becomes 0xFFFF.
                const Uint16 shown =
                    static_cast<Uint16>((((p >> 16) & 0xFF) >> 3) << 11 |
                                        (((p >> 8) & 0xFF) >> 2) << 5 | ((p & 0xFF) >> 3));
                amiss += shown != frame[size_t(y * 320 + x0)];
            }
        }
        XDestroyImage(shot);
        return amiss;
    }

    bool Viewable()
    {
        XWindowAttributes seen{};
        // A window is viewable only if its ancestors are mapped too, so unmapping just the frame
        // also counts as minimised.
        return XGetWindowAttributes(x, window, &seen) && seen.map_state == IsViewable;
    }

    void Restore()
    {
        XEvent activate{};
        activate.xclient.type = ClientMessage;
        activate.xclient.window = window;
        activate.xclient.message_type = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
        activate.xclient.format = 32;
        activate.xclient.data.l[0] = 2;  // as a pager asks it
        // The request goes to the root window, where the window manager listens; mapping the
        // window is the older way for a client to leave the iconic state.
        XSendEvent(x, DefaultRootWindow(x), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &activate);
        XMapWindow(x, window);
        XFlush(x);
    }

    ScopedDir folder;
    std::string started;
    // 0 means not started, which Stop skips, so TearDown also works after a set-up that failed
    // halfway.
    pid_t server = 0;
    pid_t manager = 0;
    Display* x = nullptr;
    // 0 until the player thread finds the game's window.
    Window window = 0;
};

TEST_F(IdleWindow, CoveredOrMinimisedItShowsTheGameAgain)
{
    InitStick(0);
    StartSeeded(30);
    StartTicks();
    std::thread player([this] {
        if (!Within(5000, [this] {
                window = FindNamed(x, DefaultRootWindow(x), "Accordion");
                return window != 0;
            })) {
            ADD_FAILURE() << "no window named Accordion";
            Push(QuitEvent());
            return;
        }
        EXPECT_TRUE(Within(3000, [this] { return PixelsAmiss() == 0; })) << PixelsAmiss();

        // Another window over the whole screen, then gone again.
        const Window cover = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1280, 1024, 0, 0,
                                                 WhitePixel(x, DefaultScreen(x)));
        XSetWindowAttributes unmanaged{};
        // Must be set before mapping: it keeps the window manager from framing, moving or resizing
        // the cover.
        unmanaged.override_redirect = True;
        XChangeWindowAttributes(x, cover, CWOverrideRedirect, &unmanaged);
        XMapRaised(x, cover);
        XSync(x, False);
        EXPECT_TRUE(Within(3000, [this] { return PixelsAmiss() != 0; }))
            << "the cover hides the game";
        XDestroyWindow(x, cover);
        XSync(x, False);
        EXPECT_TRUE(Within(3000, [this] { return PixelsAmiss() == 0; }))
            << "uncovered: " << PixelsAmiss();

        // This merely asks the window manager, so the test has to wait for the window to
        // disappear.
        XIconifyWindow(x, window, DefaultScreen(x));
        XSync(x, False);
        EXPECT_TRUE(Within(3000, [this] { return !Viewable(); })) << "minimised";
        Restore();
        EXPECT_TRUE(Within(3000, [this] { return Viewable(); })) << "restored";
        EXPECT_TRUE(Within(3000, [this] { return PixelsAmiss() == 0; }))
            << "restored: " << PixelsAmiss();
        Push(QuitEvent());
    });
    EventLoop();
    // The thread uses the fixture's members and must end before they are torn down.
    player.join();
}

}  // namespace
