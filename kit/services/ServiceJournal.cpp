/*
 * Keeps a process-wide list of service calls in the order they were recorded, with one mutex
 * guarding every access and readers getting copies.
 */
#include "kit/services/ServiceJournal.h"

namespace kit {

ServiceJournal& ServiceJournal::shared() {
  // Initialised once even with several threads, and not destroyed at exit, so late callers can
  // still record.
  static ServiceJournal* journal = new ServiceJournal();  // lives for the process
  return *journal;
}

void ServiceJournal::record(std::string service, std::string call, Json arguments) {
  std::lock_guard guard(m_mutex);
  m_calls.push_back({std::move(service), std::move(call), std::move(arguments)});
}

std::vector<ServiceCall> ServiceJournal::calls() const {
  std::lock_guard guard(m_mutex);
  return m_calls;
}

std::vector<std::string> ServiceJournal::names() const {
  std::lock_guard guard(m_mutex);
  std::vector<std::string> out;
  out.reserve(m_calls.size());
  for (const ServiceCall& c : m_calls) out.push_back(c.name());
  return out;
}

void ServiceJournal::clear() {
  std::lock_guard guard(m_mutex);
  m_calls.clear();
}

}  // namespace kit
