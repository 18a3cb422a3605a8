/*
 * Runs a program as a child process with its three standard streams on pipes and returns its exit
 * status and collected output. The parent writes the input first, then hands control to the
 * optional callback, and last closes the child's input and reads both outputs. Output read during
 * the callback and after it goes into the same two strings, so the text stays in order.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace tervane::test {

std::string BinDir() {
  const char* dir = std::getenv("TERVANE_BIN_DIR");
  std::string path = dir ? dir : "bin";
  if (path.back() != '/') path += '/';
  return path;
}

namespace {
// One read of at most 64 KiB. On a non-blocking descriptor with nothing waiting, read() returns -1
// and the string stays as it was.
void Drain(int fd, std::string& into) {
  char buffer[65536];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<size_t>(n));
}
}  // namespace

ProcessResult RunProgram(
    const std::string& program, const std::vector<std::string>& args, const std::string& input,
    const std::function<void(int, int, const std::function<std::string()>&)>& duringRun) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
  // Writing to a child that has already ended would otherwise kill the test process; with SIGPIPE
  // ignored, write() returns an error instead.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must not keep its own copy of in[1], or its standard input would never reach end
    // of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<std::string> all{program[0] == '/' ? program : BinDir() + program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves out the exit handlers and stdio buffers copied
    // from the parent.
    _exit(127);
  }
  // While the parent holds the write ends itself, the reads below cannot see end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ProcessResult result;
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
  }
  if (duringRun) {
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    duringRun(pid, in[1], [&]() {
      Drain(err[0], result.err);
      Drain(out[0], result.out);
      return result.err;
    });
    fcntl(err[0], F_SETFL, 0);
    fcntl(out[0], F_SETFL, 0);
  }
  close(in[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, 20000) <= 0) break;
    for (pollfd& p : fds) {
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      ssize_t n = read(p.fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(p.fd);
        // poll() skips negative descriptors, so the other stream can go on alone.
        p.fd = -1;
        --open;
      } else {
        (p.fd == out[0] ? result.out : result.err).append(buffer, static_cast<size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by SIGTERM (15) gives 143.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace tervane::test
