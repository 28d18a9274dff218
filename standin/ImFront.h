#pragma once
// The stand-in's IM front: what the app's MQTT client reaches on the IM broker's
// port. It accepts only the service's "IMQ" CONNECT from a live IM login of the
// stand-in (client id and user name its identification, password its session id),
// forwards the connection to a real mosquitto (Broker) as plain MQTT 3.1, subscribes
// it to the user's own topic and to the user's groups, and routes as the service
// would: a publish whose sender part is not the user's own identification, or that
// goes to a group the user is not in, closes the connection; a group message the
// broker delivers back to its sender is acknowledged here and not passed on.
//
// One thread per connection. Every public method is thread-safe. The session ids it
// hands out are never logged.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "standin/StandinStore.h"

namespace standin {

struct ImLogin {
  std::string identification;  // the prefix and the account
  std::string sessionId;       // the MQTT password
  std::string userId;
};

class ImFront {
 public:
  // The identification prefix comes from "servers.imBroker.prefix".
  explicit ImFront(StandinStore& store);
  ~ImFront();  // stop()
  ImFront(const ImFront&) = delete;
  ImFront& operator=(const ImFront&) = delete;

  // Listens on 127.0.0.1:`port` (0: a free one) and forwards to the broker's port.
  bool start(std::uint16_t port, std::uint16_t brokerPort);
  // Closes the listener and every connection and waits for their threads.
  void stop();
  std::uint16_t port() const { return m_port; }
  void setBrokerPort(std::uint16_t port);

  // --- IM logins ------------------------------------------------------------------------
  // A new login for the user (replacing the account's earlier one): identification =
  // prefix + account, session id from a cryptographic random source.
  ImLogin createLogin(const std::string& userId, const std::string& account);
  std::optional<ImLogin> loginFor(const std::string& identification) const;
  void endLogin(const std::string& identification);
  const std::string& prefix() const { return m_prefix; }

  // --- Routing --------------------------------------------------------------------------
  // The user's groups: the group ids (`taskid`) of the classes the user has joined and
  // the chat ids ("1062" + id) of the temporary chat groups he is a member of.
  std::vector<std::string> groupsOf(const std::string& userId);
  // Brings the subscriptions of the user's live connections in line with groupsOf().
  void refreshSubscriptions(const std::string& userId);

  // --- Test hooks -----------------------------------------------------------------------
  // The identification's next connection is answered with CONNACK `code` (1–5) here.
  void forceConnack(const std::string& identification, std::uint8_t code);
  // Closes the identification's live connections.
  void dropConnections(const std::string& identification);
  // Connections whose subscriptions the broker has acknowledged.
  std::size_t liveConnections(const std::string& identification) const;
  // Connections closed for a publish the user may not make.
  std::size_t refusedPublishes() const { return m_refusedPublishes; }

 private:
  struct Connection;
  void acceptLoop();
  void serve(const std::shared_ptr<Connection>& connection);
  std::uint8_t checkCredentials(const std::string& clientId, const std::optional<std::string>& username,
                                const std::optional<std::string>& password, std::string& userId);
  void wake(Connection& connection);

  StandinStore& m_store;
  std::string m_prefix;
  mutable std::mutex m_mutex;
  int m_listener = -1;
  std::uint16_t m_port = 0;
  std::uint16_t m_brokerPort = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptThread;
  std::list<std::shared_ptr<Connection>> m_connections;
  std::map<std::string, ImLogin> m_logins;  // by identification
  std::map<std::string, std::uint8_t> m_forcedCodes;
  std::atomic<std::size_t> m_refusedPublishes{0};
};

}  // namespace standin
