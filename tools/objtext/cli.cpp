/*
 * Turns an argument list and input bytes already in memory into an exit status and the two strings
 * to print. ParseArguments yields either options or a one-line usage error, ReadsInput says which
 * commands need input, and Run carries the command out. Input is brought to Windows-1252 before it
 * is parsed, and listings and messages are encoded again only on the way out. Reading failures
 * travel as exceptions up to Run, which turns them into an outcome and puts the gathered warnings
 * ahead of it.
 */
#include "cli.h"

#include <new>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/strings.h>
#include <objecttext/writer.h>
#include "classlist.h"
#include "demo/sample.h"
#include "trackdata/UTTrackData.h"

namespace objtext {

namespace {

constexpr std::string_view kProgram = "objtext";
constexpr std::string_view kSeeHelp = " (see objtext --help)";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Stands where a path would in NAME:LINE:COLUMN diagnostics; plain messages use InputName's
// wording instead.
constexpr std::string_view kStdinName = "<stdin>";

// Commands, option values and exit statuses are repeated here by hand, so a change in
// CommandNamed, EncodingNamed, PolicyNamed or the Exit constants has to be made here too.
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
    "  check [FILE]    read the first object of FILE as convert does; print nothing\n"
    "                  when it reads, else FILE:LINE:COLUMN: error: MESSAGE, the\n"
    "                  line with a caret under the column, and notes\n"
    "  classes [CLASS] list the classes a text may name, or the published\n"
    "                  properties of CLASS with kind, default and stored flag\n"
    "FILE is standard input when absent or \"-\".\n"
    "\n"
    "Options (before or after the command):\n"
    "  --encoding utf-8|windows-1252\n"
    "                  encoding of FILE (default utf-8); object text is always\n"
    "                  printed as ASCII\n"
    "  --output-encoding utf-8|windows-1252\n"
    "                  encoding of the printed listing and messages (default:\n"
    "                  that of FILE)\n"
    "  --unknown fail|skip|keep\n"
    "                  list, convert, check: what reading does with a property\n"
    "                  the class lacks, a value of the wrong kind or a child of\n"
    "                  an unknown class: fail (default), skip it, or keep it to\n"
    "                  be written back (convert); each passed over is printed\n"
    "                  as FILE:LINE:COLUMN: warning: MESSAGE with its line\n"
    "  -h, --help      print this help\n"
    "  --version       print the version\n"
    "\n"
    "Exit status: 0 done (warnings too), 1 the text could not be read, 2 usage or\n"
    "input error.\n";

constexpr std::string_view kEncoding = "--encoding";
constexpr std::string_view kOutputEncoding = "--output-encoding";
constexpr std::string_view kUnknown = "--unknown";

// Which option with a value arg is, alone or with "=value".
std::optional<std::string_view> ValueOption(std::string_view arg) noexcept {
  for (std::string_view option : {kEncoding, kOutputEncoding, kUnknown}) {
    // The size test guards the index and the '=' test refuses longer words: "--encoding=utf-8"
    // matches, "--encodings" does not. "--encoding=" matches too, with an empty value that the
    // caller then rejects.
    if (arg == option ||
        (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '='))
      return option;
  }
  return std::nullopt;
}

// Case is ignored, so "UTF-8" works, but the hyphen is required: "utf8" gives nothing. Commands
// and policies, by contrast, must match exactly.
std::optional<TEncoding> EncodingNamed(std::string_view name) noexcept {
  if (rtl::SameText(name, "utf-8")) return TEncoding::Utf8;
  if (rtl::SameText(name, "windows-1252")) return TEncoding::Windows1252;
  return std::nullopt;
}

std::optional<objecttext::TUnknownPolicy> PolicyNamed(std::string_view name) noexcept {
  if (name == "fail") return objecttext::TUnknownPolicy::Fail;
  if (name == "skip") return objecttext::TUnknownPolicy::Skip;
  if (name == "keep") return objecttext::TUnknownPolicy::Keep;
  return std::nullopt;
}

// Help and Version have no word here; they are reached only through their options.
std::optional<TCommand> CommandNamed(std::string_view word) noexcept {
  if (word == "sample") return TCommand::Sample;
  if (word == "list") return TCommand::List;
  if (word == "convert") return TCommand::Convert;
  if (word == "format") return TCommand::Format;
  if (word == "check") return TCommand::Check;
  if (word == "classes") return TCommand::Classes;
  return std::nullopt;
}

// A non-empty Error is what marks the failure; Options keep their defaults. Visible escapes
// control characters in quoted arguments, so a newline inside one can't break the message into two
// lines.
TParsedArguments UsageError(std::string_view message) {
  TParsedArguments result;
  result.Error = Visible(message);
  result.Error += kSeeHelp;
  return result;
}

std::string Quoted(std::string_view s) {
  std::string quoted;
  quoted.reserve(s.size() + 2);
  quoted.append(1, '\'').append(s).append(1, '\'');
  return quoted;
}

// The message is written as given, so callers pass foreign text through Visible or ShownText
// first. The 3 extra bytes reserved are ": " and the newline.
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

TEncoding OutputEncoding(const TOptions& options) {
  return options.OutputEncoding.value_or(options.Encoding);
}

// Expects text already in Windows-1252; encoding concerns only what is printed. Parse and read
// errors are not caught here but pass on to Run, which still holds the warnings collected through
// read.
TOutcome RunOnText(TCommand command, std::string_view text, TEncoding encoding,
                   const objecttext::TReadOptions& read) {
  switch (command) {
    case TCommand::List: {
      auto object = objecttext::StringToClasses(text, read);
      // The cast pointer refers into object, which therefore has to live until the listing is
      // built. Any other class gives null and ends as a failure that names the class found.
      const auto* data = dynamic_cast<const trackdata::TTrackData*>(object.get());
      if (data == nullptr) {
        return Failure(ExitFailure, "list needs a TTrackData, but the text holds a " +
                                        ShownText(object->ClassName(), encoding) +
                                        " (convert prints any object)");
      }
      return Success(ListingText(*data, encoding));
    }
    case TCommand::Convert:
      return Success(objecttext::ClassesToString(*objecttext::StringToClasses(text, read)));
    case TCommand::Format:
      // Only the parser runs, so the read options have no effect here and no warnings arise.
      return Success(objecttext::FormatObjectText(objecttext::ParseObjectText(text)));
    case TCommand::Check:
      // The object is dropped at once; a failure shows itself only as an exception.
      objecttext::StringToClasses(text, read);
      return Success({});
    default:
      return Failure(ExitUsage, "this command reads no text");
  }
}

}  // namespace

// One pass over the arguments: the first operand is the command, the second the file or class, and
// a third is an error. When an option is repeated, the last value wins.
TParsedArguments ParseArguments(const std::vector<std::string_view>& args) {
  TParsedArguments result;
  std::optional<TCommand> command;
  std::optional<std::string_view> file;  // as written; "-" is standard input; CLASS for classes
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Requiring more than one character makes a lone "-" an operand. After "--" everything is an
    // operand, even a word that starts with a dash or a second "--".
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
      // Returns at once, so later arguments go unchecked: "--help --bogus" prints the help, while
      // "--bogus --help" is an error.
      result.Options.Command = TCommand::Help;
      return result;
    } else if (arg == "--version") {
      result.Options.Command = TCommand::Version;
      return result;
    } else if (std::optional<std::string_view> option = ValueOption(arg)) {
      const bool policy = *option == kUnknown;
      std::string_view value;
      if (arg == *option) {
        if (i + 1 == args.size())
          return UsageError(std::string(*option) + (policy ? " needs fail, skip or keep"
                                                           : " needs utf-8 or windows-1252"));
        // The next argument is taken as the value whatever it looks like, and the increment keeps
        // the loop from reading it again: "--encoding --help" complains of an unknown encoding
        // '--help'.
        value = args[++i];
      } else {
        // The added 1 steps over '=': for "--encoding=utf-8" the option has 10 characters, so the
        // value starts at index 11.
        value = arg.substr(option->size() + 1);
      }
      if (policy) {
        auto unknown = PolicyNamed(value);
        if (!unknown)
          return UsageError("unknown policy " + Quoted(value) + ", use fail, skip or keep");
        result.Options.Unknown = *unknown;
        continue;
      }
      auto encoding = EncodingNamed(value);
      if (!encoding) {
        return UsageError("unknown encoding " + Quoted(value) + ", use utf-8 or windows-1252");
      }
      if (*option == kEncoding)
        result.Options.Encoding = *encoding;
      else
        result.Options.OutputEncoding = *encoding;
    } else {
      return UsageError("unknown option " + Quoted(arg));
    }
  }
  // These checks wait for the end of the loop because options and operands may come in any order.
  if (!command) return UsageError("no command given");
  if (file && *command == TCommand::Sample) return UsageError("sample reads no FILE");
  result.Options.Command = *command;
  // For classes a "-" is taken as a class name; for the other commands it leaves File absent,
  // which means standard input.
  if (file && *command == TCommand::Classes)
    result.Options.ClassName = std::string(*file);
  else if (file && *file != "-")
    result.Options.File = std::string(*file);
  return result;
}

// Has to agree with the cases of RunOnText: a new command that reads text belongs in both.
bool ReadsInput(TCommand command) noexcept {
  return command == TCommand::List || command == TCommand::Convert || command == TCommand::Format ||
         command == TCommand::Check;
}

std::string InputName(const TOptions& options) {
  return options.File ? Quoted(*options.File) : std::string("standard input");
}

// Takes input by value so that its memory can be released halfway. Help, version and classes
// return before input is looked at.
TOutcome Run(const TOptions& options, std::string input) {
  switch (options.Command) {
    case TCommand::Help:
      return Success(std::string(HelpText()));
    case TCommand::Version:
      return Success(VersionText());
    case TCommand::Classes:
      if (!options.ClassName) return Success(ClassesText());
      if (std::optional<std::string> text = ClassText(*options.ClassName))
        return Success(std::move(*text));
      return Failure(ExitUsage, Visible("no class named " + Quoted(*options.ClassName) +
                                        "; objtext classes lists them"));
    default:
      break;
  }
  const TEncoding output = OutputEncoding(options);
  // Declared outside the try block because text may point into it and the handlers still quote
  // lines from text.
  std::string converted;
  std::string_view text = input;  // the Windows-1252 text that is read
  // Each entry the reading passed over, as check shows a failure, before the
  // outcome's own lines; also when the reading failed further on.
  std::vector<objecttext::TReadWarning> warnings;
  // Captures by reference, so each call sees the warnings gathered so far and the text as it then
  // stands, the converted one whose lines and columns the warnings count.
  auto shownWarnings = [&] {
    std::string shown;
    for (const objecttext::TReadWarning& warning : warnings)
      shown += WarningDiagnostic(options.File ? *options.File : kStdinName, text, warning, output);
    return shown;
  };
  try {
    if (options.Command == TCommand::Sample) {
      return Success(objecttext::ClassesToString(*demo::BuildSampleTrackData()));
    }
    if (options.Encoding == TEncoding::Utf8) {
      // A byte order mark is no part of the text; offsets still count it.
      std::string_view utf8 = input;
      // The 3 skipped bytes are added back to a reported offset: a bad byte at 5 after the mark is
      // reported as 8.
      const std::size_t skipped = utf8.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
      utf8.remove_prefix(skipped);
      if (auto error = rtl::Utf8ToAnsi(utf8, converted)) {
        return Failure(ExitUsage, Visible(InputName(options)) +
                                      " is not valid UTF-8 at byte offset " +
                                      std::to_string(error->offset + skipped) +
                                      "; for Windows-1252 text use --encoding windows-1252");
      }
      // Swapping with an empty temporary gives the buffer back, where clear() could keep it. Until
      // the next line repoints it, text still refers to the old buffer and must not be used.
      std::string().swap(input);  // only the converted text is needed from here on
      text = converted;
    }
    // The vector is passed by address, so entries added before an exception are still there for
    // the handler.
    TOutcome outcome = RunOnText(options.Command, text, output, {options.Unknown, &warnings});
    outcome.Err.insert(0, shownWarnings());
    return outcome;
  } catch (const rtl::Exception& e) {
    // For check a failure is the expected kind of answer, so it is shown with its place and source
    // line and without the program name.
    if (options.Command == TCommand::Check) {
      TOutcome outcome;
      outcome.Status = ExitFailure;
      outcome.Err = shownWarnings() +
                    CheckDiagnostic(options.File ? *options.File : kStdinName, text, e, output);
      return outcome;
    }
    std::string message(e.ClassName());
    message += ": ";
    message += ShownText(e.Message(), output);
    TOutcome outcome = Failure(ExitFailure, message);
    outcome.Err.insert(0, shownWarnings());
    return outcome;
  } catch (const std::bad_alloc&) {
    // Warnings are left out here, since composing them would need further memory.
    return Failure(ExitFailure, "out of memory");
  }
}

// The view refers to a constant with static lifetime, so callers may keep it.
std::string_view HelpText() noexcept {
  return kHelp;
}

std::string VersionText() {
  return std::string(kProgram) + " " + OBJTEXT_VERSION + "\n";
}

}  // namespace objtext
