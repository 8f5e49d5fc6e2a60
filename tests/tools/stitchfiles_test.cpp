// stitchfiles ended from outside mid-copy: SIGTERM, SIGINT and SIGHUP stop it like a normal stop
// (no temporary file, no output, death by that signal), except one that it was started with
// ignored (nohup); what SIGKILL leaves, the next join into that name removes. Past the file-size
// limit a write fails and the join leaves nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/stop_signal_handlers.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A child stitchfiles OUT SOURCES..., its standard error on a pipe; the stop signals at their
// default actions but for those it is started with ignored.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::string& environment, rlim_t fileSizeLimit = RLIM_INFINITY,
          const std::vector<int>& ignored = {}) {
        std::vector<std::string> env{environment};
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        std::vector<char*> envp, argv{const_cast<char*>(KORVANE_STITCHFILES)};
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = arguments;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int errors[2];
        if (::pipe2(errors, O_CLOEXEC) != 0) return;
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_ = ::fork();
        if (pid_ == 0) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            for (const int signal : kStopSignals)
                std::signal(signal, std::find(ignored.begin(), ignored.end(), signal) != ignored.end() ? SIG_IGN : SIG_DFL);
            ::dup2(null, 1);
            ::dup2(errors[1], 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(null);
        ::close(errors[1]);
        errors_ = errors[0];
    }
    ~Child() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (errors_ >= 0) ::close(errors_);
    }
    // Standard error up to the first line that holds text, or to its end.
    std::string ReadErrorsUntil(const std::string& text) {
        char byte;
        while (errorText_.find(text) == std::string::npos && ::read(errors_, &byte, 1) == 1) errorText_ += byte;
        return errorText_;
    }
    int Wait() {
        if (status_ < 0) {
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_) status_ = status;
        }
        return status_;
    }
    void Signal(int signal) const { ::kill(pid_, signal); }

private:
    pid_t pid_ = -1;
    int errors_ = -1;
    int status_ = -1;
    std::string errorText_;
};

// A folder to join into.
class JoinFolder {
protected:
    std::vector<std::string> Hidden() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.Path())) {
            if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().filename().string());
        }
        return names;
    }
    fs::path Output() const { return dir_ / "joined.mp3"; }

    test::TempDir dir_;
};

class StitchfilesChild : public ::testing::Test, protected JoinFolder {
protected:
    // One source of a few hundred MB for the whole suite: a real MP3 repeated.
    static void SetUpTestSuite() {
        sources_ = new test::TempDir;
        const std::string mp3 = test::ReadFileBytes(test::MakeMp3(*sources_ / "one.mp3", 2.0));
        std::string block;
        while (block.size() < (std::size_t{8} << 20)) block += mp3;
        std::ofstream out(*sources_ / "big.mp3", std::ios::binary);
        for (int i = 0; i < 32; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    static void TearDownTestSuite() {
        delete sources_;
        sources_ = nullptr;
    }
    static fs::path Big() { return *sources_ / "big.mp3"; }
    static fs::path Small() { return *sources_ / "one.mp3"; }

    // A join of the big source held after 16 chunks written, the temporary file then holding them.
    std::unique_ptr<Child> HeldJoin() {
        auto child = std::make_unique<Child>(std::vector<std::string>{Output().string(), Big().string()},
                                             "KORVANE_STITCHFILES_HOLD=16");
        const std::string errors = child->ReadErrorsUntil("holding\n");
        EXPECT_NE(errors.find("holding\n"), std::string::npos) << errors;
        const std::vector<std::string> hidden = Hidden();
        EXPECT_EQ(hidden.size(), 1u);
        if (hidden.size() == 1) {
            EXPECT_EQ(fs::file_size(dir_ / hidden[0]), std::uintmax_t{16} << 20);
        }
        return child;
    }

    static test::TempDir* sources_;
};

test::TempDir* StitchfilesChild::sources_ = nullptr;

TEST_F(StitchfilesChild, AStopSignalMidCopyLeavesNoTemporaryFileAndNoOutput) {
    for (const int signal : kStopSignals) {
        SCOPED_TRACE(strsignal(signal));
        const auto child = HeldJoin();
        child->Signal(signal);
        const int status = child->Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(Hidden().empty());
        EXPECT_FALSE(fs::exists(Output()));
    }
}

TEST_F(StitchfilesChild, WhatSigkillLeftTheNextJoinIntoThatNameRemoves) {
    test::WriteFileBytes(Output(), "an older file");
    const auto child = HeldJoin();
    child->Signal(SIGKILL);
    const int status = child->Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(Hidden().size(), 1u) << "no handler sees SIGKILL";
    EXPECT_EQ(test::ReadFileBytes(Output()), "an older file");

    Child next({Output().string(), Small().string()}, "");
    EXPECT_EQ(next.Wait(), 0) << next.ReadErrorsUntil("\n");
    EXPECT_TRUE(Hidden().empty());
    EXPECT_EQ(fs::file_size(Output()), fs::file_size(Small()));
}

TEST_F(StitchfilesChild, AWritePastTheFileSizeLimitFailsTheJoinAndLeavesNothing) {
    Child child({Output().string(), Big().string()}, "", rlim_t{4} << 20);
    const int status = child.Wait();
    const std::string errors = child.ReadErrorsUntil("\n");
    ASSERT_TRUE(WIFEXITED(status)) << "SIGXFSZ is ignored; status " << status;
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(errors.find("IOException"), std::string::npos) << errors;
    EXPECT_TRUE(Hidden().empty());
    EXPECT_FALSE(fs::exists(Output()));
}

// Started with some stop signals ignored, held after its first chunk, sent signals, then let go
// on by SIGUSR1.
struct IgnoringCase {
    const char* name;
    std::vector<int> ignored, sent;
    // The signal that ends it, or 0 for a join that goes on to the end.
    int endedBy;
};

void PrintTo(const IgnoringCase& c, std::ostream* out) { *out << c.name; }

// "exit N" or "signal NAME".
std::string Ending(int status) {
    if (WIFSIGNALED(status)) return std::string("signal ") + sigabbrev_np(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

class StitchfilesIgnoring : public ::testing::TestWithParam<IgnoringCase>, protected JoinFolder {
protected:
    test::TempDir sources_;
};

TEST_P(StitchfilesIgnoring, AnIgnoredStopSignalLeavesTheJoinGoingOn) {
    const IgnoringCase& c = GetParam();
    const fs::path source = test::MakeMp3(sources_ / "one.mp3", 1.0);
    Child child({Output().string(), source.string()}, "KORVANE_STITCHFILES_HOLD=1", RLIM_INFINITY, c.ignored);
    const std::string errors = child.ReadErrorsUntil("holding\n");
    ASSERT_NE(errors.find("holding\n"), std::string::npos) << errors;
    ASSERT_EQ(Hidden().size(), 1u);
    for (const int signal : c.sent) child.Signal(signal);
    child.Signal(SIGUSR1);

    const int status = child.Wait();
    EXPECT_TRUE(Hidden().empty());
    if (c.endedBy == 0) {
        EXPECT_EQ(Ending(status), "exit 0");
        EXPECT_TRUE(test::ReadFileBytes(Output()) == test::ReadFileBytes(source));
    } else {
        EXPECT_EQ(Ending(status), std::string("signal ") + sigabbrev_np(c.endedBy));
        EXPECT_FALSE(fs::exists(Output()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    HeldJoin, StitchfilesIgnoring,
    ::testing::Values(IgnoringCase{"NothingIgnoredNothingSent", {}, {}, 0},
                      IgnoringCase{"HangUpIgnored", {SIGHUP}, {SIGHUP}, 0},
                      IgnoringCase{"HangUpAndInterruptIgnored", {SIGHUP, SIGINT}, {SIGHUP, SIGINT}, 0},
                      IgnoringCase{"InterruptWhileHangUpIgnored", {SIGHUP}, {SIGHUP, SIGINT}, SIGINT},
                      IgnoringCase{"TermWhileHangUpAndInterruptIgnored", {SIGHUP, SIGINT}, {SIGHUP, SIGINT, SIGTERM}, SIGTERM}),
    [](const ::testing::TestParamInfo<IgnoringCase>& info) { return std::string(info.param.name); });

}  // namespace
