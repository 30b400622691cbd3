// Shared test support
// KillTestSupport: kills a saver in a child process at a step of QDSaveFileAtomically that the
// test chooses (through the base library's save-step hook), for every step from the temporary
// file's creation to the folder's fsync after the rename, and checks what the kill left on disk.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "QDFileUtility.h"

// Where the child stops: the save of the file (counted from 1 after the writer starts) and its step.
struct SKillPoint
{
    int nSave = 0;
    int nStep = 0;
};

namespace killtest
{
struct SChildState
{
    std::string strPath;
    SKillPoint point;
    int nSaves = 0;
    int nFd = -1;
};
inline SChildState& ChildState()
{
    static SChildState s_State;
    return s_State;
}
// The hook in the child: at the chosen save and step it tells the parent and waits to be killed.
inline void OnSaveStep(const char* path, int step)
{
    SChildState& state = ChildState();
    if (state.strPath != path)
        return;
    if (step == QD_SAVE_STEP_TEMP_CREATED)
        ++state.nSaves;
    if (state.nSaves != state.point.nSave || step != state.point.nStep)
        return;
    const char byte = 'K';
    if (write(state.nFd, &byte, 1) != 1)
        _exit(1);
    for (;;)
        pause();
}
// The temporary files of saves of the file at path that lie in its folder.
inline int CountTempFiles(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string prefix = path.substr(slash + 1) + QD_ATOMIC_TEMP_MARKER;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        count += std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0 ? 1 : 0;
    closedir(dir);
    return count;
}
} // namespace killtest

// For each step of a save of the file at path (QD_SAVE_STEP_TEMP_CREATED ...
// QD_SAVE_STEP_FOLDER_SYNCED; saves of other files are not counted) and each of the saves 1 to
// savesPerStep: forks a child that runs setup() (its saves run whole) and then
// writer(n), which saves n times (n = the save to stop at); the child stops at that save and step,
// and the parent kills it there with SIGKILL, reaps it and calls check(point), which returns false
// to fail the round. Returns the number of rounds whose check passed (QD_SAVE_STEP_COUNT *
// savesPerStep when all did). A child that never reaches its point fails its round, and so does a
// kill that did not land inside the save: until the rename it leaves one temporary file, after it
// none (which is then removed for the next round).
template <class TSetup, class TWriter, class TCheck>
int RunSaveKillRounds(const std::string& path, int savesPerStep, TSetup setup, TWriter writer, TCheck check)
{
    int passed = 0;
    for (int step = QD_SAVE_STEP_TEMP_CREATED; step <= QD_SAVE_STEP_FOLDER_SYNCED; ++step)
        for (int save = 1; save <= savesPerStep; ++save)
        {
            const SKillPoint point{save, step};
            int pipeFds[2];
            if (pipe(pipeFds) != 0)
                return passed;
            const pid_t child = fork();
            if (child < 0)
                return passed;
            if (child == 0)
            {
                close(pipeFds[0]);
                setup();
                killtest::ChildState() = killtest::SChildState{path, point, 0, pipeFds[1]};
                QDSetSaveStepHook(&killtest::OnSaveStep);
                writer(point.nSave);
                _exit(0);
            }
            close(pipeFds[1]);
            // The byte comes when the child stands at its point; end of file when it ended first.
            char byte = 0;
            const bool stopped = read(pipeFds[0], &byte, 1) == 1;
            close(pipeFds[0]);
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            const int temps = killtest::CountTempFiles(path);
            const bool landed = temps == (step < QD_SAVE_STEP_RENAMED ? 1 : 0);
            const std::string::size_type slash = path.rfind('/');
            QDRemoveStaleTempFiles(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
            if (stopped && landed && check(point))
                ++passed;
        }
    return passed;
}
