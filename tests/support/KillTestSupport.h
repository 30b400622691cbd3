// Shared test support
// KillTestSupport: runs a writer in a child process, lets it run until it says it is writing, kills
// it with SIGKILL at a random moment and checks what the crash left on disk, many times over.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

// Forks rounds times. The child calls writer(round, ready): the writer calls ready() once it has
// started writing and keeps writing until it is killed. The parent waits for ready, then up to
// maxDelayMicros, kills the child with SIGKILL, reaps it and calls check(round), which returns
// false to stop early. Returns the number of rounds whose check passed.
template <class TWriter, class TCheck>
int RunKillRounds(int rounds, int maxDelayMicros, TWriter writer, TCheck check, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, maxDelayMicros);
    int passed = 0;
    for (int round = 0; round < rounds; ++round)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return passed;
        const pid_t child = fork();
        if (child < 0)
            return passed;
        if (child == 0)
        {
            close(ready[0]);
            const int fd = ready[1];
            writer(round, [fd] {
                const char byte = 'R';
                if (write(fd, &byte, 1) != 1)
                    _exit(1);
            });
            _exit(0);
        }
        close(ready[1]);
        char byte = 0;
        const bool started = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!started || !check(round))
            return passed;
        ++passed;
    }
    return passed;
}
