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
// No one speaks for another: a CONNECT carrying a Will is refused (the broker would
// publish it on a topic nobody checked), and so is a retained PUBLISH (the broker
// would hand it again to every later subscriber). The front alone logs in to the
// broker, with the broker's own user and password (setBrokerLogin).
//
// Messages wait for a receiver who is offline: each identity has a persistent
// session at the broker (clean session off, QoS 1 subscriptions to its own topic
// and its groups), under a client id the front derives from the identification and
// the store's session tag (a fresh store starts fresh sessions). The client's
// connection resumes it, so what the broker acknowledged to a sender meanwhile
// arrives, in order, when the receiver next connects. The broker saves what it holds
// only as it stops; what it took meanwhile is in the front's journal (ImJournal)
// before the sender hears it was taken, and each receiver's acknowledgement after
// it, so that a broker that died and comes back empty is handed again what waits
// (to each receiver's own replay topic, which the front turns back into the text's
// own), and nothing a receiver took. A receiver who has not
// connected since the front started gets the session made before the first publish
// to it goes on; a message on a group the user has left is acknowledged and dropped.
// Each connection that resumes a session is logged with whether its user also holds
// a platform session (whoever signs in to the chat as a user drains his queue).
//
// Two connections of one identity are ordered: a new one reaches the broker only after
// the earlier one has passed on what its client had sent (acknowledgements first in
// the journal, its DISCONNECT) and ended, for the broker would otherwise end the
// earlier one on the new CONNECT and hand again what those acknowledgements took.
// While a connection waits for the broker's SUBACK its client is still read: the
// acknowledgements of what the broker hands over meanwhile go on at once, the rest
// once subscribed. When the broker's side ends (it died), the client's last
// acknowledgements are still read and journalled for a few seconds, so that the
// broker that comes back is not handed again what the client took.
//
// A new connection is held by the accepting thread until its CONNECT is whole; only
// then does it get a thread of its own. At most kAwaitingConnectLimit connections
// wait so: one more closes the one that has waited longest (a flood of idle sockets
// costs no thread and leaves room for a client that speaks), and one that sends
// nothing is closed after a while. A flood is logged when it begins and ends, not
// per socket.
//
// One thread per connection. It never waits on a write once the connection is up:
// what a side cannot take yet waits in that side's outbox while the thread goes on
// reading the other side (a client busy writing to the front must still be read, or
// the two would wait on each other); past a few megabytes waiting for a side, the
// thread stops reading the side that feeds it until they have gone. Every public
// method is thread-safe. The session ids it
// hands out, and the broker's password, are never logged.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "standin/ImJournal.h"
#include "standin/MqttFrames.h"
#include "standin/StandinStore.h"

namespace kit::net {
class PortHold;
}

namespace standin {

// The chat account of a platform user: this prefix and the user id.
inline constexpr const char* kImAccountPrefix = "1062_";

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
  // The broker was started again after it ended by itself, empty: each receiver's
  // session is made again before a publish goes to it, and what the journal holds
  // goes to it again, before any connection reaches the broker.
  void brokerRestarted();
  // The broker ended by itself and is about to start again empty: on file at once that
  // the journal is to be handed to it, so that a stand-in that ends before the
  // hand-over is done hands it at its next start. New connections wait from now until
  // brokerRestarted() is done.
  void brokerDied();
  // After setJournalFolder(), before the broker's start: whether the journal holds
  // more than the broker's save at `savePath` — a hand-over that did not end (the
  // stand-in ended during it), or a save older than the journal's last write (the
  // broker ended unsaved). The save is then to be set aside
  // (Broker::discardSaveAtNextStart()), and start() hands the broker what the journal
  // holds before any connection reaches it. A new journal, or one damaged at this open,
  // never does. One damaged at an earlier open never does either: the save holds texts
  // it lost, and is kept; in those two cases start() hands the broker, beside its save,
  // what the journal took since the save was last whole (a hand-over cut short may then
  // hand its first texts twice).
  bool journalSupersedesSave(const std::string& savePath);
  // Keeps the journal in `folder` (a file named after the store's session tag),
  // taking up what it holds from an earlier run. Before start(); without it, what
  // waits is only what the broker itself saved.
  bool setJournalFolder(const std::string& folder);
  // The journal read by setJournalFolder() was damaged at this open: set aside, logged.
  bool journalDamagedAtThisOpen() const { return m_journal.damagedAtThisOpen(); }
  // The journal was found damaged at this open or an earlier one (a mark it keeps), so
  // it may lack texts for good: the broker's own save is then kept after a death
  // (Broker::keepSaveAfterDeath()) and brokerRestarted() hands again only what the
  // journal took since this run's start (or since the save was last whole, see
  // journalSupersedesSave()). That save still holds what receivers took from it since
  // it was written: brokerRestarted() first takes that off each receiver's session
  // again (the front keeps, for this run, what each receiver took that the save held).
  bool journalDamagedAtSomeOpen() const { return m_journal.damagedAtSomeOpen(); }
  // The user and password the front logs in to the broker with (none: anonymous).
  void setBrokerLogin(std::string user, std::string password);

  // --- IM logins ------------------------------------------------------------------------
  // A new login for the user (replacing the account's earlier one): identification =
  // prefix + account, session id from a cryptographic random source.
  ImLogin createLogin(const std::string& userId, const std::string& account);
  std::optional<ImLogin> loginFor(const std::string& identification) const;
  void endLogin(const std::string& identification);
  const std::string& prefix() const { return m_prefix; }
  // The identification of a platform user's chat account.
  std::string identificationOf(const std::string& userId) const { return m_prefix + kImAccountPrefix + userId; }
  // The platform user of an identification; nullopt when it names no user.
  std::optional<std::string> userIdOf(const std::string& identification);
  // The client id of the identification's persistent session at the broker.
  std::string brokerClientId(const std::string& identification) const { return m_sessionTag + identification; }

  // --- Routing --------------------------------------------------------------------------
  // The user's groups: the group ids (`taskid`) of the classes the user has joined and
  // the chat ids ("1062" + id) of the temporary chat groups he is a member of.
  std::vector<std::string> groupsOf(const std::string& userId);
  // The user ids of a group's members (the reverse of groupsOf()).
  std::vector<std::string> membersOf(const std::string& group);
  // Brings the subscriptions of the user's live connections in line with groupsOf()
  // and returns once the broker has taken them (or after two seconds): a text sent to
  // a group right after someone joined it reaches him.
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
  // A hand-over of the journal ends after `deliveries` (0: never), unfinished, as when
  // the stand-in ends during it.
  void stopHandOverAfter(std::size_t deliveries) { m_handOverStopAfter = deliveries; }
  // After stop(): forgets all a process's end forgets (logins, sessions known, the
  // journal read) so that setJournalFolder() and start() begin as a new stand-in does.
  void forgetForRestart();

  // Connections that may wait for their CONNECT at once.
  static constexpr std::size_t kAwaitingConnectLimit = 256;

 private:
  struct Connection;
  struct Awaiting;
  // start() without the hand-over: the listener and the accepting thread.
  bool startListening(std::uint16_t port, std::uint16_t brokerPort);
  void acceptLoop();
  // Gives a connection whose CONNECT (`first`) has come a thread of its own.
  // `fromClient` holds what came after it.
  void admit(int fd, mqtt::Packet first, mqtt::FrameReader fromClient);
  void serve(const std::shared_ptr<Connection>& connection, const mqtt::Packet& first, mqtt::FrameReader& fromClient);
  std::uint8_t checkCredentials(const std::string& clientId, const std::optional<std::string>& username,
                                const std::optional<std::string>& password, std::string& userId);
  void wake(Connection& connection);
  // `clean`: a clean session (the front's own connections).
  std::string brokerConnect(const std::string& identification, std::uint16_t keepAlive, bool clean = false);
  std::shared_ptr<std::mutex> sessionLock(const std::string& identification);
  // Makes sure the persistent sessions of whoever `topic` (a publish of `me` that
  // passed the rules) reaches hold its subscription, before it goes on.
  // The identifications it reaches.
  std::vector<std::string> prepareReceivers(Connection& connection, const std::string& topic, const std::string& me);
  void ensureSession(Connection& connection, const std::string& identification, const std::string& userId,
                     const std::string& topic);
  // The subscriptions of the identity's persistent session: its own topic, its replay
  // topic and its groups'.
  std::vector<std::string> sessionTopics(const std::string& identification, const std::string& userId);
  // Connects to the broker as the identity's session, subscribes `topics` and leaves;
  // `slot` holds the socket meanwhile (for stop()).
  bool makeSession(int& slot, const std::string& identification, const std::vector<std::string>& topics);
  // A connection of the front's own to the broker on the replay socket (which stop()
  // ends), `connect` sent and accepted: its descriptor, or -1 (nothing left open).
  int openReplayConnection(const std::string& connect, mqtt::FrameReader& reader);
  // Ends it: DISCONNECT and the broker's end awaited when `ok`, then closed.
  void closeReplayConnection(int fd, bool ok, mqtt::FrameReader& reader);
  // Hands the broker again what the journal holds; false when it did not take it all.
  bool replayJournal();
  // The receiver acknowledged a text: in the journal, and kept in m_takenFromSave
  // while the journal is damaged at some open and the text is one the save held.
  void noteDelivered(const std::string& receiver, const std::string& topic, std::string_view payload);
  // A connection of `receiver` ended with these texts handed to its client and not
  // acknowledged: the client may have taken them (see m_mayHaveTaken).
  void noteMayHaveTaken(const std::string& receiver, const std::vector<std::pair<std::string, std::string>>& texts);
  // Whether a text the journal hands `receiver` again may be one its client took (then
  // it goes marked as handed again); counts that hand-over off.
  bool takeMayHaveTaken(const std::string& receiver, std::string_view topic, std::string_view payload);
  // After a death of the broker, which came back with the save it kept: acknowledges on
  // each receiver's session the texts at its start that the receiver had taken.
  void dropTakenFromSave();
  bool dropTakenFromSession(const std::string& receiver, std::map<std::string, std::size_t> counts,
                            std::size_t& dropped);
  // The journal's hand-over, begun on file and marked done once the broker took it all.
  void handOver();
  // The broker acknowledged the identification's publish `key`; whether `key` is one.
  void noteAcknowledged(const std::string& identification, std::string key);
  bool wasAcknowledged(const std::string& identification, const std::string& key);

  StandinStore& m_store;
  std::string m_prefix;
  mutable std::mutex m_mutex;
  std::condition_variable m_refreshed;  // a connection's refresh was taken, or it ended
  int m_listener = -1;
  int m_acceptWake = -1;  // an eventfd that ends the accepting thread's wait
  std::uint16_t m_port = 0;
  std::unique_ptr<kit::net::PortHold> m_portHold;  // from the first start on
  std::uint16_t m_brokerPort = 0;
  std::string m_brokerUser;
  std::string m_brokerPassword;
  std::string m_sessionTag;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptThread;
  std::list<std::shared_ptr<Connection>> m_connections;
  std::map<std::string, ImLogin> m_logins;  // by identification
  std::map<std::string, std::uint8_t> m_forcedCodes;
  // By identification: the topics its persistent session holds, as far as this run
  // knows (made or resumed by this front), and the lock that keeps one front
  // connection at a time on that session while it is made.
  std::map<std::string, std::set<std::string>> m_sessionTopics;
  std::map<std::string, std::shared_ptr<std::mutex>> m_sessionLocks;
  // By identification: the latest QoS 1 publishes the broker acknowledged (packet
  // identifier and bytes), so that one the client sends again, marked as a duplicate,
  // because the acknowledgement did not reach it (a lost connection, a restart of the
  // front) is acknowledged here and not routed a second time.
  std::map<std::string, std::deque<std::string>> m_acknowledgedPublishes;
  std::atomic<std::size_t> m_refusedPublishes{0};
  ImJournal m_journal;
  // While the journal is damaged at some open: by receiver, the texts (topic and
  // payload digest) it took that the broker's kept save holds (none of the journal's
  // waitingSaveMayLack()), and how many of each — what that save still hands it after a
  // death. Forgotten at a restart, when the broker saves what it holds as it stops.
  std::map<std::string, std::map<std::string, std::size_t>> m_takenFromSave;
  // By receiver: the texts (topic and payload digest) that may come again that its
  // client may have taken, and how many of each: handed to it and not acknowledged
  // when a connection ended, or waiting in the journal at this start (nothing tells
  // what was handed before it). Only these go marked as handed again, whether the
  // broker hands them again (from its save, under new identifiers) or the journal
  // does; a text the client was never handed comes as a new one, even when one alike
  // was taken before.
  std::map<std::string, std::map<std::string, std::size_t>> m_mayHaveTaken;
  // Held by brokerRestarted() while the journal is handed again; connections reach
  // the broker only outside it.
  std::shared_mutex m_replayMutex;
  int m_replaySocket = -1;  // under m_mutex
  bool m_handAtStart = false;  // journalSupersedesSave() held
  // Under m_mutex: from brokerDied() (or brokerRestarted()'s start) to brokerRestarted()'s
  // end; new connections wait meanwhile before they reach the broker.
  bool m_brokerRestarting = false;
  std::atomic<std::size_t> m_handOverStopAfter{0};
};

}  // namespace standin
