// The one way outputs are written, for every kind of thing that can stand at
// the target, and the runner's commands through it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "io/output_file.h"
#include "test_support.h"

namespace mp {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;

// A fresh folder of this test's own, removed at the end.
class Folder {
 public:
  Folder() : path_(fs::path(::testing::TempDir()) / ("moveplate_out_" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() {
    fs::permissions(path_, fs::perms::owner_all);
    fs::remove_all(path_);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Everything in the folder but the temporary files' leftovers would be.
  int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(path_), fs::directory_iterator())); }

 private:
  fs::path path_;
};

class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode;
}

std::string Write(const std::string& path, const std::string& text) {
  mp::Reason why;
  return WriteOutputFile(path, text.data(), text.size(), &why) ? "ok" : why.English();
}

TEST(OutputFile, RegularFilesAndLinksAreReplacedWholeWithTheUsualMode) {
  Folder dir;
  const Umask mask(027);
  // No file yet, then a file: both get 0666 less the umask, and the old
  // file's own mode does not carry over.
  EXPECT_EQ(Write(dir / "new.csv", "first"), "ok");
  EXPECT_EQ(ModeOf(dir / "new.csv") & 0777, 0640u);
  ::chmod((dir / "new.csv").c_str(), 0600);
  EXPECT_EQ(Write(dir / "new.csv", "second"), "ok");
  EXPECT_EQ(ReadFile(dir / "new.csv"), "second");
  EXPECT_EQ(ModeOf(dir / "new.csv") & 0777, 0640u);
  // A link, relative and through a second link: the final target is
  // replaced, every link stays a link.
  fs::create_directory(dir / "sub");
  std::ofstream(dir / "sub/target.csv") << "old";
  fs::create_symlink("sub/target.csv", dir / "link.csv");
  fs::create_symlink("link.csv", dir / "link2.csv");
  EXPECT_EQ(Write(dir / "link2.csv", "through links"), "ok");
  EXPECT_TRUE(S_ISLNK(ModeOf(dir / "link.csv")));
  EXPECT_TRUE(S_ISLNK(ModeOf(dir / "link2.csv")));
  EXPECT_EQ(ReadFile(dir / "sub/target.csv"), "through links");
  // A dangling link: its target is made, the link kept.
  fs::create_symlink(dir / "sub/later.csv", dir / "dangling.csv");
  EXPECT_EQ(Write(dir / "dangling.csv", "made"), "ok");
  EXPECT_TRUE(S_ISLNK(ModeOf(dir / "dangling.csv")));
  EXPECT_EQ(ReadFile(dir / "sub/later.csv"), "made");
  // A loop of links is refused with the system's reason.
  fs::create_symlink(dir / "loop2", dir / "loop1");
  fs::create_symlink(dir / "loop1", dir / "loop2");
  EXPECT_EQ(Write(dir / "loop1", "x"), "Too many levels of symbolic links");
  // No temporary file is left behind anywhere.
  EXPECT_EQ(dir.Entries(), 7);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sub"), fs::directory_iterator()), 2);
}

TEST(OutputFile, WhatIsNotARegularFileIsWrittenDirectlyOrRefused) {
  Folder dir;
  // A FIFO is written into, not replaced.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);  // a reader before the writer
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Write(dir / "fifo", "down the pipe"), "ok");
  char received[32] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 13);
  EXPECT_STREQ(received, "down the pipe");
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(ModeOf(dir / "fifo")));
  // A FIFO nobody reads is refused at once, not waited on.
  EXPECT_EQ(Write(dir / "fifo", "nobody listens"), "No such device or address");
  // A file in memory, reached through the link the system makes for it, is
  // rewritten in place: it has no folder to be replaced in.
  const int memory = ::memfd_create("out", 0);
  ASSERT_EQ(::write(memory, "older and longer", 16), 16);
  EXPECT_EQ(Write("/proc/self/fd/" + std::to_string(memory), "new"), "ok");
  char back[32] = {};
  EXPECT_EQ(::pread(memory, back, sizeof back, 0), 3);
  EXPECT_STREQ(back, "new");
  ::close(memory);
  // A folder and a socket are refused and stay.
  fs::create_directory(dir / "folder");
  EXPECT_EQ(Write(dir / "folder", "x"), "Is a directory");
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir / "socket";
  // Bound by its name in the folder: the whole path may pass a socket's 108 bytes.
  const fs::path here = fs::current_path();
  fs::current_path(fs::path(socketPath).parent_path());
  std::string("socket").copy(address.sun_path, 6);
  const int bound = ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  fs::current_path(here);
  ASSERT_EQ(bound, 0);
  EXPECT_EQ(Write(socketPath, "x"), "not a regular file, character device or FIFO");
  EXPECT_TRUE(S_ISSOCK(ModeOf(socketPath)));
  ::close(sock);
  // A folder that does not exist, and one that cannot be written, say so.
  EXPECT_EQ(Write(dir / "missing/out.csv", "x"), "No such file or directory");
  fs::create_directory(dir / "readonly");
  fs::permissions(dir / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) {
    EXPECT_EQ(Write(dir / "readonly/out.csv", "x"), "Permission denied");
  }
  fs::permissions(dir / "readonly", fs::perms::owner_all);
}

TEST(OutputFile, APathWithANulByteIsRefusedAndNothingIsWritten) {
  Folder dir;
  std::ofstream(dir / "victim.txt") << "keep me";
  EXPECT_EQ(Write(dir / "victim.txt" + std::string(1, '\0') + ".png", "x"), "the path holds a NUL byte");
  EXPECT_EQ(ReadFile(dir / "victim.txt"), "keep me");
  EXPECT_EQ(dir.Entries(), 1);
}

// The file standard output writes to (the runner's trace), by name or as
// /dev/stdout, is written through that descriptor after what is there.
TEST(OutputFile, TheTracesOwnFileIsWrittenAfterTheTraceNotReplaced) {
  Folder dir;
  const std::string trace = dir / "trace.txt";
  const int saved = ::dup(STDOUT_FILENO);
  const int file = ::open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::dup2(file, STDOUT_FILENO), STDOUT_FILENO);
  ::close(file);
  const std::string first = Write(trace, "csv by name\n");
  ASSERT_EQ(::write(STDOUT_FILENO, "trace line\n", 11), 11);
  const std::string second = Write("/dev/stdout", "csv through /dev/stdout\n");
  const std::string third = Write("/proc/self/fd/1", "and through fd 1\n");
  ::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_EQ(first + second + third, "okokok");
  EXPECT_EQ(ReadFile(trace), "csv by name\ntrace line\ncsv through /dev/stdout\nand through fd 1\n");
  EXPECT_EQ(dir.Entries(), 1);  // no temporary file left, none renamed over the trace
}

// Device nodes of our own (the real ones are never touched): /dev/full's
// numbers give its real reason, /dev/null's take everything; both stay nodes.
TEST(OutputFile, CharacterDevicesAreWrittenDirectlyWithTheirRealReasons) {
  Folder dir;
  if (::mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0 ||
      ::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "making device nodes needs root";
  EXPECT_EQ(Write(dir / "full", "x"), "No space left on device");
  EXPECT_EQ(Write(dir / "null", "anything"), "ok");
  fs::create_symlink(dir / "full", dir / "to_full");
  EXPECT_EQ(Write(dir / "to_full", "x"), "No space left on device");
  for (const char* node : {"full", "null"}) EXPECT_TRUE(S_ISCHR(ModeOf(dir / node))) << node;
  EXPECT_TRUE(S_ISLNK(ModeOf(dir / "to_full")));
  // Every output of the runner goes this way: status 1 and the real reason.
  for (const std::string command : {"png", "save", "record"}) {
    const test::Outcome o = test::RunScript("-", "/dev/stdin", "printf 'create-pts\\nstep 2\\n" + command + " " +
                                                                   (dir / "full") + "\\nstep 2\\n' |");
    EXPECT_EQ(o.status, 1) << command;
    EXPECT_NE(o.out.find("No space left on device"), std::string::npos) << o.out;
  }
  EXPECT_TRUE(S_ISCHR(ModeOf(dir / "full")));
  EXPECT_EQ(dir.Entries(), 3);
}

}  // namespace
}  // namespace mp
