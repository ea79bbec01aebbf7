// A stand-in for the link daemon's threads, for the link shim's test (run
// with the shim preloaded and DISCSHELL_SIMLINK_LINES set, as the tests run
// ncpd): a serial thread that waits in select(2) on a pseudo-terminal
// slave, client threads that wait in select on a pipe, in usleep(3) (as
// the daemon's library does when it watches no socket) and in sleep(3),
// one that ends in its turn, and the main thread joining them in a turn. Each does a
// little work after every wait, watching whether the other side's work is
// running; it prints how many times a client's work and the serial
// thread's overlapped, which the shim's turns make never.
//
// With "wake", the serial thread's wake-up instead: a serial thread waits in select on the
// line alone, with no time-out and nothing ever written to the line, while
// a client queues "output" in its turn and, as if the daemon's signal to
// the serial thread had been lost, only goes on to wait. The serial thread
// must still see it: the probe prints "woken" once it has, and ends with
// status 1 and says so if it has not within half a minute.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

namespace {

constexpr int kRounds = 500;

std::atomic<int> clientsWorking{0};
std::atomic<bool> serialWorking{false};
std::atomic<int> overlaps{0};
int line = -1;
int pipeEnds[2] = {-1, -1};

// Work that lasts long enough for another thread to run beside it.
void Work(bool serial)
{
    for (int i = 0; i < 2000; ++i)
        if (serial ? clientsWorking.load() > 0 : serialWorking.load()) {
            overlaps.fetch_add(1);
            return;
        }
}

void* Serial(void*)
{
    for (int round = 0; round < kRounds; ++round) {
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(line, &writable);
        struct timeval now = {0, 0};
        select(line + 1, nullptr, &writable, nullptr, &now);
        serialWorking.store(true);
        Work(true);
        serialWorking.store(false);
    }
    return nullptr;
}

void ClientWork()
{
    clientsWorking.fetch_add(1);
    Work(false);
    clientsWorking.fetch_sub(1);
}

void* SelectingClient(void*)
{
    for (int round = 0; round < kRounds; ++round) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(pipeEnds[0], &readable);
        struct timeval now = {0, 0};
        select(pipeEnds[0] + 1, &readable, nullptr, nullptr, &now);
        ClientWork();
    }
    return nullptr;
}

void* SleepingClient(void*)
{
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2)
            usleep(1);
        else
            sleep(0);
        ClientWork();
    }
    return nullptr;
}

// Ends in its turn, as the daemon's client thread does when it stops.
void* EndingClient(void*)
{
    struct timeval now = {0, 0};
    select(0, nullptr, nullptr, nullptr, &now);
    ClientWork();
    return nullptr;
}

std::atomic<bool> outputQueued{false};

void* WaitingSerial(void*)
{
    while (!outputQueued.load()) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(line, &readable);
        select(line + 1, &readable, nullptr, nullptr, nullptr);
    }
    return nullptr;
}

void* QueueingClient(void*)
{
    usleep(1000);
    outputQueued.store(true);
    usleep(1);
    return nullptr;
}

void NeverWoken(int)
{
    static const char said[] = "the serial thread was never woken\n";
    [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, said, sizeof said - 1);
    _exit(1);
}

}  // namespace

int Overlaps();
int Woken();

int main(int argc, char** argv)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || pipe(pipeEnds) != 0)
        return 2;
    line = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (line < 0)
        return 2;
    return argc > 1 && argv[1] == std::string_view("wake") ? Woken() : Overlaps();
}

int Overlaps()
{
    pthread_t ending;
    pthread_create(&ending, nullptr, EndingClient, nullptr);
    pthread_join(ending, nullptr);
    pthread_t threads[3];
    pthread_create(&threads[0], nullptr, Serial, nullptr);
    pthread_create(&threads[1], nullptr, SelectingClient, nullptr);
    pthread_create(&threads[2], nullptr, SleepingClient, nullptr);
    // The daemon's main thread joins the others in a turn of its own.
    struct timeval now = {0, 0};
    select(0, nullptr, nullptr, nullptr, &now);
    for (pthread_t t : threads)
        pthread_join(t, nullptr);
    printf("overlaps %d\n", overlaps.load());
    return 0;
}

// The wake-up alone.
int Woken()
{
    signal(SIGALRM, NeverWoken);
    alarm(30);
    pthread_t serial;
    pthread_t client;
    pthread_create(&serial, nullptr, WaitingSerial, nullptr);
    pthread_create(&client, nullptr, QueueingClient, nullptr);
    pthread_join(client, nullptr);
    pthread_join(serial, nullptr);
    alarm(0);
    printf("woken\n");
    return 0;
}
