// Runs the built objtext as a child process and checks its exact output
// bytes, its standard error and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "demo/settings.h"
#include "sample_text.h"

// Each test here is one or more full runs of the program, so nothing is linked in and the command
// line is the whole interface. RunTool puts the input in temporary files, starts the child with
// its three standard streams bound to files, waits, and returns what was written along with the
// exit status. The tests then compare those bytes with literals or with the shared sample text.
// Taken together they fix the exit statuses: 0 for success, also with warnings, 1 for a text that
// cannot be read as objects, 2 for a wrong command line, an unreadable file or invalid UTF-8.
extern char** environ;

namespace {

using testing_fixtures::SampleObjectText;

// Owns one file on disk for as long as the object lives: the constructor creates and fills it, the
// destructor deletes it. Whoever needs the path must therefore keep the object alive until the
// child has ended and the results are read.
class TempFile {
 public:
  explicit TempFile(std::string_view content) {
    std::string path = ::testing::TempDir() + "objtext_test_XXXXXX";
    // mkstemp overwrites the six X characters in place with a unique ending, which is why path is
    // a modifiable string and is stored in path_ only afterwards. The objtext_test_ part of the
    // name stays, and the check tests look for it in messages.
    int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    std::size_t done = 0;
    while (done < content.size()) {
      // write may take fewer bytes than asked, so each turn goes on from the count already
      // written. The 2 MB input of one test makes this more than a formality.
      ssize_t n = write(fd, content.data() + done, content.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // Closed here because the child opens the file again by its path; only the name is needed from
    // now on.
    close(fd);
    path_ = path;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  // A copy would hold the same path, and the first of the two to be destroyed would delete the
  // file under the other.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Binary mode keeps every CR LF as it is, which the exact comparisons rely on. A file that cannot
// be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TRun {
  // Stays -1 when the program could not be started, a value that no run which did start can give.
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs objtext with args. An argument "FILE" is replaced by the path of a
// temporary file holding input, and standard input is then empty; otherwise
// input is what standard input holds.
TRun RunTool(std::vector<std::string> args, std::string_view input = {}) {
  // Set once a FILE argument has been replaced. Standard input is then left empty, so a program
  // that wrongly read it instead of the file would not find the text there and the test would
  // notice.
  bool viaFile = false;
  TempFile file(input);
  for (auto& arg : args) {
    // The comma makes both assignments one statement, so the flag too is set only on a match. The
    // args are RunTool's own copy; the caller's list still says FILE, which keeps trace messages
    // readable.
    if (arg == "FILE") arg = file.Path(), viaFile = true;
  }
  TempFile in(viaFile ? std::string_view{} : input);
  // Files instead of pipes: the child can write any amount to either stream without blocking, and
  // the parent can simply wait and read afterwards.
  TempFile out(""), err("");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child before the program starts and put the files on descriptors 0, 1
  // and 2. The files already exist, so there is no O_CREAT and the mode of 0 has no effect.
  posix_spawn_file_actions_addopen(&actions, 0, in.Path().c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.Path().c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.Path().c_str(), O_WRONLY | O_TRUNC, 0);
  // Holds bare pointers into program and args, so neither may change between here and the spawn.
  // The list must end with a null pointer, as for exec.
  std::vector<char*> argv;
  std::string program = OBJTEXT_PATH;
  argv.push_back(program.data());
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  TRun run;
  pid_t pid = 0;
  // posix_spawn returns the error number itself and does not report through errno, hence the test
  // of rc. The child gets this process's environment through environ.
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return run;
  }
  int status = 0;
  // Must come before the files are read, since until the child has ended its output may be
  // incomplete.
  waitpid(pid, &status, 0);
  // A child killed by a signal is given 128 plus the signal's number, as shells do: signal 11
  // becomes 139. A crash thus cannot pass for one of the expected statuses 0, 1 and 2.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.Out = ReadFile(out.Path());
  run.Err = ReadFile(err.Path());
  return run;
}

// Ends each line, the last one included, with a bare LF. The listing uses LF, while object text
// uses CR LF.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The sample's listing, with the two accented letters in the given encoding.
std::string SampleListing(std::string_view iAcute, std::string_view oAcute) {
  std::string text = Joined(testing_fixtures::SampleListingLines());
  // The sample lines hold each letter as one Windows-1252 byte. Only the first occurrence is
  // replaced, and it has to be there: if find fails, replace throws out_of_range. The UTF-8 form
  // of the first letter, C3 AD, contains no F3, so the second search cannot hit what the first one
  // inserted.
  for (auto [from, to] : {std::pair{"\xED", iAcute}, std::pair{"\xF3", oAcute}})
    text.replace(text.find(from), 1, to);
  return text;
}

// Both strings are built before main runs, so a sample without one of the two letters would stop
// the whole test program at start and not fail a single test.
const std::string kListingUtf8 = SampleListing("\xC3\xAD", "\xC3\xB3");
const std::string kListing1252 = SampleListing("\xED", "\xF3");

// A track data block whose Text entry holds the given source bytes.
std::string TextEntry(std::string_view value) {
  // The value goes in unchanged, so the caller supplies the quotes or # escapes and chooses the
  // encoding of the bytes.
  return "object TTrackData\r\n  Text = " + std::string(value) + "\r\nend\r\n";
}

bool IsOneLine(const std::string& s) {
  // True when the first LF is also the last character: "a\n" passes, "a\nb\n" and "a" do not. The
  // empty test has to come first, because back() on an empty string is undefined.
  return !s.empty() && s.back() == '\n' && s.find('\n') == s.size() - 1;
}

TEST(ObjtextSample, PrintsTheSampleObjectText) {
  // The sample is the same whatever encoding is asked for, before or after the command. The size
  // of args, 1, 3 or 2, tells the cases apart in a failure message.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"sample"}, {"--encoding", "windows-1252", "sample"}, {"sample", "--encoding=utf-8"}}) {
    TRun run = RunTool(args);
    EXPECT_EQ(run.Status, 0) << args.size();
    EXPECT_EQ(run.Out, SampleObjectText()) << args.size();
    EXPECT_EQ(run.Err, "");
  }
}

TEST(ObjtextSample, EachCommandOnTheSampleTextFromFileStdinOrDash) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  // For convert and format the expected text is the input itself, so these cases are full round
  // trips. Only the listing changes with the encoding.
  const std::vector<Case> cases = {
      {{"list"}, kListingUtf8},
      {{"list", "--encoding", "windows-1252"}, kListing1252},
      {{"convert"}, SampleObjectText()},
      {{"--encoding=windows-1252", "convert"}, SampleObjectText()},
      {{"format"}, SampleObjectText()},
  };
  for (const auto& c : cases) {
    // The three ways to name the input: a file, a dash for standard input, and no argument at all,
    // which also means standard input. The empty string stands for the last and is not passed on.
    for (const char* input : {"FILE", "-", ""}) {
      std::vector<std::string> args = c.args;
      if (*input != '\0') args.push_back(input);
      TRun run = RunTool(args, SampleObjectText());
      SCOPED_TRACE(args[0] + " " + input + " " + args.back());
      EXPECT_EQ(run.Status, 0);
      EXPECT_EQ(run.Out, c.expected);
      EXPECT_EQ(run.Err, "");
    }
  }
}

TEST(ObjtextArguments, OptionsMayStandAnywhere) {
  // Two cases show more than position: when --encoding is given twice the later one wins, and
  // after "--" the command and the file are still taken as plain arguments.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--encoding", "windows-1252", "list", "FILE"},
           {"list", "--encoding", "windows-1252", "FILE"},
           {"list", "FILE", "--encoding=windows-1252"},
           {"list", "--encoding=utf-8", "FILE", "--encoding", "windows-1252"},
           {"--encoding=windows-1252", "--", "list", "FILE"},
       }) {
    TRun run = RunTool(args, SampleObjectText());
    EXPECT_EQ(run.Status, 0) << args[1];
    EXPECT_EQ(run.Out, kListing1252) << args[1];
  }
}

TEST(ObjtextArguments, HelpAndVersion) {
  // With "list --help" standard input is empty, and list alone would fail on that with status 1.
  // Status 0 shows that help is answered before any input is read.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"list", "--help"}}) {
    TRun run = RunTool(args);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    for (const char* word :
         {"sample",  "list",         "convert",   "format",     "check",
          "classes", "CLASS",        "FILE",      "--encoding", "--output-encoding",
          "utf-8",   "windows-1252", "--unknown", "fail",       "skip",
          "keep",    "warning",      "--help",    "-h",         "--version"}) {
      EXPECT_NE(run.Out.find(word), std::string::npos) << word;
    }
  }
  TRun run = RunTool({"--version"});
  EXPECT_EQ(run.Status, 0);
  // OBJTEXT_VERSION has to be a string literal set by the build, like OBJTEXT_PATH, since it is
  // joined to a std::string here.
  EXPECT_EQ(run.Out, std::string("objtext ") + OBJTEXT_VERSION + "\n");
}

TEST(ObjtextArguments, UsageErrorsNameTheProblemAndExitTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string named;  // what the message must name
  };
  // No test creates this directory, so opening the path must fail on any run.
  const std::string missing = ::testing::TempDir() + "objtext_no_such_dir/missing.txt";
  // Where FILE is the word expected, it has to come from the message's own wording: RunTool has
  // already replaced a FILE argument by a temporary path. "--output-encodingX" checks that a
  // longer word is not taken for the option it begins with. The last case passes a directory,
  // which must be refused like a missing file.
  const std::vector<Case> cases = {
      {{}, "command"},
      {{"--bogus", "list"}, "--bogus"},
      {{"list", "-x"}, "-x"},
      {{"frobnicate"}, "frobnicate"},
      {{"list", "first.txt", "second.txt"}, "second.txt"},
      {{"convert", "-", "-"}, "FILE"},
      {{"sample", "FILE"}, "FILE"},
      {{"list", "--encoding"}, "--encoding"},
      {{"list", "--encoding=latin-1"}, "latin-1"},
      {{"list", "--output-encoding"}, "--output-encoding"},
      {{"list", "--output-encoding=ascii"}, "ascii"},
      {{"list", "--output-encodingX"}, "--output-encodingX"},
      {{"check", "--unknown"}, "--unknown"},
      {{"check", "--unknown=lenient"}, "lenient"},
      {{"classes", "TNoSuchClass"}, "TNoSuchClass"},
      {{"classes", "TTrack", "TTrackData"}, "TTrackData"},
      {{"list", missing}, missing},
      {{"list", ::testing::TempDir()}, ::testing::TempDir()},
  };
  for (const auto& c : cases) {
    TRun run = RunTool(c.args, SampleObjectText());
    SCOPED_TRACE(c.named);
    // Status 2 sets a wrong call apart from a text that fails to read, which gives 1. Standard
    // output must stay empty so that a pipeline receives nothing.
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    // rfind with position 0 can match only at the very start, so this is a prefix test that does
    // not search the rest.
    EXPECT_EQ(run.Err.rfind("objtext: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(c.named), std::string::npos) << run.Err;
    EXPECT_TRUE(IsOneLine(run.Err)) << run.Err;
  }
}

TEST(ObjtextFailures, ReadingFailuresPrintKindAndMessageOnly) {
  std::string lateError = SampleObjectText();
  // rfind finds the last "end", the one that closes the root object, so the unknown property comes
  // after everything valid. The empty output expected below then shows that nothing is written
  // before the whole object has been read.
  lateError.insert(lateError.rfind("end\r\n"), "  Bogus = 1\r\n");
  struct Case {
    std::vector<std::string> commands;
    std::string input;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"list", "convert", "format"}, "", "EParserError: OBJECT expected on line 1"},
      {{"list", "convert", "format"},
       "object TTrackData\r\n  Version = 'v'\r\n",
       "EParserError: Identifier expected on line 3"},
      {{"list", "convert", "format"},
       "object TTrackData\r\n  Version = 1-2\r\nend\r\n",
       "EConvertError: '1-2' is not a valid floating point value"},
      {{"list", "convert"},
       "object TTrackData\r\n  Foo = 1\r\nend\r\n",
       "EReadError: Error reading TTrackData.Foo: Property Foo does not exist"},
      {{"list", "convert"},
       lateError,
       "EReadError: Error reading TTrackData.Bogus: Property Bogus does not exist"},
      {{"list", "convert"},
       "object TPointInfo\r\nend\r\n",
       "EClassNotFound: Class TPointInfo not found"},
      {{"list", "convert"}, "object TTrack end", "EClassNotFound: Class TTrack not found"},
  };
  for (const auto& c : cases) {
    for (const auto& command : c.commands) {
      TRun run = RunTool({command}, c.input);
      SCOPED_TRACE(command + ": " + c.err);
      EXPECT_EQ(run.Status, 1);
      EXPECT_EQ(run.Out, "");
      // The message is the exception's kind and text with no place or caret, which only check
      // adds.
      EXPECT_EQ(run.Err, "objtext: " + c.err + "\n");
    }
  }
}

TEST(ObjtextFailures, ListRefusesAnObjectThatIsNoTrackData) {
  const std::string text = "object C1: TComponent\r\n  Tag = 7\r\nend\r\n";
  // The text itself is valid, as the convert run below shows. Only list needs a TTrackData at the
  // root, so its message has to name both the class found and the class wanted.
  TRun list = RunTool({"list"}, text);
  EXPECT_EQ(list.Status, 1);
  EXPECT_EQ(list.Out, "");
  EXPECT_TRUE(IsOneLine(list.Err)) << list.Err;
  EXPECT_NE(list.Err.find("TComponent"), std::string::npos) << list.Err;
  EXPECT_NE(list.Err.find("TTrackData"), std::string::npos) << list.Err;

  TRun convert = RunTool({"convert"}, text);
  EXPECT_EQ(convert.Status, 0);
  EXPECT_EQ(convert.Out, text);
}

TEST(ObjtextInput, OnlyTheFirstObjectOfALargeInputIsRead) {
  // A second, broken object text and about 2 MB of further lines, some with
  // letters outside ASCII, after the first one.
  std::string input = SampleObjectText() + "object TBroken\r\n  'unclosed\r\n";
  // Each line is 35 bytes, so 60000 of them make 2.1 million. They must be valid UTF-8, because a
  // bad byte after the first object is refused too, as the test of invalid UTF-8 shows.
  for (int i = 0; i < 60000; ++i) input += "  caf\xC3\xA9 line that is never parsed\r\n";
  for (const char* command : {"list", "format"}) {
    TRun run = RunTool({command}, input);
    EXPECT_EQ(run.Status, 0) << command << run.Err;
    // Converting to std::string makes this compare characters; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(run.Out, command == std::string("list") ? kListingUtf8 : SampleObjectText());
  }
}

TEST(ObjtextEncoding, LettersBetweenQuotesAndInTheListing) {
  struct Case {
    std::string encoding;
    std::string value;    // bytes typed between the quotes
    std::string written;  // the Text entry as convert writes it
    std::string listed;   // the Text line of the listing
  };
  // convert writes letters outside ASCII as decimal character codes, so its output is the same for
  // both encodings: the letter at F3 becomes #243 and the euro sign #8364, though Windows-1252
  // stores it as byte 80. The listing uses the input's encoding. When adding cases, mind that a \x
  // escape takes in every hex digit after it, so a letter from a to f right behind one needs a
  // split literal.
  const std::vector<Case> cases = {
      {"utf-8", "'Importaci\xC3\xB3n'", "'Importaci'#243'n'", "Importaci\xC3\xB3n"},
      {"windows-1252", "'Importaci\xF3n'", "'Importaci'#243'n'", "Importaci\xF3n"},
      {"utf-8", "'Importaci'#243'n'", "'Importaci'#243'n'", "Importaci\xC3\xB3n"},
      {"windows-1252", "'Importaci'#243'n'", "'Importaci'#243'n'", "Importaci\xF3n"},
      {"utf-8", "'\xE2\x82\xAC'", "#8364", "\xE2\x82\xAC"},
      {"windows-1252", "'\x80'", "#8364", "\x80"},
      {"utf-8", "'\xCE\xA9'", "'?'", "?"},  // Windows-1252 has no omega
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding + " " + c.value);
    const std::string input = TextEntry(c.value);
    TRun convert = RunTool({"convert", "--encoding", c.encoding}, input);
    EXPECT_EQ(convert.Status, 0) << convert.Err;
    // The line breaks on both sides make the entry match as a whole line, so extra text before or
    // after the value would fail.
    EXPECT_NE(convert.Out.find("\r\n  Text = " + c.written + "\r\n"), std::string::npos)
        << convert.Out;
    TRun list = RunTool({"list", "--encoding", c.encoding}, input);
    EXPECT_EQ(list.Status, 0) << list.Err;
    EXPECT_NE(list.Out.find("\nText: " + c.listed + "\n"), std::string::npos) << list.Out;
  }
}

TEST(ObjtextEncoding, AByteOrderMarkIsSkippedInUtf8) {
  // The three bytes of the mark may neither disturb the parser nor come back in the output.
  TRun run = RunTool({"convert"}, "\xEF\xBB\xBF" + SampleObjectText());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, SampleObjectText());
}

TEST(ObjtextEncoding, InvalidUtf8IsRefusedWithItsOffset) {
  struct Case {
    std::string before;  // valid text up to the first bad byte
    std::string bad;
  };
  // Ends in the middle of the quoted value, right after a valid two-byte letter. It is 34 bytes
  // long, 19 for the first line with its CR LF and 15 for the rest, so the first bad byte has
  // offset 34 counted from zero.
  const std::string head = "object TTrackData\r\n  Text = 'caf\xC3\xA9";
  // The offset names the start of the broken sequence, not the byte where decoding stops: for C3
  // followed by a quote it is the C3. In the fifth case the object is complete and the bad bytes
  // follow at offset 42, so the whole input is checked and not only the part that is parsed. With
  // the byte order mark the offset is 37.
  const std::vector<Case> cases = {
      {head, "\xFF'\r\nend\r\n"},
      {head, "\xC0\xAF'\r\nend\r\n"},               // overlong
      {head, "\xED\xA0\x80'\r\nend\r\n"},           // surrogate
      {head, "\xC3'\r\nend\r\n"},                   // cut short
      {head + "'\r\nend\r\n", "\xE2\x82"},          // cut short at the end, after the object
      {"\xEF\xBB\xBF" + head, "\x80'\r\nend\r\n"},  // offsets count the byte order mark
  };
  for (const auto& c : cases) {
    const std::string input = c.before + c.bad;
    for (const char* file : {"FILE", "-"}) {
      TRun run = RunTool({"list", file}, input);
      SCOPED_TRACE(std::to_string(c.before.size()) + " " + file);
      EXPECT_EQ(run.Status, 2);
      EXPECT_EQ(run.Out, "");
      EXPECT_TRUE(IsOneLine(run.Err)) << run.Err;
      // The size of before is the expected offset, so a new case needs only its text split at the
      // right byte.
      EXPECT_NE(run.Err.find("offset " + std::to_string(c.before.size())), std::string::npos)
          << run.Err;
      EXPECT_NE(run.Err.find("--encoding windows-1252"), std::string::npos) << run.Err;
    }
  }
  // The same bytes are plain Windows-1252 letters.
  TRun run = RunTool({"convert", "--encoding=windows-1252"}, TextEntry("'\xFF'"));
  EXPECT_EQ(run.Status, 0) << run.Err;
  // Byte FF can never occur in UTF-8, but in Windows-1252 it is the letter with code 255, hence
  // the #255.
  EXPECT_NE(run.Out.find("  Text = #255\r\n"), std::string::npos) << run.Out;
}

// ---- check ----

// A text with a failure deep in the items: the second point of the first
// track names a property that points do not publish.
const std::string kDeepText =
    "object TTrackData\r\n"
    "  TrackList = <\r\n"
    "    item\r\n"
    "      TrackName = 'a'\r\n"
    "      TrackPoints = <\r\n"
    "        item\r\n"
    "          Lat = '1'\r\n"
    "        end\r\n"
    "        item\r\n"
    "          Lonx = 2\r\n"
    "        end>\r\n"
    "    end>\r\n"
    "end\r\n";

TEST(ObjtextCheck, ATextThatReadsPrintsNothing) {
  // A child block inside the root is valid as long as its class is a known component.
  const std::string childBlocks =
      "object TTrackData\r\n  object C1: TComponent\r\n    Tag = 7\r\n  end\r\nend\r\n";
  for (const std::string& text : {SampleObjectText(), childBlocks}) {
    for (const char* input : {"FILE", "-", ""}) {
      std::vector<std::string> args = {"check"};
      if (*input != '\0') args.push_back(input);
      TRun run = RunTool(args, text);
      EXPECT_EQ(run.Status, 0) << run.Err;
      EXPECT_EQ(run.Out, "");
      EXPECT_EQ(run.Err, "");
    }
  }
}

TEST(ObjtextCheck, EachKindOfFailureWithItsPlaceCaretAndNotes) {
  struct Case {
    std::string what;
    std::string text;
    std::string err;  // NAME stands for the input's name
  };
  // Lines and columns count from 1, item indexes in the path from 0. The place is that of the part
  // at fault: the name of an unknown property, the value when its kind is wrong, the class name
  // when the class is unknown. A column is one character, so the two-byte letter counts once and
  // the stray $ stands at column 24. Failures outside a property or child block get no "while
  // reading" note, and a suggestion appears only if some property name is close enough.
  const std::vector<Case> cases = {
      {"syntax", "object TTrackData\r\n  Version 'v'\r\nend\r\n",
       "NAME:2:11: error: ''='' expected on line 2\n"
       "  Version 'v'\n"
       "          ^\n"},
      {"syntax at the end of the text", "object TTrackData\r\n  Version = 'v'",
       "NAME:2:16: error: Identifier expected on line 2\n"
       "  Version = 'v'\n"
       "               ^\n"},
      {"number, after a tab that counts one", "object TTrackData\r\n\tVersion = 1-2\r\nend\r\n",
       "NAME:2:12: error: '1-2' is not a valid floating point value\n"
       "\tVersion = 1-2\n"
       "\t          ^\n"},
      {"letters outside ASCII count one each",
       "object TTrackData\r\n  Text = 'Importaci\xC3\xB3n' $\r\nend\r\n",
       "NAME:2:24: error: Identifier expected on line 2\n"
       "  Text = 'Importaci\xC3\xB3n' $\n"
       "                       ^\n"},
      {"class of the root", "object Data1: TBogus\r\nend\r\n",
       "NAME:1:15: error: Class TBogus not found\n"
       "object Data1: TBogus\n"
       "              ^\n"},
      {"property deep in the items, with the closest name", kDeepText,
       "NAME:10:11: error: Error reading TTrackData.TrackList: Error reading TTrack.TrackPoints: "
       "Error reading TPointInfo.Lonx: Property Lonx does not exist\n"
       "          Lonx = 2\n"
       "          ^\n"
       "NAME:10:11: note: while reading TrackList[0].TrackPoints[1].Lonx\n"
       "NAME:10:11: note: did you mean 'Lon'?\n"},
      {"property with a slip in a track",
       "object TTrackData\r\n  TrackList = <item end item TrakNmae = 'x' end>\r\nend\r\n",
       "NAME:2:30: error: Error reading TTrackData.TrackList: Error reading TTrack.TrakNmae: "
       "Property TrakNmae does not exist\n"
       "  TrackList = <item end item TrakNmae = 'x' end>\n"
       "                             ^\n"
       "NAME:2:30: note: while reading TrackList[1].TrakNmae\n"
       "NAME:2:30: note: did you mean 'TrackName'?\n"},
      {"property with no name close to it", "object TTrackData\r\n  Foo = 1\r\nend\r\n",
       "NAME:2:3: error: Error reading TTrackData.Foo: Property Foo does not exist\n"
       "  Foo = 1\n"
       "  ^\n"
       "NAME:2:3: note: while reading Foo\n"},
      {"value of the wrong kind",
       "object TTrackData\r\n  TrackList = <\r\n    item\r\n      PaintWidth = 3.5\r\n"
       "    end>\r\nend\r\n",
       "NAME:4:20: error: Error reading TTrackData.TrackList: Error reading TTrack.PaintWidth: "
       "Invalid property value\n"
       "      PaintWidth = 3.5\n"
       "                   ^\n"
       "NAME:4:20: note: while reading TrackList[0].PaintWidth\n"},
      {"child block entry",
       "object TTrackData\r\n  object C1: TComponent\r\n    Tag = 'x'\r\n  end\r\nend\r\n",
       "NAME:3:11: error: Error reading C1.Tag: Invalid property value\n"
       "    Tag = 'x'\n"
       "          ^\n"
       "NAME:3:11: note: while reading C1.Tag\n"},
      {"child block class", "object TTrackData\r\n  object C1: TTrack\r\n  end\r\nend\r\n",
       "NAME:2:14: error: Class TTrack not found\n"
       "  object C1: TTrack\n"
       "             ^\n"
       "NAME:2:14: note: while reading C1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* input : {"FILE", "-"}) {
      TRun run = RunTool({"check", input}, c.text);
      std::string expected = c.err;
      const std::string name = *input == '-' ? "<stdin>" : "";
      if (!name.empty()) {
        // Replaces every NAME, since notes repeat it. The loop ends because the inserted name does
        // not itself contain NAME.
        for (std::size_t at; (at = expected.find("NAME")) != std::string::npos;)
          expected.replace(at, 4, name);
        EXPECT_EQ(run.Err, expected);
      } else {
        // The file's name is a temporary path: compare what follows it.
        std::string err = run.Err;
        // Takes everything before the first colon as the path, so the temporary directory's own
        // path must not contain one.
        const std::string path = err.substr(0, err.find(':'));
        for (std::size_t at; (at = expected.find("NAME")) != std::string::npos;)
          expected.replace(at, 4, path);
        // Makes sure the name taken from the message really is the temporary file; without this,
        // any prefix before the colon would satisfy the comparison below.
        EXPECT_NE(path.find("objtext_test_"), std::string::npos) << err;
        EXPECT_EQ(err, expected);
      }
      EXPECT_EQ(run.Status, 1);
      EXPECT_EQ(run.Out, "");
    }
  }
}

TEST(ObjtextCheck, ALineTooLongIsShownWithTheCaretAtItsStart) {
  // The second line is 5011 characters long. It is still shown in full, but the place falls back
  // to column 1, so the caret stands under the line's first character.
  const std::string text = "object TTrackData\r\n  Text = '" + std::string(5000, 'x') +
                           "'\r\nend\r\n" + std::string(100, '\n');
  TRun run = RunTool({"check"}, text);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "<stdin>:2:1: error: Line too long on line 2\n  Text = '" +
                         std::string(5000, 'x') + "'\n^\n");
}

// A text of a newer program: a property, a value and a child block that this
// one does not know.
const std::string kNewerText =
    "object TTrackData\r\n"
    "  Version = 'v'\r\n"
    "  Colour = 'red'\r\n"
    "  Text = 5\r\n"
    "  object C1: TRuler\r\n"
    "    Tag = 7\r\n"
    "  end\r\n"
    "end\r\n";

// One warning for each unknown thing in kNewerText, in the order of the text: a property at its
// name, a value at the value, a block at its class. The Tag inside the unknown block gets none of
// its own. The name <stdin> is part of the text, so this fits only runs that read standard input.
const std::string kNewerWarnings =
    "<stdin>:3:3: warning: Error reading TTrackData.Colour: Property Colour does not exist\n"
    "  Colour = 'red'\n"
    "  ^\n"
    "<stdin>:3:3: note: while reading Colour\n"
    "<stdin>:4:10: warning: Error reading TTrackData.Text: Invalid property value\n"
    "  Text = 5\n"
    "         ^\n"
    "<stdin>:4:10: note: while reading Text\n"
    "<stdin>:5:14: warning: Class TRuler not found\n"
    "  object C1: TRuler\n"
    "             ^\n"
    "<stdin>:5:14: note: while reading C1\n";

TEST(ObjtextUnknown, WarningsWithPlaceCaretAndPathAndExitZero) {
  // skip and keep must warn alike; they differ only in what convert writes afterwards.
  for (const char* policy : {"--unknown=skip", "--unknown=keep"}) {
    SCOPED_TRACE(policy);
    TRun check = RunTool({"check", policy}, kNewerText);
    EXPECT_EQ(check.Status, 0);
    EXPECT_EQ(check.Out, "");
    EXPECT_EQ(check.Err, kNewerWarnings);
  }
  // Separate from its value too; fail is the default.
  TRun skipped = RunTool({"convert", "--unknown", "skip"}, kNewerText);
  EXPECT_EQ(skipped.Status, 0);
  EXPECT_EQ(skipped.Err, kNewerWarnings);
  // The unknown property, the value of the wrong kind and the whole child block are gone. The two
  // empty lists were not in the input: convert writes them anyway.
  EXPECT_EQ(skipped.Out,
            "object TTrackData\r\n  Version = 'v'\r\n  TrackList = <>\r\n  WayPointList = <>\r\n"
            "end\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check"}, std::vector<std::string>{"check", "--unknown=fail"}}) {
    TRun failed = RunTool(args, kNewerText);
    EXPECT_EQ(failed.Status, 1);
    EXPECT_EQ(
        failed.Err.substr(0, failed.Err.find('\n')),
        "<stdin>:3:3: error: Error reading TTrackData.Colour: Property Colour does not exist");
  }
}

TEST(ObjtextUnknown, ConvertWritesBackWhatItKeptAndListReadsOn) {
  TRun kept = RunTool({"--unknown=keep", "convert"}, kNewerText);
  EXPECT_EQ(kept.Status, 0);
  EXPECT_EQ(kept.Err, kNewerWarnings);
  // Kept entries come after the known properties, not at their old places: Colour stood third in
  // the input and now follows WayPointList. Text keeps its integer 5 as typed, and the child block
  // stays last.
  EXPECT_EQ(kept.Out,
            "object TTrackData\r\n"
            "  Version = 'v'\r\n"
            "  TrackList = <>\r\n"
            "  WayPointList = <>\r\n"
            "  Colour = 'red'\r\n"
            "  Text = 5\r\n"
            "  object C1: TRuler\r\n"
            "    Tag = 7\r\n"
            "  end\r\n"
            "end\r\n");
  TRun listed = RunTool({"list", "--unknown=skip"}, kNewerText);
  EXPECT_EQ(listed.Status, 0);
  EXPECT_EQ(listed.Err, kNewerWarnings);
  // Only that there is a listing is checked; its exact content is covered by the sample tests.
  EXPECT_NE(listed.Out, "");
  // Warnings before a failure further on are printed too.
  TRun broken = RunTool({"check", "--unknown=skip"}, kNewerText.substr(0, 60));
  // The first 60 bytes hold three full lines, 19, 17 and 18 bytes long, and then just "  Text"
  // with no equals sign. The unknown Colour is therefore met first and only warned about, and the
  // cut-off entry then fails the run.
  EXPECT_EQ(broken.Status, 1);
  // Compares the start of the output with the part of the warnings before the one for Text, that
  // is, Colour's warning with its source line, caret and note. What follows is left open.
  EXPECT_EQ(broken.Err.rfind(kNewerWarnings.substr(0, kNewerWarnings.find("<stdin>:4")), 0), 0u)
      << broken.Err;
}

// ---- classes ----

TEST(ObjtextClasses, ListsTheClassesWithTheirBases) {
  TRun run = RunTool({"classes"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  // Registered classes come first in alphabetical order, then the two that exist only as items of
  // a collection. Columns are as wide as their longest cell plus two blanks, and a row with
  // nothing in the last column ends without trailing blanks, so a longer class name would shift
  // every row.
  EXPECT_EQ(run.Out,
            "Class            Base             Made by\n"
            "TCollection      TPersistent\n"
            "TCollectionItem  TPersistent\n"
            "TComponent       TPersistent\n"
            "TPersistent      -\n"
            "TTrack           TCollectionItem\n"
            "TTrackData       TComponent\n"
            "TTrackList       TCollection\n"
            "TPointInfo       TCollectionItem  items of TTrack.TrackPoints, not registered\n"
            "TWayPoint        TPointInfo       items of TTrackData.WayPointList, not registered\n");
}

TEST(ObjtextClasses, OneClassGivesItsPropertiesInOrder) {
  struct Case {
    std::string name;
    std::string out;
  };
  // The heading uses the class's own spelling, whatever was typed. Column widths are worked out
  // for each class, so they differ between these tables. Inherited properties are included:
  // TWayPoint shows Lat, which belongs to its base TPointInfo. A class without properties gets a
  // sentence in place of a table.
  const std::vector<Case> cases = {
      {"ttrack",  // any letter case
       "TTrack: collection item class, base TCollectionItem\n"
       "Property     Kind                      Default  Stored\n"
       "TrackPoints  collection of TPointInfo  -        yes\n"
       "TrackName    string                    -        yes\n"
       "PaintWidth   integer                   -        yes\n"
       "PaintColor   integer                   -        yes\n"},
      {"TComponent",
       "TComponent: component class, base TPersistent\n"
       "Property  Kind     Default  Stored\n"
       "Name      string   -        no\n"
       "Tag       integer  0        yes\n"
       "A component also takes Left and Top, integers that are not published.\n"},
      {"TWayPoint",
       "TWayPoint: collection item class, base TPointInfo, items of TTrackData.WayPointList, not "
       "registered\n"
       "Property  Kind    Default  Stored\n"
       "Lat       string  -        yes\n"
       "Lon       string  -        yes\n"
       "Ele       string  -        yes\n"
       "Time      string  -        yes\n"
       "LatF      double  -        yes\n"
       "LonF      double  -        yes\n"
       "Nombre    string  -        yes\n"
       "Desc      string  -        yes\n"
       "Simbolo   string  -        yes\n"},
      {"TTrackList", "TTrackList: collection class, base TCollection\nNo published properties.\n"},
  };
  for (const auto& c : cases) {
    TRun run = RunTool({"classes", c.name});
    EXPECT_EQ(run.Status, 0) << c.name;
    EXPECT_EQ(run.Out, c.out);
    EXPECT_EQ(run.Err, "");
  }
}

// ---- what reaches standard error ----

TEST(ObjtextMessages, TextFromTheInputIsPrintedInTheOutputEncoding) {
  struct Case {
    std::vector<std::string> options;
    std::string typed;    // the name between the quotes, in the input's encoding
    std::string printed;  // the name in the message
  };
  // Without --output-encoding, messages follow the input's encoding, as the second case shows. In
  // the last case the text itself is plain ASCII and the euro sign arises only from its escape, so
  // the message has to encode a character that the input never held as bytes.
  const std::vector<Case> cases = {
      {{}, "a\xC3\xB3", "a\xC3\xB3"},
      {{"--encoding", "windows-1252"}, "a\xF3", "a\xF3"},
      {{"--output-encoding", "windows-1252"}, "a\xC3\xB3", "a\xF3"},
      {{"--encoding=windows-1252", "--output-encoding=utf-8"}, "a\xF3", "a\xC3\xB3"},
      {{}, "a'#8364'", "a\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    const std::string text = "object TTrackData\r\n  Name = '" + c.typed + "'\r\nend\r\n";
    for (const char* command : {"list", "convert"}) {
      std::vector<std::string> args = c.options;
      args.push_back(command);
      TRun run = RunTool(args, text);
      // The parentheses make the right side a std::string first; adding two plain char pointers
      // would not compile.
      SCOPED_TRACE(command + (" " + c.printed));
      EXPECT_EQ(run.Status, 1);
      EXPECT_EQ(run.Err, "objtext: EReadError: Error reading TTrackData.Name: ''" + c.printed +
                             "'' is not a valid component name\n");
    }
    std::vector<std::string> args = c.options;
    args.push_back("check");
    TRun check = RunTool(args, text);
    EXPECT_EQ(check.Err.substr(0, check.Err.find('\n')),
              "<stdin>:2:10: error: Error reading TTrackData.Name: ''" + c.printed +
                  "'' is not a valid component name");
    // The line of the text as typed, in the output encoding too.
    const std::string& typed = c.typed.find('#') == std::string::npos ? c.printed : c.typed;
    // The 12 is the fixed part of the line: ten characters up to and including the opening quote,
    // then the closing quote and the line break.
    EXPECT_EQ(check.Err.substr(check.Err.find('\n') + 1, 12 + typed.size()),
              "  Name = '" + typed + "'\n");
  }
}

TEST(ObjtextMessages, ControlCharactersAreShownVisibly) {
  struct Case {
    std::string escapes;  // the rejected name, as escapes in the text
    std::string shown;
  };
  // CR, LF and tab get their short forms, other control characters two hex digits: decimal 27 is
  // 1b, 127 is 7f. The zero character checks that a message is not cut off there, as it would be
  // if handled as a C string.
  const std::vector<Case> cases = {
      {"'a'#27'[31m'", "a\\x1b[31m"}, {"'a'#13#10'b'", "a\\r\\nb"}, {"'a'#0'b'", "a\\x00b"},
      {"'a'#9#127", "a\\t\\x7f"},     {"'a'#157", "a\\x9d"},  // a C1 character, Windows-1252's
                                                              // undefined 0x9D
  };
  for (const auto& c : cases) {
    const std::string text = "object TTrackData\r\n  Name = " + c.escapes + "\r\nend\r\n";
    // The visible forms are plain ASCII, so both encodings must give the same bytes.
    for (const char* encoding : {"utf-8", "windows-1252"}) {
      TRun run = RunTool({"convert", "--output-encoding", encoding}, text);
      SCOPED_TRACE(c.escapes + " " + encoding);
      EXPECT_EQ(run.Status, 1);
      EXPECT_EQ(run.Err, "objtext: EReadError: Error reading TTrackData.Name: ''" + c.shown +
                             "'' is not a valid component name\n");
    }
  }
  // A line of the text that check shows, the caret still under its column
  // (ESC is a blank to the parser), and a file name in a usage error.
  TRun check = RunTool({"check"}, "object TTrackData\r\n  \x1bName = 'a b'\r\nend\r\n");
  // The column counts the ESC as one character, which puts the quote at 11. On the printed line
  // the ESC takes four characters, so the caret is moved by three and stands under the quote in
  // position 14.
  EXPECT_EQ(check.Err,
            "<stdin>:2:11: error: Error reading TTrackData.Name: ''a b'' is not a valid component "
            "name\n"
            "  \\x1bName = 'a b'\n"
            "             ^\n"
            "<stdin>:2:11: note: while reading Name\n");
  TRun open = RunTool({"list", "no\x1b]0;such\r"});
  EXPECT_EQ(open.Status, 2);
  // A name from the command line goes through the same treatment as text from the input, so the
  // escape sequence and the CR cannot act on a terminal.
  EXPECT_NE(open.Err.find("'no\\x1b]0;such\\r'"), std::string::npos) << open.Err;
  EXPECT_TRUE(IsOneLine(open.Err)) << open.Err;
}

TEST(ObjtextEncoding, TheListingsEncodingIsChosenApartFromTheInputs) {
  std::string sample1252 = SampleObjectText();
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  // The result depends on --output-encoding alone, wherever the two options stand. The sample text
  // can be read in either encoding, so changing --encoding leaves the listing as it is.
  const std::vector<Case> cases = {
      {{"list", "--encoding", "windows-1252", "--output-encoding", "utf-8"}, kListingUtf8},
      {{"list", "--output-encoding=windows-1252"}, kListing1252},
      {{"list", "--output-encoding", "utf-8", "--encoding=windows-1252"}, kListingUtf8},
      {{"list", "--output-encoding", "windows-1252", "--encoding=windows-1252"}, kListing1252},
  };
  for (const auto& c : cases) {
    TRun run = RunTool(c.args, SampleObjectText());
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, c.expected) << c.args[2];
  }
  // The input's encoding still decides how the input is read.
  TRun run =
      RunTool({"list", "--output-encoding", "windows-1252"}, TextEntry("'Importaci\xC3\xB3n'"));
  // The two input bytes come out as the single byte F3. Had the output option also governed
  // reading, C3 and B3 would have been taken as two separate letters.
  EXPECT_NE(run.Out.find("\nText: Importaci\xF3n\n"), std::string::npos) << run.Out;
}

}  // namespace
