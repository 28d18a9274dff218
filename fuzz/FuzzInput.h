#pragma once
// Splitting one fuzz input into what a target needs: a leading selector
// byte, then fields separated by a marker line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hl::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : m_rest(reinterpret_cast<const char*>(data), size) {}

  // The first byte (0 when there is none), consumed.
  std::uint8_t selector() {
    if (m_rest.empty()) return 0;
    auto value = static_cast<std::uint8_t>(m_rest.front());
    m_rest.remove_prefix(1);
    return value;
  }
  // Up to the next "\n--\n" (consumed), or everything left.
  std::string_view field() {
    std::size_t at = m_rest.find("\n--\n");
    std::string_view out = m_rest.substr(0, at);
    m_rest = at == std::string_view::npos ? std::string_view{} : m_rest.substr(at + 4);
    return out;
  }
  std::string_view rest() const { return m_rest; }

 private:
  std::string_view m_rest;
};

}  // namespace hl::fuzz
