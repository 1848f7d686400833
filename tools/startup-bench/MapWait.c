/* Starts a program and reports, in microseconds, how long it took until its
   first top-level window was mapped, and until that window was first drawn
   into (the X server's DAMAGE extension sees every drawing), as two numbers
   on one line. Then it lets the window draw itself, asks it to close as a
   window manager would (WM_DELETE_WINDOW), and waits for the program to end.
   Run it on an X server without a window manager, so that top-level windows
   are the root window's own children.
   The program runs in a process group of its own: whenever map-wait fails
   (the program maps or draws no window within StartLimitMs, does not close,
   an X error, a SIGTERM or SIGINT) it ends that whole group, so that nothing
   it started outlives it.
   Usage: map-wait SETTLE_MS PROGRAM [ARGUMENT...] */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define StartLimitMs 30000

/* The program's process group, once started; ended on every failure. */
static volatile pid_t child = 0;

static void EndChild(void) {
    if (child <= 0) return;
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    child = 0;
}

static void EndedBySignal(int signal) {
    (void)signal;
    if (child > 0) kill(-child, SIGKILL);
    _exit(1);
}

/* Errors of the DAMAGE requests are expected: a top-level window that
   cannot be drawn into (an input-only one, BadMatch), or one destroyed
   before its request arrived (BadWindow), is simply not watched. Xlib's
   default handler would end map-wait there and leave the program running.
   Any other error fails the measurement. */
static int damageOpcode = -1;
static int otherError = 0;

static int OnXError(Display* display, XErrorEvent* error) {
    if (error->request_code == damageOpcode) return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    fprintf(stderr, "map-wait: X error: %s (request %d)\n", text, error->request_code);
    otherError = 1;
    return 0;
}

static long long Microseconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

static void SleepMilliseconds(long ms) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

/* Waits up to timeout_ms for the child to end; its exit status, or -1. */
static int WaitFor(pid_t program, long timeout_ms) {
    for (long waited = 0; waited <= timeout_ms; waited += 10) {
        int status;
        if (waitpid(program, &status, WNOHANG) == program) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        SleepMilliseconds(10);
    }
    return -1;
}

int main(int argc, char* argv[]) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s SETTLE_MS PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const long settle = atol(argv[1]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "map-wait: cannot open the display\n");
        return 2;
    }
    int damageEvent, damageError;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        fprintf(stderr, "map-wait: the X server has no DAMAGE extension\n");
        return 2;
    }
    int firstEvent, firstError;
    if (XQueryExtension(display, "DAMAGE", &damageOpcode, &firstEvent, &firstError)) XSetErrorHandler(OnXError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    signal(SIGTERM, EndedBySignal);
    signal(SIGINT, EndedBySignal);
    const long long start = Microseconds();
    const pid_t started = fork();
    if (started < 0) return 2;
    if (started == 0) {
        setpgid(0, 0);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        execvp(argv[2], argv + 2);
        perror("map-wait: exec");
        _exit(127);
    }
    setpgid(started, started);  /* also here, so that the group exists before any kill */
    child = started;

    /* Every top-level window is watched for drawing from when it is made, as
       the drawing may follow the map before this program hears of the map. */
    Window window = 0;
    long long mapped = 0, drawn = 0;
    while (!drawn) {
        if (otherError) {
            EndChild();
            return 1;
        }
        if (Microseconds() - start > StartLimitMs * 1000LL) {
            EndChild();
            fprintf(stderr, "map-wait: %s did not %s a window within %d ms; ended\n", argv[2],
                    window ? "draw" : "map", StartLimitMs);
            return 1;
        }
        /* Wait on the connection, looking every 10 ms whether the child ended. */
        if (!XPending(display)) {
            struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
            if (poll(&connection, 1, 10) == 0 && waitpid(child, NULL, WNOHANG) == child) {
                child = 0;
                fprintf(stderr, "map-wait: %s ended without %s a window\n", argv[2], window ? "drawing" : "mapping");
                return 1;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        const long long now = Microseconds();
        if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && !event.xmap.override_redirect && !window) {
            mapped = now;
            window = event.xmap.window;
        } else if (event.type == damageEvent + XDamageNotify) {
            const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
            if (window && damage->drawable == window) drawn = now;
        }
    }
    printf("%lld %lld\n", mapped - start, drawn - start);
    fflush(stdout);

    SleepMilliseconds(settle);
    XEvent close = {0};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
    int status = WaitFor(child, 5000);
    if (status < 0) {
        EndChild();
        fprintf(stderr, "map-wait: %s did not close; killed\n", argv[2]);
        return 1;
    }
    child = 0;
    XCloseDisplay(display);
    return status;
}
