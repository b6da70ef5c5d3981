#pragma once
// The shared work list of OCR services on several computers, kept in Redis: every
// queued image is one entry of a stream, added once however many services see the
// image, and the services read the stream as one consumer group, so that each entry
// goes to one service. An entry whose service stopped renewing it (killed, or its
// computer gone) is taken over by another service once it has been idle for the lease.
//
// Keys, all under one prefix (one work list per watch folder):
//   <prefix>:stream             the entries, fields "user" and "image"
//   <prefix>:image:<user>/<img> the entry id of an image on the list (added once)
//   <prefix>:users              per user, how many of their images are on the list
// A user has at most as many images on the list as the group has services (and one
// more), so that one user's long batch does not hold back the images other users queue
// after it: the list is read in the order the images were added.
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct redisReply;

namespace folvex::ocr_program {

// Redis cannot be reached or refused a command; the text says which server and why.
class RedisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the Redis server listens: "redis://HOST[:PORT]" (port 6379 unless given; an
// IPv6 address in brackets) or "unix:PATH".
struct RedisAddress {
  std::string host;  // empty for a unix socket
  int port = 6379;
  std::string socketPath;  // empty for TCP
};

// The address of a Redis URL; throws std::invalid_argument naming the URL and the form.
RedisAddress ParseRedisUrl(const std::string& url);

// An image given to this service to work on.
struct WorkItem {
  std::string entryId;
  std::string user;   // the queue folder's name
  std::string image;  // the image's name in it
  // How often services were given it: more than once when services that had it stopped
  // (an image that kills every service that reads it comes back again and again).
  long long deliveries = 1;
};

class RedisWorkQueue {
 public:
  // Connects at the first command; consumer names this service in the group (it must
  // differ between running services). Nothing here throws but RedisError.
  RedisWorkQueue(RedisAddress address, std::string prefix, std::string consumer);
  ~RedisWorkQueue();
  RedisWorkQueue(const RedisWorkQueue&) = delete;
  RedisWorkQueue& operator=(const RedisWorkQueue&) = delete;

  // Puts the images of one queue folder on the list, those not on it yet, in the order
  // given, as far as the user's share of the list allows; how many were added.
  int Offer(const std::string& user, const std::vector<std::string>& images);
  // The next image for this service: first one whose service has not renewed it for
  // the lease, then one nobody has had; none when the list has nothing for it.
  std::optional<WorkItem> Next(std::chrono::milliseconds lease);
  // Takes over at once the entry of an image whose claim lapsed (its service is known to
  // be gone), rather than after the lease; none when the image has no entry being worked
  // on.
  std::optional<WorkItem> TakeOver(const std::string& user, const std::string& image);
  // Tells the group this service still works on the item (resets its idle time); false
  // when another service has taken it over meanwhile.
  bool Renew(const WorkItem& item);
  // Takes the item off the list: delivered, kept as failed, or gone from its folder.
  // An image still in its folder afterwards is offered again by the next poll.
  void Done(const WorkItem& item);
  // Removes from the group the services that hold nothing and were not seen for the
  // lease (their names would pile up over restarts).
  void ForgetIdleServices(std::chrono::milliseconds lease);

 private:
  struct Connection;
  struct FreeReply {
    void operator()(redisReply* reply) const;
  };
  using Reply = std::unique_ptr<redisReply, FreeReply>;

  Connection& Connected();
  // Runs one command and gives its reply; throws RedisError for an error reply or a
  // lost connection (dropped, so that the next command connects again).
  Reply Command(const std::vector<std::string>& args, bool groupMadeAgain = false);
  std::vector<std::string> Keys() const;  // the stream and the users' counts
  std::string Marker(const std::string& user, const std::string& image) const;

  RedisAddress address_;
  std::string prefix_;
  std::string consumer_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace folvex::ocr_program
