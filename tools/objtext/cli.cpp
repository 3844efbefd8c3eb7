#include "cli.h"

#include <new>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/strings.h>
#include <objecttext/writer.h>
#include "demo/sample.h"
#include "trackdata/UTTrackData.h"

namespace objtext {

namespace {

constexpr std::string_view kProgram = "objtext";
constexpr std::string_view kSeeHelp = " (see objtext --help)";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

constexpr std::string_view kHelp =
    "Usage: objtext COMMAND [FILE] [OPTIONS]\n"
    "Turns track data into object text and object text back into objects.\n"
    "\n"
    "Commands:\n"
    "  sample          print the object text of the sample track data set\n"
    "  list [FILE]     read the first object of FILE, print its track data listing\n"
    "  convert [FILE]  read the first object of FILE, print its object text\n"
    "  format [FILE]   parse the first object block of FILE and print it laid out\n"
    "                  again; no objects are made\n"
    "FILE is standard input when absent or \"-\".\n"
    "\n"
    "Options (before or after the command):\n"
    "  --encoding utf-8|windows-1252\n"
    "                  encoding of FILE and of the printed listing (default\n"
    "                  utf-8); object text is always printed as ASCII\n"
    "  -h, --help      print this help\n"
    "  --version       print the version\n"
    "\n"
    "Exit status: 0 done, 1 the text could not be read, 2 usage or input error.\n";

std::optional<TEncoding> EncodingNamed(std::string_view name) noexcept {
  if (rtl::SameText(name, "utf-8")) return TEncoding::Utf8;
  if (rtl::SameText(name, "windows-1252")) return TEncoding::Windows1252;
  return std::nullopt;
}

std::optional<TCommand> CommandNamed(std::string_view word) noexcept {
  if (word == "sample") return TCommand::Sample;
  if (word == "list") return TCommand::List;
  if (word == "convert") return TCommand::Convert;
  if (word == "format") return TCommand::Format;
  return std::nullopt;
}

TParsedArguments UsageError(std::string message) {
  TParsedArguments result;
  result.Error = std::move(message);
  result.Error += kSeeHelp;
  return result;
}

std::string Quoted(std::string_view s) {
  std::string quoted;
  quoted.reserve(s.size() + 2);
  quoted.append(1, '\'').append(s).append(1, '\'');
  return quoted;
}

TOutcome Failure(int status, std::string_view message) {
  TOutcome outcome;
  outcome.Status = status;
  outcome.Err.reserve(kProgram.size() + message.size() + 3);
  outcome.Err.append(kProgram).append(": ").append(message).append("\n");
  return outcome;
}

TOutcome Success(std::string out) {
  TOutcome outcome;
  outcome.Out = std::move(out);
  return outcome;
}

// The listing's lines, each followed by "\n", in the chosen encoding.
std::string ListingText(const trackdata::TTrackData& data, TEncoding encoding) {
  rtl::TStringList lines;
  data._debug(lines);
  std::string out;
  for (const std::string& line : lines.Lines()) {
    if (encoding == TEncoding::Utf8) {
      out += rtl::AnsiToUtf8(line);
    } else {
      out += line;
    }
    out += '\n';
  }
  return out;
}

TOutcome RunOnText(TCommand command, std::string_view text, TEncoding encoding) {
  switch (command) {
    case TCommand::List: {
      auto object = objecttext::StringToClasses(text);
      const auto* data = dynamic_cast<const trackdata::TTrackData*>(object.get());
      if (data == nullptr) {
        return Failure(ExitFailure, "list needs a TTrackData, but the text holds a " +
                                        object->ClassName() + " (convert prints any object)");
      }
      return Success(ListingText(*data, encoding));
    }
    case TCommand::Convert:
      return Success(objecttext::ClassesToString(*objecttext::StringToClasses(text)));
    case TCommand::Format:
      return Success(objecttext::FormatObjectText(objecttext::ParseObjectText(text)));
    default:
      return Failure(ExitUsage, "this command reads no text");
  }
}

}  // namespace

TParsedArguments ParseArguments(const std::vector<std::string_view>& args) {
  TParsedArguments result;
  std::optional<TCommand> command;
  std::optional<std::string_view> file;  // as written; "-" is standard input
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (!command) {
        command = CommandNamed(arg);
        if (!command) return UsageError("unknown command " + Quoted(arg));
      } else if (file) {
        return UsageError("more than one FILE: " + Quoted(*file) + " and " + Quoted(arg));
      } else {
        file = arg;
      }
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      result.Options.Command = TCommand::Help;
      return result;
    } else if (arg == "--version") {
      result.Options.Command = TCommand::Version;
      return result;
    } else if (arg == "--encoding" || arg.starts_with("--encoding=")) {
      std::string_view value;
      if (arg == "--encoding") {
        if (i + 1 == args.size()) return UsageError("--encoding needs utf-8 or windows-1252");
        value = args[++i];
      } else {
        value = arg.substr(sizeof("--encoding=") - 1);
      }
      auto encoding = EncodingNamed(value);
      if (!encoding) {
        return UsageError("unknown encoding " + Quoted(value) + ", use utf-8 or windows-1252");
      }
      result.Options.Encoding = *encoding;
    } else {
      return UsageError("unknown option " + Quoted(arg));
    }
  }
  if (!command) return UsageError("no command given");
  if (file && !ReadsInput(*command)) return UsageError("sample reads no FILE");
  result.Options.Command = *command;
  if (file && *file != "-") result.Options.File = std::string(*file);
  return result;
}

bool ReadsInput(TCommand command) noexcept {
  return command == TCommand::List || command == TCommand::Convert || command == TCommand::Format;
}

std::string InputName(const TOptions& options) {
  return options.File ? Quoted(*options.File) : std::string("standard input");
}

TOutcome Run(const TOptions& options, std::string input) {
  switch (options.Command) {
    case TCommand::Help:
      return Success(std::string(HelpText()));
    case TCommand::Version:
      return Success(VersionText());
    default:
      break;
  }
  try {
    if (options.Command == TCommand::Sample) {
      return Success(objecttext::ClassesToString(*demo::BuildSampleTrackData()));
    }
    if (options.Encoding == TEncoding::Windows1252) {
      return RunOnText(options.Command, input, options.Encoding);
    }
    // A byte order mark is no part of the text; offsets still count it.
    std::string_view utf8 = input;
    const std::size_t skipped = utf8.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    utf8.remove_prefix(skipped);
    std::string text;
    if (auto error = rtl::Utf8ToAnsi(utf8, text)) {
      return Failure(ExitUsage, InputName(options) + " is not valid UTF-8 at byte offset " +
                                    std::to_string(error->offset + skipped) +
                                    "; for Windows-1252 text use --encoding windows-1252");
    }
    std::string().swap(input);  // only the converted text is needed from here on
    return RunOnText(options.Command, text, options.Encoding);
  } catch (const rtl::Exception& e) {
    std::string message(e.ClassName());
    message += ": ";
    message += e.Message();
    return Failure(ExitFailure, message);
  } catch (const std::bad_alloc&) {
    return Failure(ExitFailure, "out of memory");
  }
}

std::string_view HelpText() noexcept {
  return kHelp;
}

std::string VersionText() {
  return std::string(kProgram) + " " + OBJTEXT_VERSION + "\n";
}

}  // namespace objtext
