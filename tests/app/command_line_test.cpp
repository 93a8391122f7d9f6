// The program's command line, as a user types it: the program itself is started, with no display
// where the answer must come without one.

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int nStatus = -1;
  std::string out;
  std::string err;
};

std::string Content(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with args in an environment of env alone.
Outcome RunVemo(const ScratchDir& dir, std::vector<std::string> args, std::vector<std::string> env) {
  const std::string outPath = dir / "out";
  const std::string errPath = dir / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  args.insert(args.begin(), VEMO_EXE);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& var : env) envp.push_back(var.data());
  envp.push_back(nullptr);
  Outcome run;
  pid_t pid = 0;
  if (posix_spawn(&pid, VEMO_EXE, &actions, nullptr, argv.data(), envp.data()) != 0) {
    ADD_FAILURE() << "cannot start " << VEMO_EXE;
    return run;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  run.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Content(outPath);
  run.err = Content(errPath);
  return run;
}

std::size_t Lines(const std::string& text) {
  std::size_t n = 0;
  for (const char ch : text) n += ch == '\n' ? 1 : 0;
  return n;
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
  ScratchDir dir;
  const std::vector<std::string> bare = {"PATH=/usr/bin:/bin", "LANG=C", "HOME=" + dir.Path().string()};
  const Outcome help = RunVemo(dir, {"--help"}, bare);
  EXPECT_EQ(help.nStatus, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: vemo [Qt options] [--] [FILE]\n", 0), 0U) << help.out;
  for (const char* pszNamed : {"--help", "--version", "-platform", "Ctrl+G"}) {
    EXPECT_NE(help.out.find(pszNamed), std::string::npos) << pszNamed;
  }
  EXPECT_LE(Lines(help.out), 24U) << "one screen";

  // Also after a file, and with the toolkit's options around.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"file", "--version"}, {"-platform", "offscreen", "--version"}}) {
    const Outcome version = RunVemo(dir, args, bare);
    EXPECT_EQ(version.nStatus, 0) << args.back();
    EXPECT_EQ(version.out, "vemo " VEMO_VERSION "\n");
    EXPECT_EQ(version.err, "");
  }
}

TEST(CommandLine, AnyOtherOptionOrASecondFileIsRefusedWithOneLine) {
  ScratchDir dir;
  // A UTF-8 locale: Qt 6.8 and later warn of any other once they start, as these refusals do.
  const std::vector<std::string> offscreen = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                                              "QT_QPA_PLATFORM=offscreen",
                                              "XDG_RUNTIME_DIR=" + dir.Path().string()};
  struct RefusedCase {
    std::vector<std::string> args;
    const char* pszLine;
  };
  const RefusedCase cases[] = {
      {{"--bogus"}, "vemo: unknown option '--bogus' (see 'vemo --help')\n"},
      {{"-x", "file"}, "vemo: unknown option '-x' (see 'vemo --help')\n"},
      // The toolkit's own options are its own, whichever way the platform is named.
      {{"-platform", "offscreen", "-h"}, "vemo: unknown option '-h' (see 'vemo --help')\n"},
      {{"one", "two"}, "vemo: one file only, 'two' is one more (see 'vemo --help')\n"},
  };
  for (const RefusedCase& c : cases) {
    const Outcome run = RunVemo(dir, c.args, offscreen);
    EXPECT_EQ(run.nStatus, 2) << c.pszLine;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.pszLine);
  }
}

}  // namespace
