// Runs a built tool as a separate process in a folder of the test's own,
// with no display, standard input from /dev/null and its two output streams
// caught, and stops it with SIGTERM when it has not ended in time.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

struct ToolEnd {
    bool exited = false;
    int code = -1;         // the exit status, when it exited
    int signal = 0;        // the signal that ended it, when one did
    bool stopped = false;  // it was still running at the deadline and was sent SIGTERM
    std::string out, err;
};

class ToolProcess {
   public:
    // Starts `binary` with `args` in `dir`; its streams go to files under
    // `capture`, which must be another folder.
    ToolProcess(const std::filesystem::path& binary, const std::vector<std::string>& args,
                const std::filesystem::path& dir, const std::filesystem::path& capture)
        : out_(capture / ("out." + std::to_string(counter()))),
          err_(capture / ("err." + std::to_string(counter()))) {
        std::vector<std::string> all{binary.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // The child starts with the signals at their defaults, unblocked.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, all_signals;
        sigemptyset(&none);
        sigfillset(&all_signals);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all_signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ToolProcess() {
        if (pid_ > 0) finish(std::chrono::milliseconds(0));
    }
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Waits until it ends, or until `within` has passed: then SIGTERM, and
    // SIGKILL if that does not end it within 10 s.
    ToolEnd finish(std::chrono::milliseconds within) {
        ToolEnd end;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + within;
        bool done = false;
        while (pid_ > 0 && !(done = ::waitpid(pid_, &status, WNOHANG) == pid_) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (pid_ > 0 && !done) {
            end.stopped = true;
            ::kill(pid_, SIGTERM);
            const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!(done = ::waitpid(pid_, &status, WNOHANG) == pid_) &&
                   std::chrono::steady_clock::now() < grace)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!done) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        pid_ = -1;
        end.exited = WIFEXITED(status);
        end.code = end.exited ? WEXITSTATUS(status) : -1;
        end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        end.out = read(out_);
        end.err = read(err_);
        std::filesystem::remove(out_);
        std::filesystem::remove(err_);
        return end;
    }

   private:
    static int counter() {
        static int next = 0;
        return next++;
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
};

inline ToolEnd runTool(const std::filesystem::path& binary, const std::vector<std::string>& args,
                       const std::filesystem::path& dir, const std::filesystem::path& capture,
                       std::chrono::milliseconds within = std::chrono::seconds(120)) {
    ToolProcess process(binary, args, dir, capture);
    return process.finish(within);
}

}  // namespace e2e
