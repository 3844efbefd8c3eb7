// objtext: the object text conversions on the command line. This file does
// the stream work only: read the input whole, run the command, write once.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"

namespace {

// A file name or a system message may hold control characters too.
void PrintError(std::string_view message) {
  const std::string shown = objtext::Visible(message);
  std::fputs("objtext: ", stderr);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fputc('\n', stderr);
}

// Reads the whole stream in one pass; the string grows geometrically, so the
// cost stays linear in the input.
bool ReadAll(std::FILE* stream, std::string& out) {
  struct stat info {};
  if (fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    out.reserve(static_cast<std::size_t>(info.st_size));
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    std::size_t n = std::fread(buffer.data(), 1, buffer.size(), stream);
    out.append(buffer.data(), n);
    if (n < buffer.size()) return std::ferror(stream) == 0;
  }
}

bool WriteAll(std::FILE* stream, std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return false;
  return std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  objtext::TParsedArguments parsed = objtext::ParseArguments(args);
  if (!parsed.Error.empty()) {
    PrintError(parsed.Error);
    return objtext::ExitUsage;
  }
  const objtext::TOptions& options = parsed.Options;

  std::string input;
  if (objtext::ReadsInput(options.Command)) {
    const std::string name = objtext::InputName(options);
    std::FILE* stream = stdin;
    if (options.File) {
      stream = std::fopen(options.File->c_str(), "rb");
      if (stream == nullptr) {
        PrintError("cannot open " + name + ": " + std::strerror(errno));
        return objtext::ExitUsage;
      }
    }
    errno = 0;
    const bool read = ReadAll(stream, input);
    const int readErrno = errno;
    if (options.File) std::fclose(stream);
    if (!read) {
      PrintError("cannot read " + name + ": " + std::strerror(readErrno));
      return objtext::ExitUsage;
    }
  }

  objtext::TOutcome outcome = objtext::Run(options, std::move(input));
  if (!WriteAll(stdout, outcome.Out)) {
    PrintError(std::string("cannot write standard output: ") + std::strerror(errno));
    return objtext::ExitUsage;
  }
  std::fwrite(outcome.Err.data(), 1, outcome.Err.size(), stderr);
  return outcome.Status;
}
