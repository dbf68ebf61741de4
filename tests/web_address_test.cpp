// The one reading of a web address's scheme and server, which the list check and the camera
// check share.
#include "core/web_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lomtrak {
namespace {

TEST(SchemeOfTest, ReadsTheSchemeAndLeavesDrivesAlone) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"http://cam/a.jpg", "http"},
        {"HTTPS://cam", "HTTPS"},
        {"svn+ssh://x", "svn+ssh"},
        {"file:///tmp/a", "file"},
        {"about:blank", "about"},
        {"C:\\kamery\\a.jpg", ""},
        {"c:/a", ""},
        {"1http://x", ""},
        {"ht tp://x", ""},
        {"/home/a.jpg", ""},
        {"", ""},
        {":x", ""},
    };
    for (const auto& [text, scheme] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SchemeOf(text), scheme);
    }
}

struct AuthorityCase {
    const char* name;
    std::string_view address;
    bool hasAuthority;
    std::optional<std::string_view> userInfo;
    std::string_view host;
};

void PrintTo(const AuthorityCase& c, std::ostream* os) { *os << c.name; }

class AuthorityOfTest : public testing::TestWithParam<AuthorityCase> {};

TEST_P(AuthorityOfTest, FindsUserAndServer) {
    const AuthorityCase& c = GetParam();
    const std::optional<WebAuthority> authority = AuthorityOf(c.address);
    EXPECT_EQ(HostOf(c.address), c.host);
    ASSERT_EQ(authority.has_value(), c.hasAuthority);
    if (!authority) return;
    EXPECT_EQ(authority->userInfo, c.userInfo);
    EXPECT_EQ(authority->host, c.host);
}

constexpr std::optional<std::string_view> kNoUser;

INSTANTIATE_TEST_SUITE_P(
    Addresses, AuthorityOfTest,
    testing::Values(
        AuthorityCase{"Plain", "http://cam.example/a.jpg", true, kNoUser, "cam.example"},
        AuthorityCase{"NothingAfterServer", "https://cam", true, kNoUser, "cam"},
        AuthorityCase{"Port", "http://cam:8080/a", true, kNoUser, "cam"},
        AuthorityCase{"User", "http://admin@cam/a", true, "admin", "cam"},
        AuthorityCase{"UserAndPassword", "http://admin:se:cret@cam:81/a", true, "admin:se:cret",
                      "cam"},
        AuthorityCase{"AtSignInPassword", "http://u:p@ss@cam/", true, "u:p@ss", "cam"},
        AuthorityCase{"EmptyUser", "http://@cam/", true, "", "cam"},
        AuthorityCase{"Ipv6", "http://[::1]/a", true, kNoUser, "::1"},
        AuthorityCase{"Ipv6PortAndUser", "http://u:p@[fe80::1]:8080/a", true, "u:p", "fe80::1"},
        AuthorityCase{"Ipv6Unclosed", "http://[::1/a", true, kNoUser, "::1"},
        AuthorityCase{"EmptyBrackets", "http://[]/a", true, kNoUser, ""},
        AuthorityCase{"NoServer", "http:///a", true, kNoUser, ""},
        AuthorityCase{"OnlyPort", "https://user@:80/x", true, "user", ""},
        AuthorityCase{"Empty", "http://", true, kNoUser, ""},
        // A password holds what it likes; a path, query or fragment after a server may hold '@'.
        AuthorityCase{"HashInPassword", "http://user:S3cret#Pw@127.0.0.1:1/x", true,
                      "user:S3cret#Pw", "127.0.0.1"},
        AuthorityCase{"QuestionMarkInPassword", "http://u:a?b@cam/", true, "u:a?b", "cam"},
        AuthorityCase{"SlashesInPassword", "http://u:a/b/c@cam/x", true, "u:a/b/c", "cam"},
        AuthorityCase{"EveryEndInPassword", "http://u:#?/@x@cam/", true, "u:#?/@x", "cam"},
        AuthorityCase{"SlashInPasswordAtInPath", "http://u:a/b@cam/x@y.jpg", true, "u:a/b", "cam"},
        AuthorityCase{"HashAfterEmptyPort", "http://u:#pw@cam", true, "u:#pw", "cam"},
        AuthorityCase{"AtInPath", "http://cam/a@b.jpg", true, kNoUser, "cam"},
        AuthorityCase{"AtInPathAfterPort", "http://cam:8080/snap@2x.jpg", true, kNoUser, "cam"},
        AuthorityCase{"AtInQueryAfterIpv6", "http://[::1]:81?u=a@b", true, kNoUser, "::1"},
        AuthorityCase{"UserAndPasswordInPath", "http://cam/a:b@c/d", true, kNoUser, "cam"},
        // The one reading the rule cannot tell apart: digits before the '/' are a port.
        AuthorityCase{"DigitsBeforeSlashArePort", "http://u:12/34@cam/", true, kNoUser, "u"},
        AuthorityCase{"QueryEndsIt", "http://cam?u@x", true, kNoUser, "cam"},
        AuthorityCase{"FragmentEndsIt", "http://cam#u@x", true, kNoUser, "cam"},
        // A backslash typed for a slash ends the server, but not the user part, as QUrl reads
        // it: a password before it is still a password.
        AuthorityCase{"BackslashAfterServer", "http://cam\\a.jpg", true, kNoUser, "cam"},
        AuthorityCase{"BackslashInPassword", "http://u:p\\w@cam/", true, "u:p\\w", "cam"},
        AuthorityCase{"BackslashFirst", "http://\\\\server\\a", true, kNoUser, ""},
        AuthorityCase{"SchemeInCapitals", "FTP://Server/pub", true, kNoUser, "Server"},
        AuthorityCase{"OneSlash", "http:/cam.jpg", false, kNoUser, ""},
        AuthorityCase{"Backslashes", "http:\\\\server\\cam.jpg", false, kNoUser, ""},
        AuthorityCase{"SlashesLater", "http:x://cam/", false, kNoUser, ""},
        AuthorityCase{"NoScheme", "//cam/a.jpg", false, kNoUser, ""},
        AuthorityCase{"Drive", "C://a", false, kNoUser, ""}),
    [](const testing::TestParamInfo<AuthorityCase>& info) { return std::string(info.param.name); });

TEST(AuthorityOfTest, ServerAndPortAsWritten) {
    struct Case {
        std::string_view address;
        std::string_view server;
        std::optional<std::string_view> port;
    };
    const Case cases[] = {
        {"http://u:p#w@cam:8080/a", "cam:8080", "8080"},
        {"http://[::1]:81/a", "[::1]:81", "81"},
        {"http://cam:/a", "cam:", ""},
        {"http://cam/a:1", "cam", std::nullopt},
        {"http://[::1]x/a", "[::1]x", std::nullopt},
        {"http://cam\\a:1/b", "cam\\a:1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<WebAuthority> authority = AuthorityOf(c.address);
        ASSERT_TRUE(authority);
        EXPECT_EQ(authority->server, c.server);
        EXPECT_EQ(authority->port, c.port);
    }
}

struct FaultCase {
    std::string_view address;
    WebAddressFault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.address; }

class WebAddressFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(WebAddressFaultTest, ReadsWhatCanBeRequested) {
    EXPECT_EQ(WebAddressFaultOf(GetParam().address), GetParam().fault);
}

using Fault = WebAddressFault;

INSTANTIATE_TEST_SUITE_P(
    Valid, WebAddressFaultTest,
    testing::Values(FaultCase{"http://cam/a.jpg", Fault::kNone},
                    FaultCase{"HTTPS://Cam.Example.com./a", Fault::kNone},
                    FaultCase{"http://127.0.0.1:65535/x", Fault::kNone},
                    FaultCase{"http://cam:/x", Fault::kNone},  // the scheme's own port
                    FaultCase{"http://cam:080/x", Fault::kNone},
                    FaultCase{"http://ca_m-1.example/x", Fault::kNone},
                    FaultCase{"http://[::1]:8080/a", Fault::kNone},
                    FaultCase{"http://[fe80::1%25eth0]/a", Fault::kNone},
                    FaultCase{"http://[::ffff:1.2.3.4]/a", Fault::kNone},
                    FaultCase{"http://kamera.\xC4\x8D"
                              "esko/x",
                              Fault::kNone},  // UTF-8
                    FaultCase{"http://kamera.\xE8"
                              "esko/x",
                              Fault::kNone},  // CP1250
                    FaultCase{"http://user:S3cret#Pw@127.0.0.1:1/x", Fault::kNone},
                    FaultCase{"http://u:p w\\x@cam/", Fault::kNone},
                    FaultCase{"http://cam?a b", Fault::kNone},
                    FaultCase{"http://cam#x", Fault::kNone},
                    FaultCase{"ftp://1.2.3.4/pub", Fault::kNone}));

INSTANTIATE_TEST_SUITE_P(NoServer, WebAddressFaultTest,
                         testing::Values(FaultCase{"http:/cam.jpg", Fault::kNoServer},
                                         FaultCase{"http://", Fault::kNoServer},
                                         FaultCase{"http://[]/a", Fault::kNoServer},
                                         FaultCase{"https://user@:80/x", Fault::kNoServer},
                                         FaultCase{"http://\\\\server\\a", Fault::kNoServer},
                                         FaultCase{"http:x://cam/", Fault::kNoServer},
                                         FaultCase{"cam/a.jpg", Fault::kNoServer}));

INSTANTIATE_TEST_SUITE_P(
    Invalid, WebAddressFaultTest,
    testing::Values(
        FaultCase{"http://127.0.0.1:99999/x.jpg", Fault::kInvalid},
        FaultCase{"http://127.0.0.1:65536/x", Fault::kInvalid},
        FaultCase{"http://cam:0/x", Fault::kInvalid},
        FaultCase{"http://cam:000/x", Fault::kInvalid},
        FaultCase{"http://cam:99999999999999999999/x", Fault::kInvalid},
        FaultCase{"http://cam:8a/x", Fault::kInvalid},
        FaultCase{"http://cam:-1/x", Fault::kInvalid},
        FaultCase{"http://cam: 80/x", Fault::kInvalid},
        FaultCase{"http://cam:80:81/x", Fault::kInvalid},
        FaultCase{"http://ca m/x", Fault::kInvalid},
        FaultCase{"http://cam\\a.jpg", Fault::kInvalid},
        FaultCase{"http://ca!m/x", Fault::kInvalid}, FaultCase{"http://ca%41m/x", Fault::kInvalid},
        FaultCase{"http://ca\x01m/x", Fault::kInvalid}, FaultCase{"http://-cam/x", Fault::kInvalid},
        FaultCase{"http://cam-/x", Fault::kInvalid}, FaultCase{"http://a..b/x", Fault::kInvalid},
        FaultCase{"http://.cam/x", Fault::kInvalid}, FaultCase{"http://[::1/a", Fault::kInvalid},
        FaultCase{"http://[::1]x/a", Fault::kInvalid}, FaultCase{"http://[::g]/a", Fault::kInvalid},
        FaultCase{"http://[1.2.3.4]/a", Fault::kInvalid},
        FaultCase{"http://[fe80::1%eth0]/a", Fault::kInvalid},
        // The server is what the user part leaves: "b:x" here.
        FaultCase{"http://u:a@b:x/c@cam/", Fault::kInvalid}));

}  // namespace
}  // namespace lomtrak
