// The objtext command line: what the arguments ask for, and running one
// command on input bytes already read. No file or stream work happens here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/reader.h>

#include "diagnostic.h"

namespace objtext {

enum class TCommand { Sample, List, Convert, Format, Check, Classes, Help, Version };

// Exit statuses.
inline constexpr int ExitOk = 0;       // warnings alone leave it so
inline constexpr int ExitFailure = 1;  // the text could not be read or parsed
inline constexpr int ExitUsage = 2;    // bad arguments, unreadable or undecodable input

struct TOptions {
  TCommand Command = TCommand::Help;
  TEncoding Encoding = TEncoding::Utf8;     // of the input bytes
  std::optional<TEncoding> OutputEncoding;  // of the listing and messages; absent: the input's
  std::optional<std::string> File;          // absent: standard input
  std::optional<std::string> ClassName;     // classes: the one class to describe
  // list, convert, check: what the reading does with what it does not know.
  objecttext::TUnknownPolicy Unknown = objecttext::TUnknownPolicy::Fail;
};

// The options, or a usage error (one line, without the program name prefix).
struct TParsedArguments {
  TOptions Options;
  std::string Error;
};

// args excludes the program name. Options may stand anywhere; "--" ends them;
// "-" names standard input.
TParsedArguments ParseArguments(const std::vector<std::string_view>& args);

// Whether the command reads FILE or standard input.
bool ReadsInput(TCommand command) noexcept;

// What a run prints: Out on standard output, Err (empty or complete lines,
// each starting with the program name, or check's diagnostic) on standard
// error, with control characters shown visibly.
struct TOutcome {
  int Status = ExitOk;
  std::string Out;
  std::string Err;
};

// Runs the command on the whole input. Out is filled only on success, so a
// failure never leaves half an output behind.
TOutcome Run(const TOptions& options, std::string input);

std::string_view HelpText() noexcept;
std::string VersionText();

// How messages name the input: the quoted path, or "standard input".
std::string InputName(const TOptions& options);

}  // namespace objtext
