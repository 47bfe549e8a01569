// The sign-in request against the fake service on loopback.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/login/AuthClient.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Processes.h"

namespace ratedesk {
namespace {

using test::FakeAuth;

// One canned reply and the state signIn must make of it. The name goes only into the failure
// trace, so that a failing row can be told from the others.
struct ReplyCase {
    const char* name;
    int httpStatus;
    const char* body;
    SignInState expected;
};

// A 2xx reply is decided by the truth of data.status, whatever its JSON type. Strings have their
// own rule: "", "0" and "false" in small or capital letters count as false, while other words such
// as "yes" count as true. An array or object is true once it holds something, so [0] is accepted
// though its one item is zero. A null status is present and therefore Rejected, whereas a missing
// status, or data that is not an object, is UnreadableReply.
const ReplyCase replyCases[] = {
    {"true", 200, R"({"data": {"status": true}})", SignInState::Accepted},
    {"one", 200, R"({"data": {"status": 1}})", SignInState::Accepted},
    {"fraction", 200, R"({"data": {"status": 0.5}})", SignInState::Accepted},
    {"word", 200, R"({"data": {"status": "yes"}})", SignInState::Accepted},
    {"array", 200, R"({"data": {"status": [0]}})", SignInState::Accepted},
    {"object", 200, R"({"data": {"status": {"id": 7}}, "extra": 1})", SignInState::Accepted},
    {"created", 201, R"({"data": {"status": true}})", SignInState::Accepted},
    {"false", 200, R"({"data": {"status": false}})", SignInState::Rejected},
    {"zero", 200, R"({"data": {"status": 0}})", SignInState::Rejected},
    {"zeroFloat", 200, R"({"data": {"status": 0.0}})", SignInState::Rejected},
    {"emptyString", 200, R"({"data": {"status": ""}})", SignInState::Rejected},
    {"falseInWords", 200, R"({"data": {"status": "false"}})", SignInState::Rejected},
    {"falseInCapitals", 200, R"({"data": {"status": "FALSE"}})", SignInState::Rejected},
    {"zeroInWords", 200, R"({"data": {"status": "0"}})", SignInState::Rejected},
    {"trueInWords", 200, R"({"data": {"status": "true"}})", SignInState::Accepted},
    {"null", 200, R"({"data": {"status": null}})", SignInState::Rejected},
    {"emptyArray", 200, R"({"data": {"status": []}})", SignInState::Rejected},
    {"emptyObject", 200, R"({"data": {"status": {}}})", SignInState::Rejected},
    {"noStatus", 200, R"({"data": {"state": true}})", SignInState::UnreadableReply},
    {"noData", 200, R"({"status": true})", SignInState::UnreadableReply},
    {"dataNotObject", 200, R"({"data": [true]})", SignInState::UnreadableReply},
    {"topLevelArray", 200, R"([{"data": {"status": true}}])", SignInState::UnreadableReply},
    {"notJson", 200, "<html>welcome</html>", SignInState::UnreadableReply},
    {"emptyBody", 200, "", SignInState::UnreadableReply},
    // A failing service is never an accepted login, whatever its body says.
    {"serverError", 500, R"({"data": {"status": true}})", SignInState::ServiceError},
    {"redirect", 302, R"({"data": {"status": true}})", SignInState::ServiceError},
};

// One service answers all the rows. Its reply is swapped before each sign-in, so a row must set
// its reply first or it would be judged by the answer of the row before.
TEST(SignInReply, A2xxDataStatusDecidesByItsTruthAnythingElseIsUndecided) {
    FakeAuth service;
    for (const ReplyCase& c : replyCases) {
        SCOPED_TRACE(c.name);
        service.reply(c.httpStatus, c.body);
        const SignInResult result = signIn(service.baseUrl(), "ann@example.com", "pw");
        EXPECT_EQ(result.state, c.expected);
        EXPECT_EQ(result.accepted(), c.expected == SignInState::Accepted);
        // The user is told why whenever the service could not decide.
        const bool decided =
            c.expected == SignInState::Accepted || c.expected == SignInState::Rejected;
        // A refusal is a decision too: the "false" row expects an empty problem, while "redirect"
        // and "notJson" expect some text.
        EXPECT_EQ(result.problem.empty(), decided) << result.problem;
    }
    // The request list keeps growing across reply() calls, so one entry per row means that each
    // signIn asked exactly once. A retry after the 500 row would make the count too high.
    EXPECT_EQ(service.requests().size(), std::size(replyCases));
}

// A reply is a few bytes; one of a megabyte is not read whole.
TEST(SignInReply, AReplyBeyondItsCapIsNotRead) {
    FakeAuth service;
    service.reply(200,
                  R"({"data": {"status": true}, "pad": ")" + std::string(1 << 20, 'x') + "\"}");
    const SignInResult result = signIn(service.baseUrl(), "ann@example.com", "pw");
    EXPECT_EQ(result.state, SignInState::UnreadableReply);
    EXPECT_EQ(result.problem, "The sign-in service gave an answer\nlarger than 64 KiB");
}

// The whole message is compared, so the status number has to appear in it and the body "busy" must
// not.
TEST(SignInReply, ServiceErrorNamesTheHttpStatus) {
    FakeAuth service({"--status", "503", "--body", "busy"});
    EXPECT_EQ(signIn(service.baseUrl(), "a", "b").problem,
              "The sign-in service failed\n(HTTP 503)");
}

TEST(SignInReply, NoServerIsUnreachable) {
    // A named local, so that it outlives the request made below.
    const test::ReservedPort nobodyListens;
    const SignInResult result = signIn(nobodyListens.baseUrl(), "ann@example.com", "pw");
    EXPECT_EQ(result.state, SignInState::Unreachable);
    EXPECT_EQ(result.problem, "Cannot reach the sign-in service");
}

// The service takes the request and then stays silent. The connection itself succeeds, so it is
// the total limit that ends the wait, and the state must be TimedOut and not Unreachable. Limits
// of one second keep the test short.
TEST(SignInReply, ServiceThatNeverAnswersTimesOut) {
    FakeAuth service({"--hang"});
    const SignInResult result =
        signIn(service.baseUrl(), "a", "b", {.connectTimeoutSeconds = 1, .totalTimeoutSeconds = 1});
    EXPECT_EQ(result.state, SignInState::TimedOut);
    EXPECT_EQ(result.problem, "The sign-in service did not answer\nin time");
    EXPECT_EQ(service.requests().size(), 1u);  // the request got there; the reply never came
}

// What the user typed and the raw form body the service must receive for it, compared before any
// decoding.
struct BodyCase {
    const char* name;
    std::string email;
    std::string password;
    std::string body;
};

// Each UTF-8 byte outside letters, digits and "-._~" becomes % and two capital hex digits: ö is
// the bytes C3 B6 and so %C3%B6, and € takes three such groups. A blank is %20 and not "+", and
// blanks at the ends are kept, since they may belong to a password. In the "separators" row the
// typed "&" and "=" turn into %26 and %3D, so "password=evil" stays inside the password and does
// not start another field.
TEST(SignInRequest, FieldsAreSentExactlyAsTypedAndPercentEncoded) {
    const BodyCase cases[] = {
        {"plain", "ann", "secret", "email=ann&password=secret"},
        {"address", "ann.lee@example.com", "s3cr3t_~-",
         "email=ann.lee%40example.com&password=s3cr3t_~-"},
        {"empty", "", "", "email=&password="},
        {"spaced", " ann@example.com ", " two words ",
         "email=%20ann%40example.com%20&password=%20two%20words%20"},
        {"nonAscii", "jörg@müller.de", "pässwörd€",
         "email=j%C3%B6rg%40m%C3%BCller.de&password=p%C3%A4ssw%C3%B6rd%E2%82%AC"},
        {"separators", "a&b=c", "x+y%z&password=evil",
         "email=a%26b%3Dc&password=x%2By%25z%26password%3Devil"},
    };
    FakeAuth service;
    // The added slash covers a base address that ends in one. The results are dropped because this
    // test judges only what arrived, in the order it was sent.
    for (const BodyCase& c : cases) signIn(service.baseUrl() + "/", c.email, c.password);
    const std::vector<std::string> received = service.requests();
    // This has to stop the test on a mismatch, because the loop below indexes received by the row
    // number and would run past the end of a shorter list.
    ASSERT_EQ(received.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(received[i], cases[i].body) << cases[i].name;
    }
}

TEST(SignInAddress, PasswordGoesOnlyToHttpsOrThisComputer) {
    const std::pair<const char*, bool> cases[] = {
        {"https://auth.example.com", true},
        {"https://auth.example.com:8443/base/", true},
        {"HTTPS://AUTH.EXAMPLE.COM", true},
        {"http://127.0.0.1:8080", true},
        {"http://[::1]:8080", true},
        {"http://localhost:9000/", true},
        {"http://auth.example.com", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhost@auth.example.com", false},
        {"http://192.168.1.20:8080", false},
        {"ftp://127.0.0.1", false},
        {"auth.example.com", false},
        {"", false},
    };
    for (const auto& [address, safe] : cases) {
        EXPECT_EQ(isSafeSignInAddress(address), safe) << address;
    }
}

TEST(SignInAddress, InsecureAddressSendsNothing) {
    // The fake service doubles as the HTTP proxy: a plain request to any
    // host would reach it.
    FakeAuth service;
    // libcurl reads this variable in lower case only. It must stay set until the request made by
    // hand is done, as both requests depend on it.
    const test::ScopedEnvironment proxy("http_proxy", service.baseUrl());
    const SignInResult insecure = signIn("http://auth.example.com", "ann", "pw");
    EXPECT_EQ(insecure.state, SignInState::NotSecure);
    EXPECT_NE(insecure.problem.find("not secure"), std::string::npos);
    // Checked before the request made by hand, which adds an entry of its own.
    EXPECT_TRUE(service.requests().empty());

    // Proof that the route works: the same request sent by hand arrives.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    // The name need not resolve: with a proxy set, libcurl connects to the proxy and hands it the
    // full address.
    curl_easy_setopt(curl.get(), CURLOPT_URL, "http://auth.example.com/api/v1/users/test");
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, "email=ann&password=x");
    // Without a write function libcurl would print the reply to standard output.
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, test::appendReply);
    std::string ignored;
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &ignored);
    ASSERT_EQ(curl_easy_perform(curl.get()), CURLE_OK);
    // The single entry is the request made by hand, so signIn still accounts for none.
    EXPECT_EQ(service.requests().size(), 1u);
}

// An empty address also fails isSafeSignInAddress, yet the user must hear that it is not set and
// not that it is insecure. The message names both places where it can be set, the ini key and the
// environment variable.
TEST(SignInAddress, MissingAddressNamesTheSetting) {
    const SignInResult missing = signIn("", "ann", "pw");
    EXPECT_EQ(missing.state, SignInState::NotConfigured);
    EXPECT_NE(missing.problem.find("[auth] base_url"), std::string::npos);
    EXPECT_NE(missing.problem.find("RATEDESK_AUTH_URL"), std::string::npos);
}

}  // namespace
}  // namespace ratedesk
