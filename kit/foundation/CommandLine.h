#pragma once
// A program's command line as the usual habits have it: options "--name",
// "--name VALUE" or "--name=VALUE" (and one-letter "-x" forms where given), no
// stray arguments; "--help" is always known. usage() lists every option with
// its help, then the program's further sections (steps, files, environment).
#include <string>
#include <vector>

namespace kit {

struct CommandOption {
  std::string name;       // without the dashes: "config"
  std::string valueName;  // "FILE" for an option that takes a value; empty for a flag
  std::string help;       // may span lines
  char shortName = 0;     // 'v' for "-v"; 0 for none
};

class CommandLine {
 public:
  // `summary` (a line or two) follows the usage line.
  CommandLine(std::string program, std::string summary, std::vector<CommandOption> options);

  // A titled block of text after the options ("Settings:", "Environment:").
  void addSection(std::string title, std::string body);

  // Reads the arguments after the program's name. False on an unknown option, a
  // missing or unwanted value or a stray argument; error() says which, in one line.
  bool parse(const std::vector<std::string>& arguments);
  bool parse(int argc, char** argv);

  bool has(const std::string& name) const;
  // The option's value (the last one given), else `fallback`.
  std::string value(const std::string& name, std::string fallback = {}) const;
  const std::string& error() const { return m_error; }
  const std::string& program() const { return m_program; }

  std::string usage() const;

 private:
  const CommandOption* find(const std::string& name) const;
  const CommandOption* findShort(char name) const;

  std::string m_program;
  std::string m_summary;
  std::vector<CommandOption> m_options;
  std::vector<std::pair<std::string, std::string>> m_sections;
  std::vector<std::pair<std::string, std::string>> m_given;  // name, value
  std::string m_error;
};

}  // namespace kit
