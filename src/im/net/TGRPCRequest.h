#pragma once
// One outgoing publish on its way through the MQTT session: queued, then running
// (published, waiting for its PUBACK), then reported once through its completion.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace hl::im {

// One prepared publish: the payload bytes and the topic (the facade fills them).
struct HOZRequest {
  std::string data;
  std::string topic;
  std::int32_t seqid = 0;
};

// The failure of a request; it carries nothing that tells causes apart.
struct TGRPCError {};

// (token, time, error): no error on success.
using TGRPCCompletion = std::function<void(std::int32_t token, std::int64_t time, const std::optional<TGRPCError>& error)>;

class TGRPCRequest {
 public:
  void addRespondMessageId(std::int64_t messageId) { m_respondsToMessageIds.insert(messageId); }
  bool respondsToMessageId(std::int64_t messageId) const {
    return messageId == m_runningMessageId || m_respondsToMessageIds.count(messageId) > 0;
  }

  // --- Fields ---------------------------------------------------------------------------
  bool requiresCompletion() const { return m_requiresCompletion; }
  void setRequiresCompletion(bool value) { m_requiresCompletion = value; }
  std::int32_t requestClass() const { return m_requestClass; }
  void setRequestClass(std::int32_t value) { m_requestClass = value; }
  const HOZRequest& rawRequest() const { return m_rawRequest; }
  void setRawRequest(HOZRequest request) { m_rawRequest = std::move(request); }
  const TGRPCCompletion& completionBlock() const { return m_completionBlock; }
  void setCompletionBlock(TGRPCCompletion block) { m_completionBlock = std::move(block); }
  const std::function<void()>& quickAckBlock() const { return m_quickAckBlock; }
  void setQuickAckBlock(std::function<void()> block) { m_quickAckBlock = std::move(block); }
  std::int32_t token() const { return m_token; }
  void setToken(std::int32_t token) { m_token = token; }
  std::int32_t runningMessageSeqNo() const { return m_runningMessageSeqNo; }
  void setRunningMessageSeqNo(std::int32_t value) { m_runningMessageSeqNo = value; }
  std::int64_t runningMessageId() const { return m_runningMessageId; }
  // Run-loop time by which it must be acknowledged, or it fails.
  double deadline() const { return m_deadline; }
  void setDeadline(double value) { m_deadline = value; }
  void setRunningMessageId(std::int64_t value) { m_runningMessageId = value; }

 private:
  std::set<std::int64_t> m_respondsToMessageIds;
  bool m_requiresCompletion = false;
  std::int32_t m_requestClass = 0;
  HOZRequest m_rawRequest;
  TGRPCCompletion m_completionBlock;
  std::function<void()> m_quickAckBlock;
  std::int32_t m_token = 0;
  std::int32_t m_runningMessageSeqNo = 0;
  std::int64_t m_runningMessageId = 0;
  double m_deadline = 0;
};

}  // namespace hl::im
