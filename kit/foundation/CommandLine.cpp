/*
 * Matches arguments against a table of options and prints the same table as help. The constructor
 * fills the table, parse() looks each argument up and records the matches in order, and has() and
 * value() read that record. Every parse() starts with an empty record and stops at the first bad
 * argument, with the reason in m_error and the earlier matches still recorded.
 */
#include "kit/foundation/CommandLine.h"

#include <algorithm>

namespace kit {

CommandLine::CommandLine(std::string program, std::string summary, std::vector<CommandOption> options)
    : m_program(std::move(program)), m_summary(std::move(summary)), m_options(std::move(options)) {
  // Skipped when the program declares its own "help", whose wording then stands.
  if (!find("help")) m_options.push_back({"help", "", "prints this text and exits", 'h'});
}

void CommandLine::addSection(std::string title, std::string body) {
  m_sections.emplace_back(std::move(title), std::move(body));
}

// The result points into m_options, which no method changes after construction; null means
// unknown.
const CommandOption* CommandLine::find(const std::string& name) const {
  auto it = std::find_if(m_options.begin(), m_options.end(), [&](const auto& o) { return o.name == name; });
  return it == m_options.end() ? nullptr : &*it;
}

const CommandOption* CommandLine::findShort(char name) const {
  auto it = std::find_if(m_options.begin(), m_options.end(), [&](const auto& o) { return o.shortName == name; });
  return it == m_options.end() ? nullptr : &*it;
}

bool CommandLine::parse(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return parse(arguments);
}

bool CommandLine::parse(const std::vector<std::string>& arguments) {
  m_given.clear();
  m_error.clear();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const CommandOption* option = nullptr;
    std::string spelled = argument;
    std::string value;
    bool inlineValue = false;
    // A bare "--" is too short for this branch and ends up refused as a stray argument, as does
    // "-".
    if (argument.size() > 2 && argument.starts_with("--")) {
      std::string name = argument.substr(2);
      // Only the first '=' splits: --config=a=b gives the value "a=b". Error messages then show
      // the name without its value.
      if (auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
        spelled = "--" + name;
        inlineValue = true;
      }
      option = find(name);
    } else if (argument.size() == 2 && argument[0] == '-' && argument[1] != '-') {
      option = findShort(argument[1]);
    } else {
      m_error = "unexpected argument \"" + argument + "\"";
      return false;
    }
    if (!option) {
      m_error = "unknown option " + spelled;
      return false;
    }
    if (option->valueName.empty()) {
      if (inlineValue) {
        m_error = spelled + " takes no value";
        return false;
      }
    } else if (!inlineValue) {
      if (i + 1 >= arguments.size()) {
        m_error = spelled + " needs " + option->valueName;
        return false;
      }
      value = arguments[++i];
    }
    // Stored under the long name even when the short form was typed, so has() needs only one
    // spelling. Repeats are all kept.
    m_given.emplace_back(option->name, std::move(value));
  }
  return true;
}

bool CommandLine::has(const std::string& name) const {
  return std::any_of(m_given.begin(), m_given.end(), [&](const auto& g) { return g.first == name; });
}

std::string CommandLine::value(const std::string& name, std::string fallback) const {
  // Searched from the back, so the last one given wins. A given flag has an empty value and
  // returns that, not the fallback.
  for (auto it = m_given.rbegin(); it != m_given.rend(); ++it)
    if (it->first == name) return it->second;
  return fallback;
}

std::string CommandLine::usage() const {
  std::string out = "usage: " + m_program + " [options]\n";
  if (!m_summary.empty()) out += m_summary + "\n";
  out += "\nOptions:\n";
  std::vector<std::string> heads;
  std::size_t width = 0;
  for (const auto& o : m_options) {
    // The four spaces are as wide as "-v, ", which keeps the long names in line.
    std::string head = o.shortName ? std::string("-") + o.shortName + ", " : std::string("    ");
    head += "--" + o.name;
    if (!o.valueName.empty()) head += " " + o.valueName;
    width = std::max(width, head.size());
    heads.push_back(std::move(head));
  }
  for (std::size_t i = 0; i < m_options.size(); ++i) {
    // With a widest head of 20, a head of 12 gets 10 spaces, and further help lines are indented
    // by 24: margin 2, head 20, gap 2.
    std::string pad(width - heads[i].size() + 2, ' ');
    std::string indent(width + 4, ' ');
    out += "  " + heads[i] + pad;
    const std::string& help = m_options[i].help;
    // The <= lets an empty help run once, which still ends the option's line.
    for (std::size_t start = 0; start <= help.size();) {
      std::size_t end = help.find('\n', start);
      if (start > 0) out += indent;
      out += help.substr(start, end == std::string::npos ? std::string::npos : end - start);
      out += "\n";
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  for (const auto& [title, body] : m_sections) {
    out += "\n" + title + "\n" + body;
    if (!body.empty() && body.back() != '\n') out += "\n";
  }
  return out;
}

}  // namespace kit
