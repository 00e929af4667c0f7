// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "online/client.h"
#include "online/client_internal.h"

#include <gtest/gtest.h>

#include "fake_online.h"
#include "platform/http.h"
#include "base/error_test_support.h"

namespace skid::online {
namespace {

using namespace std::chrono_literals;
using fake::Fault;
using fake::FakeOnline;

const std::string token = "s3cret-t\xc3\xb6ken";

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service = FakeOnline::start();
    ASSERT_TRUE(service);
    service->acceptToken(token);
    client = Client{service->url(), token};
  }

  Fault answer(int status, std::string body, std::string type = "application/json") {
    Fault f;
    f.status = status;
    f.body = std::move(body);
    f.contentType = std::move(type);
    return f;
  }

  std::unique_ptr<FakeOnline> service;
  Client client;
};

// Every operation of the client, returning only its error.
struct Operation {
  const char* name;
  const char* path;
  std::function<Error(const Client&, const Context&)> run;
};
const Operation operations[] = {
    {"Session", "/api/launcher/session",
     [](const Client& c, const Context& ctx) { auto r = c.Session(ctx); return r ? Error() : r.error(); }},
    {"LaunchOptions", "/api/launcher/launch-options",
     [](const Client& c, const Context& ctx) { auto r = c.LaunchOptions(ctx); return r ? Error() : r.error(); }},
    {"LaunchCode", "/api/launcher/launch-codes",
     [](const Client& c, const Context& ctx) { auto r = c.LaunchCode(ctx, 11, 7); return r ? Error() : r.error(); }},
};

TEST_F(ClientTest, AnswersBecomeErrors) {
  struct Case {
    const char* name;
    Fault fault;
    std::string text;
    bool signedOut, offline;
    int apiStatus;  // 0: not an APIError
  } cases[] = {
      {"401 with a message", answer(401, R"({"message":"token expired"})"), "signed out of Skid Online", true, false, 0},
      {"401 without a body", answer(401, ""), "signed out of Skid Online", true, false, 0},
      {"403 with a message", answer(403, R"({"message":"That Game Account is banned."})"),
       "That Game Account is banned.", false, false, 403},
      {"403 with the key in another case", answer(403, R"({"MESSAGE":"shouted"})"), "shouted", false, false, 403},
      {"403 with an empty message", answer(403, R"({"message":""})"), "Skid Online answered HTTP 403", false, false,
       403},
      {"403 with a message that isn't text", answer(403, R"({"message":5})"), "Skid Online answered HTTP 403", false,
       false, 403},
      {"403 in plain text", answer(403, "Forbidden", "text/plain"), "Skid Online answered HTTP 403", false, false, 403},
      {"403 with text after the JSON", answer(403, R"({"message":"m"} x)"), "m", false, false, 403},
      {"403 with invalid UTF-8", answer(403, "{\"message\":\"bad \xff byte\"}"), "bad \xef\xbf\xbd byte", false, false,
       403},
      {"404", answer(404, "<h1>Not Found</h1>", "text/html"), "Skid Online answered HTTP 404", false, false, 404},
      {"500", answer(500, R"({"message":"database down"})"), "database down", false, true, 500},
      {"503 in plain text", answer(503, "Service Unavailable", "text/plain"), "Skid Online answered HTTP 503", false,
       true, 503},
      {"204 where JSON is due", answer(204, ""), "unexpected end of JSON input", false, false, 0},
      {"200 with blanks only", answer(200, " \n"), "unexpected end of JSON input", false, false, 0},
  };
  for (const auto& op : operations) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(op.name) + ": " + c.name);
      service->setFault(op.path, c.fault);
      Error err = op.run(client, Context::Background());
      ASSERT_TRUE(err);
      EXPECT_THAT(err, ErrorIs(c.text));
      EXPECT_EQ(is(err, ErrSignedOut), c.signedOut);
      EXPECT_EQ(IsOffline(err), c.offline);
      const auto* api = as<APIError>(err);
      EXPECT_EQ(api ? api->Status : 0, c.apiStatus);
      // Wrapped, the error keeps its meaning.
      Error wrapped = errorf("state: %w", err);
      EXPECT_EQ(is(wrapped, ErrSignedOut), c.signedOut);
      EXPECT_EQ(IsOffline(wrapped), c.offline);
    }
  }
}

TEST_F(ClientTest, BadJSONIsAnErrorNotACrash) {
  const char* bodies[] = {
      "not json",
      R"({"user": "ann"})",
      R"({"user": {"id": "1"}})",
      R"([1, 2])",
      R"({"user": {"id": 1)",
      R"({"user": {"id": 99999999999999999999}})",
      "\"\xff\"",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    service->setFault("/api/launcher/session", answer(200, body));
    auto user = client.Session(Context::Background());
    ASSERT_FALSE(user);
    EXPECT_FALSE(IsOffline(user.error()));
    EXPECT_FALSE(is(user.error(), ErrSignedOut));
  }
}

// Real answers are a few KB: one past 1 MiB is refused, one of exactly
// 1 MiB still read.
TEST_F(ClientTest, AnswersAreCappedAtOneMiB) {
  const std::string head = R"({"user":{"id":6,"name":")", tail = "\"}}";
  for (size_t size : {maxAnswer, maxAnswer + 1}) {
    SCOPED_TRACE(size);
    service->setFault("/api/launcher/session", answer(200, head + std::string(size - head.size() - tail.size(), 'x') + tail));
    auto user = client.Session(Context::Background());
    if (size == maxAnswer) {
      ASSERT_THAT(user, IsOk());
      EXPECT_EQ(user->ID, 6);
    } else {
      ASSERT_FALSE(user);
      EXPECT_THAT(user, ErrorIs(::testing::HasSubstr("is larger than 1048576 bytes")));
    }
  }
}

TEST_F(ClientTest, DecodesTheServiceRecords) {
  service->setUser({{"ID", 5}, {"username", "ann"}, {"Name", "Ann Lee"}, {"avatar", "a.png"}, {"extra", true}});
  auto user = client.Session(Context::Background());
  ASSERT_THAT(user, IsOk());
  EXPECT_EQ(*user, (User{5, "ann", "Ann Lee", "a.png"}));
  // Bytes that aren't UTF-8 are read as U+FFFD, not a failure of the call.
  service->setFault("/api/launcher/session", answer(200, "{\"user\":{\"id\":6,\"name\":\"Zo\xeb\"}} trailing"));
  user = client.Session(Context::Background());
  ASSERT_THAT(user, IsOk());
  EXPECT_EQ(*user, (User{6, "", "Zo\xef\xbf\xbd", ""}));
  service->setFault("/api/launcher/session", Fault{});

  struct Case {
    const char* name;
    nlohmann::json answer;
    std::vector<GameAccount> accounts;
    std::vector<Event> events;
    std::optional<std::int64_t> defaultEvent;
  } cases[] = {
      {"everything",
       {{"game_accounts", {{{"id", 11}, {"username", "Ann"}}}},
        {"events", {{{"id", 7}, {"name", "Cup"}, {"starts_on", "2025-06-01T18:00:00Z"}, {"ends_on", "2025-06-02"}}}},
        {"default_event_id", 7}},
       {{11, "Ann"}},
       {{7, "Cup", "2025-06-01T18:00:00Z", "2025-06-02"}},
       7},
      {"default missing", {{"game_accounts", nlohmann::json::array()}}, {}, {}, std::nullopt},
      {"default null", {{"default_event_id", nullptr}, {"events", nullptr}}, {}, {}, std::nullopt},
      {"default 0 is present", {{"default_event_id", 0}}, {}, {}, 0},
      {"keys in another case", {{"Game_Accounts", {{{"ID", 3}, {"USERNAME", "x"}}}}, {"DEFAULT_EVENT_ID", 4}},
       {{3, "x"}}, {}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service->setOptions(c.answer);
    auto options = client.LaunchOptions(Context::Background());
    ASSERT_THAT(options, IsOk());
    EXPECT_EQ(options->GameAccounts.value_or(std::vector<GameAccount>{}), c.accounts);
    EXPECT_EQ(options->Events.value_or(std::vector<Event>{}), c.events);
    EXPECT_EQ(options->DefaultEventID, c.defaultEvent);
  }
}

TEST_F(ClientTest, RequestHeadersAndBodies) {
  ASSERT_TRUE(client.Session(Context::Background()));
  auto code = client.LaunchCode(Context::Background(), 11, 0);
  ASSERT_THAT(code, IsOk());
  EXPECT_FALSE(code->empty());
  ASSERT_TRUE(client.LaunchCode(Context::Background(), 12, 8));
  Client anonymous{service->url(), ""};
  EXPECT_TRUE(is(anonymous.Session(Context::Background()).error(), ErrSignedOut));

  auto seen = service->requests();
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& s : seen) {
    SCOPED_TRACE(s.method + " " + s.path);
    EXPECT_EQ(s.accept, "application/json");
    EXPECT_EQ(s.contentType, "application/json") << "on GET requests too";
  }
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].authorization, "Bearer " + token);
  EXPECT_EQ(seen[0].body, "");
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, R"({"game_account_id":11})") << "no event_id for Event 0";
  EXPECT_EQ(seen[2].body, R"({"event_id":8,"game_account_id":12})");
  EXPECT_EQ(seen[3].authorization, "") << "an empty token sends no Authorization header";
}

TEST_F(ClientTest, UnreachableSlowAndCancelledAreOffline) {
  // A port that was just free: nothing listens there.
  int closedPort = FakeOnline::start()->port();

  Fault slow;
  slow.delay = 3s;
  service->setFault("/api/launcher/session", slow);
  ScopedRequestLimit limit(300ms);

  struct Case {
    const char* name;
    std::string site;
    std::function<std::pair<Context, CancelFunc>()> ctx;
    bool deadline, canceled;
  } cases[] = {
      {"connection refused", "http://127.0.0.1:" + std::to_string(closedPort),
       [] { return WithCancel(Context::Background()); }, false, false},
      {"past the request limit", service->url(), [] { return WithCancel(Context::Background()); }, true, false},
      {"past the caller's deadline", service->url(), [] { return WithTimeout(Context::Background(), 100ms); }, true,
       false},
      {"cancelled by the caller", service->url(),
       [] {
         auto [ctx, cancel] = WithCancel(Context::Background());
         std::thread([cancel] {
           std::this_thread::sleep_for(100ms);
           cancel();
         }).detach();
         return std::pair{ctx, cancel};
       },
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [ctx, cancel] = c.ctx();
    const auto start = Clock::now();
    auto user = Client{c.site, token}.Session(ctx);
    cancel();
    ASSERT_FALSE(user);
    const Error& err = user.error();
    EXPECT_LT(Clock::now() - start, 2s) << "the exchange must end at its limit";
    EXPECT_TRUE(IsOffline(err)) << err.text();
    EXPECT_TRUE(http::isTransportError(err));
    EXPECT_EQ(isDeadline(err), c.deadline) << err.text();
    EXPECT_EQ(isCanceled(err), c.canceled) << err.text();
    EXPECT_NE(err.text().find(c.site + "/api/launcher/session"), std::string::npos) << "names the address";
    EXPECT_EQ(err.text().find(token), std::string::npos) << "never the token";
  }
}

TEST(Pick, FallsBackToTheFirstAccountAndTheDefaultEvent) {
  const std::vector<GameAccount> accounts = {{11, "Ann"}, {12, "AnnAlt"}};
  const std::vector<Event> events = {{7, "Cup", "", ""}, {8, "Sprint", "", ""}};
  struct Case {
    const char* name;
    Options options;
    std::int64_t account, event;
    std::int64_t wantAccount, wantEvent;
  } cases[] = {
      {"both wanted ones listed", {accounts, events, 7}, 12, 8, 12, 8},
      {"account not listed", {accounts, events, 7}, 99, 8, 11, 8},
      {"no account wanted", {accounts, events, 7}, 0, 0, 11, 7},
      {"no accounts", {{}, events, 7}, 12, 8, 0, 8},
      {"event not listed", {accounts, events, 7}, 11, 42, 11, 7},
      {"event not listed, no default", {accounts, events, std::nullopt}, 11, 42, 11, 0},
      {"default taken even when unlisted", {accounts, {}, 7}, 11, 0, 11, 7},
      {"default 0", {accounts, events, 0}, 11, 0, 11, 0},
      {"negative wanted numbers", {accounts, events, std::nullopt}, -1, -1, 11, 0},
  };
  for (const auto& c : cases) {
    auto [account, event] = c.options.Pick(c.account, c.event);
    EXPECT_EQ(account, c.wantAccount) << c.name;
    EXPECT_EQ(event, c.wantEvent) << c.name;
  }
}

TEST(Records, EncodeWithTheServiceKeys) {
  EXPECT_EQ(encodeJSON(Json(User{1, "ann", "Ann", "a.png"})), R"({"id":1,"username":"ann","name":"Ann","avatar":"a.png"})");
  EXPECT_EQ(encodeJSON(Json(GameAccount{11, "Ann"})), R"({"id":11,"username":"Ann"})");
  EXPECT_EQ(encodeJSON(Json(Event{7, "Cup", "2025-06-01", "2025-06-02"})),
            R"({"id":7,"name":"Cup","starts_on":"2025-06-01","ends_on":"2025-06-02"})");
}

}  // namespace
}  // namespace skid::online
