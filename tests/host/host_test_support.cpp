// Helpers of the host tests.
#include "host_test_support.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "host/runner.h"

namespace host_test {

namespace {

// Rewinds before reading because the stream it gets is a tmpfile the reader has just written, so
// its position sits at the end. It then appends 4096-byte chunks until fread returns 0, which
// happens at end of file or on a read error alike.
std::string ReadAll(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

}  // namespace

// The name joins the process id with a random number, so parallel test processes, or two folders
// in one process, are unlikely to meet. create_directories throws if the folder cannot be made,
// which fails the test at its start.
ScratchFolder::ScratchFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("vx_host_test_" + std::to_string(getpid()) + "_" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

// The error_code overload keeps remove_all from throwing inside a destructor; a folder that cannot
// be removed is left behind without a word.
ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Little-endian: bytes {01h, 02h, 03h, 04h} read at 0 give 04030201h. vector::at throws
// std::out_of_range when fewer than four bytes remain after `at`, so a short file fails the test
// rather than reading past the end.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 | uint32_t{b.at(at + 3)} << 24;
}

// The same little-endian read for two bytes: {34h, 12h} gives 1234h.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  // Past the limit the kernel also sends SIGXFSZ, which would end the test program.
  previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit rlim_cur is lowered; the hard limit is written back as read. The old soft
  // value is kept for the destructor.
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  previous_ = limit.rlim_cur;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

// The soft limit goes back before the SIGXFSZ handler does. The other order would, for a moment,
// leave the default action in place while the low limit still holds.
FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = previous_;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previous_handler_);
}

ReaderRun RunReaderCaptured(const std::vector<std::string>& args, const std::function<void()>& entry,
                            const std::map<std::string, std::string>& environment, const std::string* stdin_text) {
  int in_fd = -1;
  // With no text, or if pipe fails, in_fd stays -1 and that is what RunReaderOnInput passes on to
  // the reader.
  if (stdin_text) {
    int fds[2];
    if (pipe(fds) == 0) {
      // Small texts only: the pipe holds them without a reader.
      (void)!write(fds[1], stdin_text->data(), stdin_text->size());
      // Closing the write end now means the reader sees end of file right after the text; the
      // tests on input that ends depend on this.
      close(fds[1]);
      in_fd = fds[0];
    }
  }
  ReaderRun run = RunReaderOnInput(args, entry, in_fd, environment);
  // The read end belongs to this helper, not to the run, so it is closed here once RunReader has
  // returned.
  if (in_fd >= 0) close(in_fd);
  return run;
}

ReaderRun RunReaderOnInput(const std::vector<std::string>& args, const std::function<void()>& entry, int in_fd,
                           const std::map<std::string, std::string>& environment) {
  // Both tmpfiles are unnamed and go away on fclose. They are read only after RunReader returns,
  // so the whole of each stream is captured.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ReaderRun run;
  run.exit_code = host::RunReader(args, host::HostStreams{out, err, in_fd}, entry, {}, environment);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  std::fclose(out);
  std::fclose(err);
  return run;
}

}  // namespace host_test
