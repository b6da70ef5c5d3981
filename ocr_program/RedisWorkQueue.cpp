#include "ocr_program/RedisWorkQueue.h"

#include <hiredis/hiredis.h>
#include <signal.h>

#include <string_view>

namespace folvex::ocr_program {

namespace {

constexpr const char* kGroup = "services";

// Adds the images of one user not on the list yet, within the user's share: as many
// entries as the group has services, and one more (the group has no service before the
// first read). A marker whose entry is gone from the stream (removed by hand) gets a
// new entry, so that its image never waits for ever.
// KEYS: stream, users, marker of each image; ARGV: group, user, each image.
constexpr const char* kOfferScript = R"lua(
local stream, users, group, user = KEYS[1], KEYS[2], ARGV[1], ARGV[2]
local services = redis.pcall('XINFO', 'CONSUMERS', stream, group)
local share = 1
if type(services) == 'table' and services.err == nil then share = #services + 1 end
local listed = tonumber(redis.call('HGET', users, user) or '0')
local added = 0
for i = 3, #KEYS do
  local id = redis.call('GET', KEYS[i])
  if not id then
    if listed >= share then break end
    id = redis.call('XADD', stream, '*', 'user', user, 'image', ARGV[i])
    redis.call('SET', KEYS[i], id)
    listed = listed + 1
    added = added + 1
  elseif #redis.call('XRANGE', stream, id, id) == 0 then
    redis.call('SET', KEYS[i], redis.call('XADD', stream, '*', 'user', user, 'image', ARGV[i]))
  end
end
if added > 0 then redis.call('HSET', users, user, listed) end
return added
)lua";

// Takes an entry off the list once: a second call for the same entry (two services
// that both had it) finds the marker gone or renewed and counts nothing.
// KEYS: stream, users, marker; ARGV: group, entry id, user.
constexpr const char* kDoneScript = R"lua(
redis.call('XACK', KEYS[1], ARGV[1], ARGV[2])
redis.call('XDEL', KEYS[1], ARGV[2])
if redis.call('GET', KEYS[3]) == ARGV[2] then
  redis.call('DEL', KEYS[3])
  if redis.call('HINCRBY', KEYS[2], ARGV[3], -1) <= 0 then redis.call('HDEL', KEYS[2], ARGV[3]) end
end
return 0
)lua";

// Gives this service the entry of an image, given out before to another: the id and how
// often it was given out; nil when the image has no entry or its entry was never read.
// KEYS: stream, marker; ARGV: group, consumer.
constexpr const char* kTakeOverScript = R"lua(
local id = redis.call('GET', KEYS[2])
if not id or #redis.call('XCLAIM', KEYS[1], ARGV[1], ARGV[2], 0, id) == 0 then return nil end
return {id, redis.call('XPENDING', KEYS[1], ARGV[1], id, id, 1)[1][4]}
)lua";

// Resets the idle time of an entry this service holds; 0 when another holds it now.
// KEYS: stream; ARGV: group, consumer, entry id.
constexpr const char* kRenewScript = R"lua(
local pending = redis.call('XPENDING', KEYS[1], ARGV[1], ARGV[3], ARGV[3], 1)
if #pending == 0 or pending[1][2] ~= ARGV[2] then return 0 end
redis.call('XCLAIM', KEYS[1], ARGV[1], ARGV[2], 0, ARGV[3], 'JUSTID')
return 1
)lua";

// Removes the services that hold nothing and were idle longer than the lease, in one
// step: a service that reads an entry meanwhile is not removed with it.
// KEYS: stream; ARGV: group, lease in milliseconds, this service.
constexpr const char* kForgetScript = R"lua(
local removed = 0
for _, service in ipairs(redis.call('XINFO', 'CONSUMERS', KEYS[1], ARGV[1])) do
  local field = {}
  for i = 1, #service, 2 do field[service[i]] = service[i + 1] end
  if field['pending'] == 0 and field['idle'] > tonumber(ARGV[2]) and field['name'] ~= ARGV[3] then
    redis.call('XGROUP', 'DELCONSUMER', KEYS[1], ARGV[1], field['name'])
    removed = removed + 1
  end
end
return removed
)lua";

std::string Describe(const RedisAddress& address) {
  if (!address.socketPath.empty()) return "unix:" + address.socketPath;
  const bool v6 = address.host.find(':') != std::string::npos;
  return "redis://" + (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

std::string Text(const redisReply* reply) {
  return reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS)
             ? std::string(reply->str, reply->len)
             : std::string();
}

// An entry as the stream gives it: [id, [field, value, ...]]; none for a deleted one
// (nil, or its fields nil).
std::optional<WorkItem> ItemOf(const redisReply* entry) {
  if (!entry || entry->type != REDIS_REPLY_ARRAY || entry->elements < 1) return std::nullopt;
  WorkItem item;
  item.entryId = Text(entry->element[0]);
  const redisReply* fields = entry->elements >= 2 ? entry->element[1] : nullptr;
  if (!fields || fields->type != REDIS_REPLY_ARRAY) return item;
  for (size_t i = 0; i + 1 < fields->elements; i += 2) {
    const std::string name = Text(fields->element[i]);
    if (name == "user") item.user = Text(fields->element[i + 1]);
    if (name == "image") item.image = Text(fields->element[i + 1]);
  }
  return item;
}

}  // namespace

RedisAddress ParseRedisUrl(const std::string& url) {
  const auto wrong = [&url](const std::string& why) {
    return std::invalid_argument("the Redis URL '" + url + "' " + why + " (give redis://HOST[:PORT] or unix:PATH)");
  };
  RedisAddress address;
  if (url.rfind("unix:", 0) == 0) {
    std::string path = url.substr(5);
    if (path.rfind("//", 0) == 0) path = path.substr(2);  // unix:///run/redis.sock
    if (path.empty()) throw wrong("names no socket");
    address.socketPath = path;
    return address;
  }
  if (url.rfind("redis://", 0) != 0) throw wrong("is neither redis:// nor unix:");
  std::string rest = url.substr(8);
  // A password on a command line is seen by every user of the computer, and the URL
  // goes into error messages: refused, without repeating it.
  if (rest.find('@') != std::string::npos)
    throw std::invalid_argument(
        "a Redis URL with a login is not taken on the command line (give redis://HOST[:PORT] "
        "or unix:PATH, and protect the server by its network or socket rights)");
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find('/') != std::string::npos) throw wrong("has a path");
  std::string port;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) throw wrong("has an unclosed [");
    address.host = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') throw wrong("has text after the address");
    if (!rest.empty()) port = rest.substr(1);
    if (rest == ":") throw wrong("has an empty port");
  } else {
    const size_t colon = rest.find(':');
    address.host = rest.substr(0, colon);
    if (colon != std::string::npos) {
      port = rest.substr(colon + 1);
      if (port.empty()) throw wrong("has an empty port");
    }
  }
  if (address.host.empty()) throw wrong("names no host");
  if (!port.empty()) {
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) throw wrong("has a wrong port");
    address.port = std::stoi(port);
    if (address.port < 1 || address.port > 65535) throw wrong("has a wrong port");
  }
  return address;
}

struct RedisWorkQueue::Connection {
  redisContext* context = nullptr;
  ~Connection() {
    if (context) redisFree(context);
  }
};

void RedisWorkQueue::FreeReply::operator()(redisReply* reply) const { freeReplyObject(reply); }

RedisWorkQueue::RedisWorkQueue(RedisAddress address, std::string prefix, std::string consumer)
    : address_(std::move(address)), prefix_(std::move(prefix)), consumer_(std::move(consumer)) {
  // hiredis writes to its socket with write(2): a server that went away must be an
  // error of the command, not a SIGPIPE that ends the process.
  signal(SIGPIPE, SIG_IGN);  // cannot fail: the signal exists
}

RedisWorkQueue::~RedisWorkQueue() = default;

RedisWorkQueue::Connection& RedisWorkQueue::Connected() {
  if (connection_) return *connection_;
  const timeval connectTimeout{2, 0};
  const timeval commandTimeout{5, 0};
  auto connection = std::make_unique<Connection>();
  connection->context = address_.socketPath.empty()
                            ? redisConnectWithTimeout(address_.host.c_str(), address_.port, connectTimeout)
                            : redisConnectUnixWithTimeout(address_.socketPath.c_str(), connectTimeout);
  if (!connection->context) throw RedisError(Describe(address_) + ": out of memory");
  if (connection->context->err) throw RedisError(Describe(address_) + ": " + connection->context->errstr);
  redisSetTimeout(connection->context, commandTimeout);
  connection_ = std::move(connection);
  try {
    Command({"XGROUP", "CREATE", prefix_ + ":stream", kGroup, "0", "MKSTREAM"});
  } catch (const RedisError& e) {
    if (std::string_view(e.what()).find("BUSYGROUP") == std::string_view::npos) throw;
  }
  return *connection_;
}

RedisWorkQueue::Reply RedisWorkQueue::Command(const std::vector<std::string>& args, bool groupMadeAgain) {
  redisContext* context = Connected().context;
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const std::string& arg : args) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  Reply reply(
      static_cast<redisReply*>(redisCommandArgv(context, static_cast<int>(args.size()), argv.data(), lengths.data())));
  if (!reply) {
    const std::string why = context->errstr[0] ? context->errstr : "no answer";
    connection_.reset();
    throw RedisError(Describe(address_) + ": " + why);
  }
  if (reply->type == REDIS_REPLY_ERROR) {
    const std::string why(reply->str, reply->len);
    // The server lost its data (restarted without saving, flushed): connecting again
    // makes the group again, and the command is run once more.
    if (why.rfind("NOGROUP", 0) == 0 && !groupMadeAgain) {
      connection_.reset();
      return Command(args, true);
    }
    throw RedisError(Describe(address_) + " refused " + args[0] + ": " + why);
  }
  return reply;
}

std::vector<std::string> RedisWorkQueue::Keys() const { return {prefix_ + ":stream", prefix_ + ":users"}; }

std::string RedisWorkQueue::Marker(const std::string& user, const std::string& image) const {
  return prefix_ + ":image:" + user + "/" + image;
}

int RedisWorkQueue::Offer(const std::string& user, const std::vector<std::string>& images) {
  if (images.empty()) return 0;
  std::vector<std::string> args = {"EVAL", kOfferScript, std::to_string(2 + images.size())};
  for (const std::string& key : Keys()) args.push_back(key);
  for (const std::string& image : images) args.push_back(Marker(user, image));
  args.push_back(kGroup);
  args.push_back(user);
  for (const std::string& image : images) args.push_back(image);
  return static_cast<int>(Command(args)->integer);
}

std::optional<WorkItem> RedisWorkQueue::Next(std::chrono::milliseconds lease) {
  const std::string stream = prefix_ + ":stream";
  for (;;) {
    // An entry of a service that stopped renewing it: [cursor, [entry...], (deleted ids)].
    const Reply stuck =
        Command({"XAUTOCLAIM", stream, kGroup, consumer_, std::to_string(lease.count()), "0-0", "COUNT", "1"});
    const redisReply* entries = stuck->elements >= 2 ? stuck->element[1] : nullptr;
    std::optional<WorkItem> item;
    if (entries && entries->type == REDIS_REPLY_ARRAY && entries->elements > 0) item = ItemOf(entries->element[0]);
    if (item) {
      // [[id, service, idle, deliveries]]
      const Reply pending = Command({"XPENDING", stream, kGroup, item->entryId, item->entryId, "1"});
      if (pending->elements == 1 && pending->element[0]->elements >= 4)
        item->deliveries = pending->element[0]->element[3]->integer;
    }
    if (!item) {
      // A new entry: [[stream, [entry]]], or nil when none.
      const Reply fresh = Command({"XREADGROUP", "GROUP", kGroup, consumer_, "COUNT", "1", "STREAMS", stream, ">"});
      if (fresh->type != REDIS_REPLY_ARRAY || fresh->elements == 0) return std::nullopt;
      const redisReply* read = fresh->element[0];
      if (read->elements < 2 || read->element[1]->elements == 0) return std::nullopt;
      item = ItemOf(read->element[1]->element[0]);
      if (!item) return std::nullopt;
    }
    if (!item->user.empty() && !item->image.empty()) return item;
    Done(*item);  // an entry not written by a service: it names no image
  }
}

std::optional<WorkItem> RedisWorkQueue::TakeOver(const std::string& user, const std::string& image) {
  const Reply taken =
      Command({"EVAL", kTakeOverScript, "2", prefix_ + ":stream", Marker(user, image), kGroup, consumer_});
  if (taken->type != REDIS_REPLY_ARRAY || taken->elements < 2) return std::nullopt;
  return WorkItem{Text(taken->element[0]), user, image, taken->element[1]->integer};
}

bool RedisWorkQueue::Renew(const WorkItem& item) {
  return Command({"EVAL", kRenewScript, "1", prefix_ + ":stream", kGroup, consumer_, item.entryId})->integer == 1;
}

void RedisWorkQueue::Done(const WorkItem& item) {
  const std::vector<std::string> keys = Keys();
  Command({"EVAL", kDoneScript, "3", keys[0], keys[1], Marker(item.user, item.image), kGroup, item.entryId, item.user});
}

void RedisWorkQueue::ForgetIdleServices(std::chrono::milliseconds lease) {
  Command({"EVAL", kForgetScript, "1", prefix_ + ":stream", kGroup, std::to_string(lease.count()), consumer_});
}

}  // namespace folvex::ocr_program
