/*
 * Runs CommandLine on one sample set of options: one with a value, a plain flag, and a flag with a
 * short form and two lines of help. Two tables of arguments check what is accepted and the exact
 * error for what is refused; the last test checks the layout of the usage text. Each case builds a
 * fresh command line, so no case depends on another.
 */
#include "kit/foundation/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

CommandLine exampleCommandLine() {
  CommandLine cli("tool", "Does things.",
                  {{"config", "FILE", "reads FILE"},
                   {"window", "", "opens a window"},
                   {"verbose", "", "says more\nand more", 'v'}});
  // The body ends without a newline; usage() has to add it, and the last test looks for it.
  cli.addSection("Environment:", "  TOOL_HOME  where it lives");
  return cli;
}

TEST(CommandLineTest, ReadsFlagsValuesAndTheirSpellings) {
  struct Case {
    std::vector<std::string> arguments;
    bool window, verbose, help;
    std::string config;
  };
  const Case cases[] = {
      {{}, false, false, false, ""},
      {{"--window"}, true, false, false, ""},
      {{"--config", "a.json", "-v"}, false, true, false, "a.json"},
      {{"--config=b.json", "--verbose"}, false, true, false, "b.json"},
      {{"--config", "a.json", "--config", "c.json"}, false, false, false, "c.json"},  // the last one holds
      {{"--config", "--window"}, false, false, false, "--window"},                   // a value as given
      {{"--config="}, false, false, false, ""},
      {{"-h"}, false, false, true, ""},
      {{"--help", "--window"}, true, false, true, ""},
  };
  for (const auto& c : cases) {
    CommandLine cli = exampleCommandLine();
    // Stops the test at the first refused case, since the reads below would say little after a
    // failed parse.
    ASSERT_TRUE(cli.parse(c.arguments)) << cli.error();
    EXPECT_EQ(cli.has("window"), c.window);
    EXPECT_EQ(cli.has("verbose"), c.verbose);
    EXPECT_EQ(cli.has("help"), c.help);
    // With "" as the fallback, --config= and no --config read alike here; what the "--config="
    // case shows is that an empty inline value is accepted, not reported as missing.
    EXPECT_EQ(cli.value("config", ""), c.config);
  }
}

TEST(CommandLineTest, RefusesWhatItDoesNotKnowInOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // An inline value is cut from the message, so --bogus=1 is reported as --bogus.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--window", "--bogus=1"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"--config"}, "--config needs FILE"},
      {{"--window=yes"}, "--window takes no value"},
      {{"stray"}, "unexpected argument \"stray\""},
      {{"-"}, "unexpected argument \"-\""},
      {{"--"}, "unexpected argument \"--\""},
  };
  for (const auto& c : cases) {
    CommandLine cli = exampleCommandLine();
    EXPECT_FALSE(cli.parse(c.arguments));
    EXPECT_EQ(cli.error(), c.error);
    EXPECT_EQ(cli.error().find('\n'), std::string::npos);
  }
}

TEST(CommandLineTest, UsageListsEveryOptionAndTheSections) {
  CommandLine cli = exampleCommandLine();
  const std::string usage = cli.usage();
  // rfind() from position 0 can match only at the very start, which makes this a prefix check.
  EXPECT_EQ(usage.rfind("usage: tool [options]\nDoes things.\n", 0), 0u) << usage;
  // The widest head, "    --config FILE", has 17 characters, so help starts after 2 + 17 + 2 = 21
  // of them, on the continuation line too.
  for (const char* line : {"      --config FILE  reads FILE\n", "      --window       opens a window\n",
                           "  -v, --verbose      says more\n                     and more\n",
                           "  -h, --help         prints this text and exits\n"})
    EXPECT_NE(usage.find(line), std::string::npos) << line << "\n" << usage;
  EXPECT_NE(usage.find("\nEnvironment:\n  TOOL_HOME  where it lives\n"), std::string::npos) << usage;
}

}  // namespace
}  // namespace kit
